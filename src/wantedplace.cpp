/*
 * Moves a text editor's cursor to a wanted line, at once or after the load has brought that line
 * in. A place that must wait is stored with the cursor's anchor and position, and counts as
 * pending only while both are unchanged. A snapshot taken before the text is read again or
 * extended restores cursor and scroll afterwards.
 */
#include "wantedplace.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

void WantedPlace::goTo(const GoToLine::Position &position, bool loading)
{
    wanted = GoToLine::Position();
    if (!position.isValid())
        return;
    // While pieces go in, the last line may be in only in part.
    if (!loading || position.line < editor->blockCount()) {
        GoToLine::moveCursor(editor, position);
        return;
    }
    wanted = position;
    cursorAtWanted = {editor->textCursor().anchor(), editor->textCursor().position()};
}

GoToLine::Position WantedPlace::pending() const
{
    const QTextCursor cursor = editor->textCursor();
    if (cursor.anchor() != cursorAtWanted.first || cursor.position() != cursorAtWanted.second)
        return GoToLine::Position();
    return wanted;
}

GoToLine::Position WantedPlace::cursorPlace() const
{
    const GoToLine::Position place = pending();
    if (place.isValid())
        return place;
    const QTextCursor cursor = editor->textCursor();
    return {cursor.blockNumber() + 1, cursor.positionInBlock() + 1};
}

void WantedPlace::place(bool loading)
{
    if (!wanted.isValid() || (loading && wanted.line >= editor->blockCount()))
        return;
    // Read before the reset below, as pending() returns what is stored in wanted.
    const GoToLine::Position position = pending();
    wanted = GoToLine::Position();
    GoToLine::moveCursor(editor, position);
}

WantedPlace::Kept WantedPlace::keep() const
{
    const QTextCursor cursor = editor->textCursor();
    return {cursor.blockNumber(), cursor.anchor(), cursor.position(), pending(), editor->verticalScrollBar()->value()};
}

void WantedPlace::returnTo(const Kept &kept, bool loading, bool scroll)
{
    if (kept.pending.isValid()) {
        goTo(kept.pending, loading);
    } else {
        QTextDocument *document = editor->document();
        const QTextBlock block = document->findBlockByNumber(qMin(kept.line, editor->blockCount() - 1));
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(block.position());
        editor->setTextCursor(cursor);
    }
    // Last, since setting the cursor can itself scroll the view.
    if (scroll)
        editor->verticalScrollBar()->setValue(kept.scrolled);
}

void WantedPlace::keepSelection(const Kept &kept)
{
    QTextCursor cursor(editor->document());
    // Anchor first, then position, so a selection made backward keeps its direction and a waiting
    // place stays pending.
    cursor.setPosition(kept.anchor);
    cursor.setPosition(kept.position, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->verticalScrollBar()->setValue(kept.scrolled);
}
