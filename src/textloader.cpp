#include "textloader.h"

#include "shownblockshighlighter.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#ifdef __GLIBC__
#include <malloc.h>
#endif

TextLoader::TextLoader(QTextDocument *document, const QString &text, int from, int pieceSize,
                       ShownBlocksHighlighter *highlighter, QObject *parent)
    : QObject(parent)
    , document(document)
    , highlighter(highlighter)
{
    document->setUndoRedoEnabled(false);
    // Text changes only: a highlighter's colouring passes contentsChanged
    // as well.
    connect(document, &QTextDocument::contentsChange, this, [this] {
        if (!inserting)
            edited = true;
    });
    for (int at = from; at < text.size();) {
        const int end = pieceEnd(text, at, pieceSize);
        pieces.append(text.mid(at, end - at));
        at = end;
    }
    // Painting and input come between the turns of the event loop; each
    // turn takes pieces for about 50 ms, as every turn also repaints the
    // editor (which with one small piece a turn would be a tenth of the
    // time).
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [this] {
        QElapsedTimer turn;
        turn.start();
        while (!isDone() && turn.elapsed() < 50)
            insertNext();
    });
    if (!isDone())
        timer.start();
}

TextLoader::TextLoader(QPlainTextEdit *editor, const QString &text, int from, int pieceSize,
                       ShownBlocksHighlighter *highlighter, QObject *parent)
    : TextLoader(editor->document(), text, from, pieceSize, highlighter, parent)
{
    this->editor = editor;
    // The first screen is painted before the first turn of pieces: the
    // window would otherwise wait for that turn (and the paint come only
    // when the window system's expose arrives after it). An editor in view
    // that is not painted meanwhile starts a little later all the same. One
    // that nobody sees (a tab behind the active one, a window not shown yet)
    // waits for its first paint: of several files opened at once only the
    // one shown is laid out, and the others hold no more than their first
    // piece until the user turns to them.
    if (timer.isActive()) {
        timer.stop();
        waiting = true;
        editor->viewport()->installEventFilter(this);
        QTimer::singleShot(200, this, [this] {
            if (this->editor && !this->editor->viewport()->visibleRegion().isEmpty())
                startAfterPaint();
        });
    }
}

bool TextLoader::eventFilter(QObject *watched, QEvent *event)
{
    // Started here, the first turn comes after this paint.
    if (event->type() == QEvent::Paint)
        startAfterPaint();
    return QObject::eventFilter(watched, event);
}

void TextLoader::startAfterPaint()
{
    if (editor)
        editor->viewport()->removeEventFilter(this);
    waiting = false;
    if (!isDone() && !timer.isActive())
        timer.start();
}

// A load cut short (the file read again) ends with the history on, too.
TextLoader::~TextLoader()
{
    if (!isDone() && document)
        document->setUndoRedoEnabled(true);
}

int TextLoader::pieceEnd(const QString &text, int from, int size)
{
    const int end = from + size;
    if (end >= text.size())
        return text.size();
    const int before = text.lastIndexOf(QLatin1Char('\n'), end - 1);
    if (before >= from)
        return before + 1;
    const int after = text.indexOf(QLatin1Char('\n'), end);
    return after < 0 ? text.size() : after + 1;
}

void TextLoader::finish()
{
    while (!isDone())
        insertNext();
}

void TextLoader::insertNext()
{
    if (isDone())
        return;
    if (editor)
        cursorBeforePiece = {editor->textCursor().anchor(), editor->textCursor().position()};
    const QString piece = pieces.takeFirst();
    const int firstBlock = document->blockCount() - 1;
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    inserting = true;
    if (highlighter)
        highlighter->pauseForAppending();
    cursor.insertText(piece);
    if (highlighter)
        highlighter->colorAppended(firstBlock, piece);
    inserting = false;
    keepCursor();
    emit pieceInserted();
    if (isDone()) {
        timer.stop();
        document->setUndoRedoEnabled(true);
        // The pieces and the text they came from are freed, but glibc keeps
        // most of that memory in its heap rather than giving it back.
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        emit finished(edited);
    }
}

// A cursor at the end of the text would move on with every piece appended
// there (and a selection up to the end would grow with it): it stays.
void TextLoader::keepCursor()
{
    if (!editor)
        return;
    QTextCursor kept = editor->textCursor();
    if (kept.anchor() != cursorBeforePiece.first || kept.position() != cursorBeforePiece.second) {
        kept.setPosition(cursorBeforePiece.first);
        kept.setPosition(cursorBeforePiece.second, QTextCursor::KeepAnchor);
        editor->setTextCursor(kept);
    }
}
