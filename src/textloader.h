#ifndef TEXTLOADER_H
#define TEXTLOADER_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

#include "recoveryjournal.h"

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
// of the load to its end (or until the loader is deleted). The user may
// edit the document meanwhile. Qt's history cannot hold those edits while
// the loader's pieces go in without one, so the loader notes them (what
// each removed and added, where), and once the last piece is in it takes
// them back, turns the history on and makes them again: each is then a step
// to undo, and undoing all of them gives the file's text, unmodified.
class TextLoader : public QObject
{
    Q_OBJECT

public:
    // Appends `text` from `from` on to `document`, which holds the text
    // before `from`, `pieceSize` characters (rounded to a line break) at a
    // time. The loader keeps `text` (shared, not copied) to take its pieces
    // from, and drops what is in as it goes. The document's highlighter, if
    // given, colours each piece as it goes in.
    TextLoader(QTextDocument *document, const QString &text, int from, int pieceSize,
               ShownBlocksHighlighter *highlighter = nullptr, QObject *parent = nullptr);
    // The same for the document of an editor, whose cursor and selection
    // stay where the user has them while pieces go in at the end, and
    // whose cursor and scrolled place stay while the edits are made again.
    TextLoader(QPlainTextEdit *editor, const QString &text, int from, int pieceSize,
               ShownBlocksHighlighter *highlighter = nullptr, QObject *parent = nullptr);
    ~TextLoader() override;

    // Where the first piece of `text` ends: after the last line break within
    // `size` characters, or after the first one beyond it; the text's length
    // when it has none.
    static int pieceEnd(const QString &text, int from, int size);

    // Inserts everything that is left now.
    void finish();
    // Inserts the next piece now. The document's last line, which is only
    // the start of a line of the text while more is to come, is then whole.
    void completeLastLine() { insertNext(); }
    bool isDone() const { return next >= text.size(); }
    // The editor was never shown yet: nothing went in beyond the first
    // piece, and nothing does until it is (or until finish()).
    bool isWaiting() const { return waiting && !isDone(); }
    // True while the edits made meanwhile are taken back and made again.
    bool isReplaying() const { return replaying; }
    // The document was edited while the load went on.
    bool editedMeanwhile() const { return edited; }
    // An edit of the user's comes, which changes nothing outside the lines
    // from the one before `from`'s to the one after `to`'s: what stands
    // there now is noted, so that the edit can be made again as a step to
    // undo once the text is in. An edit elsewhere is kept as it is, as no
    // step to undo.
    void aboutToEdit(int from, int to);
    // The text the document holds once the load is done, with the edits
    // made meanwhile: during the load and while `finished` is emitted; a
    // null string when an edit could not be followed.
    QString wholeText();
    // The edits made meanwhile as edits of the file's text, in the order
    // they were made (which gives the text the load leads to), and that
    // text's length before them; false when an edit could not be followed.
    // Still there while `finished` is emitted.
    bool editsOfFileText(QVector<RecoveryJournal::Edit> *out, int *fileLength) const;

signals:
    void pieceInserted();
    // Everything is in, the edits made meanwhile are steps to undo and the
    // history is on again.
    void finished(bool editedMeanwhile);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One edit made while the load went on: at `position`, `removed` gave
    // way to `added`.
    struct Edit
    {
        int position;
        QString removed;
        QString added;
    };

    void startAfterPaint();
    void insertNext();
    void keepCursor();
    void setUserCursor(QPair<int, int> anchorAndPosition);
    void stopTracking();
    void noteChange(int position, int charsRemoved, int charsAdded);
    QString documentText(int position, int length) const;
    void replayEdits();

    QPointer<QTextDocument> document;
    QPointer<QPlainTextEdit> editor;
    QPointer<ShownBlocksHighlighter> highlighter;
    // What is still to come, from `next` on; the part before it is dropped
    // now and then, as it is in the document (unless `whole`).
    QString text;
    int next = 0;
    // The length of the text in the document.
    int loaded = 0;
    // What stood from `aboutStart` on before the user's edit now under way:
    // the lines around the cursor or the selection, kept in step with the
    // changes the edit makes.
    int aboutStart = 0;
    QString aboutText;
    // `text` holds the whole text from the start on, in step with the
    // edits (see wholeText()), and nothing is dropped from it any more.
    bool whole = false;
    int pieceSize = 0;
    // The length of the whole text as it came.
    int fileLength = 0;
    QVector<Edit> edits;
    // True only while a piece goes in: a change of the document at any other
    // time is somebody else's.
    bool inserting = false;
    bool replaying = false;
    bool edited = false;
    bool waiting = false;
    // False once a change could not be followed (the document no longer
    // matches the text before `loaded`): the edits are then kept as they
    // are, without steps to undo.
    bool tracked = true;
    // The user's anchor and position before a piece went in; a QTextCursor
    // would move with the text.
    QPair<int, int> cursorBeforePiece;
    QTimer timer;
};

#endif
