#ifndef HIGHLIGHTER_H
#define HIGHLIGHTER_H

#include <QRegularExpression>
#include <QTextBlock>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

// The one C/C++ colouring of the editor: keywords, Q class names, comments,
// quoted strings and function names. The rules are fixed at construction.
class Highlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit Highlighter(QTextDocument *parent);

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
    void highlightBlock(const QString &text) override;

private:
    struct HighlightingRule
    {
        QRegularExpression pattern;
        QTextCharFormat format;
    };

    // A match of a keyword, class-name or function-name rule, found by
    // scanning the block for runs of word characters.
    struct WordMatch
    {
        int rule;
        int start;
        int length;
    };
    struct BlockScan;

    void addRule(const QString &pattern, const QTextCharFormat &format);
    static void scanBlock(const QString &text, BlockScan *scan);
    void applyRule(int rule, const QString &text);
    bool isShown(const QTextBlock &block) const;
    static int commentState(const QStringRef &text, int previous);

    int shownFirst = 0;
    int shownLast = INT_MAX;
    bool skippedAny = false; // some block has its state but not its formats
    bool paused = false;     // between pauseForAppending() and colorAppended()

    QVector<HighlightingRule> highlightingRules;
    QRegularExpression commentStartExpression;
    QRegularExpression commentEndExpression;
    QTextCharFormat keywordFormat;
    QTextCharFormat classFormat;
    QTextCharFormat singleLineCommentFormat;
    QTextCharFormat multiLineCommentFormat;
    QTextCharFormat quotationFormat;
    QTextCharFormat functionFormat;
};

#endif
