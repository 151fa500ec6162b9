#ifndef SHOWNBLOCKSHIGHLIGHTER_H
#define SHOWNBLOCKSHIGHLIGHTER_H

#include <QStringRef>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <climits>

// What every highlighter of the editor shares: only the blocks that are
// shown (and some around them) get their formats, every block its state,
// and text appended by a progressive load is coloured piece by piece.
// A subclass colours a shown block (colorBlock) and gives a block only its
// state (giveState), which is all a block out of view needs.
class ShownBlocksHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit ShownBlocksHighlighter(QTextDocument *parent);

    // The block numbers shown (with a margin): only those are given their
    // formats, the others only their states. All blocks until first set.
    void setShownBlocks(int first, int last);
    // Formats for every block (for printing).
    void colorEverything();

    // Text appended to the document between these two calls is coloured by
    // the second; `firstBlock` is the block the text began in. False when
    // QSyntaxHighlighter could not be paused: it then colours the text as it
    // goes in, and the second call does nothing.
    bool pauseForAppending();
    void colorAppended(int firstBlock, const QString &piece);

protected:
    void highlightBlock(const QString &text) final;
    // Formats and state of the current block, which is shown.
    virtual void colorBlock(const QString &text) = 0;
    // The state of `block`, whose text is `text`, after the block before it,
    // with no formats.
    virtual void giveState(QTextBlock block, const QStringRef &text) = 0;

    bool isShown(const QTextBlock &block) const;

private:
    int shownFirst = 0;
    int shownLast = INT_MAX;
    bool skippedAny = false; // some block has its state but not its formats
    bool paused = false;     // between pauseForAppending() and colorAppended()
};

#endif
