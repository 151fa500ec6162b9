#include "textloader.h"

#include "shownblockshighlighter.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// Once this many pieces are in, what is in is dropped from the loader's
// text.
const int piecesBeforeDropping = 16;
} // namespace

TextLoader::TextLoader(QTextDocument *document, const QString &text, int from, int pieceSize,
                       ShownBlocksHighlighter *highlighter, QObject *parent)
    : QObject(parent)
    , document(document)
    , highlighter(highlighter)
    , text(text)
    , next(from)
    , loaded(from)
    , pieceSize(pieceSize)
    , fileLength(text.size())
{
    document->setUndoRedoEnabled(false);
    connect(document, &QTextDocument::contentsChange, this, &TextLoader::noteChange);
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
    const int end = pieceEnd(text, next, pieceSize);
    const QString piece = text.mid(next, end - next);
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
    loaded += end - next;
    next = end;
    // What is in is dropped from the text now and then, moving the rest to
    // the front (a text held by nobody else is not copied): at the end of a
    // load the document and the whole text would be held together.
    if (!whole && next >= piecesBeforeDropping * pieceSize && next * 2 >= text.size()) {
        text.remove(0, next);
        text.squeeze();
        next = 0;
    }
    keepCursor();
    emit pieceInserted();
    if (isDone()) {
        timer.stop();
        replayEdits();
        emit finished(edited);
        edits.clear();
        // The text is freed, but glibc keeps most of that memory in its heap
        // rather than giving it back.
        text = QString();
        next = 0;
        aboutText = QString();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
}

// A cursor at the end of the text would move on with every piece appended
// there (and a selection up to the end would grow with it): it stays.
void TextLoader::keepCursor()
{
    if (!editor)
        return;
    const QTextCursor now = editor->textCursor();
    if (now.anchor() != cursorBeforePiece.first || now.position() != cursorBeforePiece.second)
        setUserCursor(cursorBeforePiece);
}

// The editor's cursor to an anchor and a position.
void TextLoader::setUserCursor(QPair<int, int> anchorAndPosition)
{
    QTextCursor kept = editor->textCursor();
    kept.setPosition(anchorAndPosition.first);
    kept.setPosition(anchorAndPosition.second, QTextCursor::KeepAnchor);
    editor->setTextCursor(kept);
}

QString TextLoader::documentText(int position, int length) const
{
    QTextCursor range(document);
    range.setPosition(position);
    range.setPosition(position + length, QTextCursor::KeepAnchor);
    // Not toPlainText(), which would turn every U+00A0 into a blank.
    return range.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Every change of the document that is not a piece going in. The place Qt
// reports is right; the lengths may count the document's final paragraph
// mark, so the added length is what stands at the place now, within the
// text, and the removed length what makes the old length and the new agree.
// A highlighter's colouring is reported too, as a change that removes and
// adds the same text: it is no edit.
void TextLoader::noteChange(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved)
    if (inserting || replaying || !tracked || !document)
        return;
    const int length = document->characterCount() - 1;
    const int added = qBound(0, charsAdded, length - position);
    const int removed = loaded - length + added;
    if (position < 0 || removed < 0 || position + removed > loaded) {
        // Not a change of the text that is in.
        stopTracking();
        return;
    }
    // What was removed is known within the lines noted before the edit;
    // an insertion removes nothing. A change of no length elsewhere is a
    // highlighter's colouring.
    const bool inNoted = position >= aboutStart && position + removed <= aboutStart + aboutText.size();
    if (!inNoted && removed > 0) {
        if (removed == added)
            return;
        stopTracking();
        return;
    }
    const QString removedText = inNoted ? aboutText.mid(position - aboutStart, removed) : QString();
    const QString addedText = documentText(position, added);
    if (removedText == addedText)
        return;
    // The noted lines stay what the document holds there.
    if (inNoted)
        aboutText.replace(position - aboutStart, removed, addedText);
    else if (position < aboutStart)
        aboutStart += added;
    if (whole) {
        text.replace(position, removed, addedText);
        next += added - removed;
    }
    loaded += added - removed;
    edited = true;
    // Delete pressed again where the last removal was is one step to undo
    // with it, as the editor makes it: the text it takes away is noted as
    // one removal (taken back in one piece, made again in one).
    if (addedText.isEmpty() && !edits.isEmpty() && edits.last().added.isEmpty()
        && edits.last().position == position) {
        edits.last().removed += removedText;
        return;
    }
    edits.append({position, removedText, addedText});
}

// What a change removed is unknown: the edits so far cannot be taken back.
// They stay, as edits that are no steps to undo.
void TextLoader::stopTracking()
{
    tracked = false;
    edited = true;
    edits.clear();
    aboutText = QString();
}

// Asked for (by the recovery journal, once the user has typed), the text
// is made whole again and kept so from then on: what is in, with the edits,
// then what is to come.
QString TextLoader::wholeText()
{
    if (!tracked || !document)
        return QString();
    if (!whole) {
        text = documentText(0, loaded) + text.mid(next);
        next = loaded;
        whole = true;
    }
    return text;
}

bool TextLoader::editsOfFileText(QVector<RecoveryJournal::Edit> *out, int *length) const
{
    if (!tracked)
        return false;
    out->clear();
    out->reserve(edits.size());
    for (const Edit &edit : edits) {
        RecoveryJournal::Edit made;
        made.position = edit.position;
        made.removed = edit.removed.size();
        // The journal holds line breaks as the document does.
        made.text = QString(edit.added).replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
        out->append(made);
    }
    *length = fileLength;
    return true;
}

void TextLoader::aboutToEdit(int from, int to)
{
    if (!document || !tracked || isDone())
        return;
    const QTextBlock first = document->findBlock(from);
    const QTextBlock last = document->findBlock(to);
    const QTextBlock before = first.previous().isValid() ? first.previous() : first;
    const QTextBlock after = last.next().isValid() ? last.next() : last;
    aboutStart = before.position();
    const int end = qMin(after.position() + after.length(), loaded);
    aboutText = documentText(aboutStart, qMax(0, end - aboutStart));
}

// Once the whole text is in: the edits made meanwhile are taken back with
// the history still off (the document then holds the file's text), the
// document counts as unmodified, the history goes on and the edits are made
// again, each a step to undo. The user's cursor, selection and scrolled
// place stay as they were.
void TextLoader::replayEdits()
{
    if (!tracked || edits.isEmpty()) {
        document->setUndoRedoEnabled(true);
        return;
    }
    replaying = true;
    QPair<int, int> user;
    QPair<int, int> scrolled;
    if (editor) {
        user = {editor->textCursor().anchor(), editor->textCursor().position()};
        scrolled = {editor->horizontalScrollBar()->value(), editor->verticalScrollBar()->value()};
    }
    QTextCursor cursor(document);
    for (int i = edits.size() - 1; i >= 0; --i) {
        const Edit &edit = edits.at(i);
        cursor.setPosition(edit.position);
        cursor.setPosition(edit.position + edit.added.size(), QTextCursor::KeepAnchor);
        cursor.insertText(edit.removed);
    }
    {
        // The file's text is the unmodified state to undo back to; the
        // document is modified all along (its recovery journal stays).
        const QSignalBlocker quiet(document.data());
        document->setModified(false);
    }
    document->setUndoRedoEnabled(true);
    // Made as the editor makes them, so that the steps merge as they would
    // have: a character removed is deleted as by Backspace, one typed is
    // inserted, anything else (a paste, the input method's text, a
    // selection replaced) goes in as one edit block.
    auto oneCharacter = [](const QString &text) {
        return text.size() == 1
               || (text.size() == 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate());
    };
    for (const Edit &edit : qAsConst(edits)) {
        const QString &removed = edit.removed;
        if (edit.added.isEmpty() && oneCharacter(removed)) {
            cursor.setPosition(edit.position + removed.size());
            cursor.deletePreviousChar();
            continue;
        }
        const bool typed = removed.isEmpty() && oneCharacter(edit.added);
        if (!typed)
            cursor.beginEditBlock();
        cursor.setPosition(edit.position);
        cursor.setPosition(edit.position + removed.size(), QTextCursor::KeepAnchor);
        cursor.insertText(edit.added);
        if (!typed)
            cursor.endEditBlock();
    }
    if (editor) {
        setUserCursor(user);
        editor->horizontalScrollBar()->setValue(scrolled.first);
        editor->verticalScrollBar()->setValue(scrolled.second);
    }
    replaying = false;
}
