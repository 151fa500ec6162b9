#ifndef TEXTLOADER_H
#define TEXTLOADER_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class ShownBlocksHighlighter;
class QPlainTextEdit;
class QTextDocument;

// Puts the rest of a long text into a document a piece at a time from the
// event loop, so that the window shows (and a highlighter colours) the first
// screen at once and answers input while the rest goes in. Every piece ends
// at a line break, so each one is appended as lines of its own, and a
// highlighter colours each piece as it is inserted, with the state the
// lines before it left: the colours come out as from one pass.
//
// Loading is no step to undo: the document's history is off from the start
// of the load to its end (or until the loader is deleted). An edit made
// while it goes on (not one of its pieces) is noticed, so that the document
// counts as modified afterwards; without one, the loaded text is the file's.
class TextLoader : public QObject
{
    Q_OBJECT

public:
    // Appends `text` from `from` on to `document`, `pieceSize` characters
    // (rounded to a line break) at a time. The pieces are copies: the text
    // itself need not be kept, and each piece is freed once it is in. The
    // document's highlighter, if given, colours each piece as it goes in.
    TextLoader(QTextDocument *document, const QString &text, int from, int pieceSize,
               ShownBlocksHighlighter *highlighter = nullptr, QObject *parent = nullptr);
    // The same for the document of an editor, whose cursor and selection
    // stay where the user has them while pieces go in at the end.
    TextLoader(QPlainTextEdit *editor, const QString &text, int from, int pieceSize,
               ShownBlocksHighlighter *highlighter = nullptr, QObject *parent = nullptr);
    ~TextLoader() override;

    // Where the first piece of `text` ends: after the last line break within
    // `size` characters, or after the first one beyond it; the text's length
    // when it has none.
    static int pieceEnd(const QString &text, int from, int size);

    // Inserts everything that is left now.
    void finish();
    bool isDone() const { return pieces.isEmpty(); }
    // The editor was never shown yet: nothing went in beyond the first
    // piece, and nothing does until it is (or until finish()).
    bool isWaiting() const { return waiting && !isDone(); }
    // True only while a piece goes in: a change of the document at any other
    // time is somebody else's.
    bool isInserting() const { return inserting; }
    // The document was edited while the load went on.
    bool editedMeanwhile() const { return edited; }

signals:
    void pieceInserted();
    // Everything is in and the history is on again.
    void finished(bool editedMeanwhile);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startAfterPaint();
    void insertNext();
    void keepCursor();

    QPointer<QTextDocument> document;
    QPointer<QPlainTextEdit> editor;
    QPointer<ShownBlocksHighlighter> highlighter;
    QStringList pieces;
    bool inserting = false;
    bool edited = false;
    bool waiting = false;
    // The user's anchor and position before a piece went in; a QTextCursor
    // would move with the text.
    QPair<int, int> cursorBeforePiece;
    QTimer timer;
};

#endif
