#ifndef WANTEDPLACE_H
#define WANTEDPLACE_H

#include <QPair>

#include "gotoline.h"

class QPlainTextEdit;

// Where an editor's cursor is to go once a long file's load brings that
// line in, and where the cursor stood when that was asked (anchor,
// position): moved since, it stays where the user put it.
class WantedPlace
{
public:
    explicit WantedPlace(QPlainTextEdit *editor) : editor(editor) {}

    // At once when the line is in (or nothing is `loading`), else later.
    void goTo(const GoToLine::Position &position, bool loading);
    // The place still to go to; none once the user moved the cursor.
    GoToLine::Position pending() const;
    // The cursor's line and column (from 1), or the place still to go to.
    GoToLine::Position cursorPlace() const;
    // After each piece, and when the load ends.
    void place(bool loading);
    void clear() { wanted = GoToLine::Position(); }

    // Where the user is, kept across a new read of the text: the cursor's
    // line (or the place it is still to go to), the selection and the
    // scrolled place.
    struct Kept
    {
        int line = 0;
        int anchor = 0;
        int position = 0;
        GoToLine::Position pending;
        int scrolled = 0;
    };
    Kept keep() const;
    // After a whole new read: back to the line, or to the place still to go
    // to; with `scroll` to the scrolled place too.
    void returnTo(const Kept &kept, bool loading, bool scroll);
    // After text added at the end: the selection and the scrolled place.
    void keepSelection(const Kept &kept);

private:
    QPlainTextEdit *editor;
    GoToLine::Position wanted;
    QPair<int, int> cursorAtWanted;
};

#endif
