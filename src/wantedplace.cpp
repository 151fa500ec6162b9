#include "wantedplace.h"

#include <QPlainTextEdit>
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
    const GoToLine::Position position = pending();
    wanted = GoToLine::Position();
    GoToLine::moveCursor(editor, position);
}
