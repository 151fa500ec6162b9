#ifndef MULTICURSOR_H
#define MULTICURSOR_H

#include <QString>
#include <QStringList>
#include <QVector>

// Several cursors in one text, as plain positions: no document, no widget.
// The view keeps a QTextCursor for each; these functions say where they
// stand after an edit made at all of them at once, and which of them have
// run into each other.
namespace MultiCursor {

// One cursor: the end it moves (`position`) and the end that stays
// (`anchor`); equal when nothing is selected.
struct Caret
{
    int anchor = 0;
    int position = 0;

    int start() const { return qMin(anchor, position); }
    int end() const { return qMax(anchor, position); }
    bool hasSelection() const { return anchor != position; }
    bool operator==(const Caret &other) const { return anchor == other.anchor && position == other.position; }
};

Caret caret(int position);
Caret caret(int anchor, int position);

// The text from `start` to `end` replaced by `text` (an insertion when they
// are equal, a deletion when `text` is empty), in the positions of the text
// before any of the edits made together.
struct Change
{
    int start = 0;
    int end = 0;
    QString text;

    bool operator==(const Change &other) const
    {
        return start == other.start && end == other.end && text == other.text;
    }
};

// The cursors in text order, those that overlap (or stand at one place)
// made one: the union of their selections, moving the way the first one
// moves. `primary`, when given, is the index of the cursor the user works
// with; it is set to the index of the cursor it became part of.
QVector<Caret> normalized(QVector<Caret> carets, int *primary = nullptr);

// The changes in text order, those that overlap made one (their texts one
// after the other). Changes that only touch stay apart.
QVector<Change> normalized(QVector<Change> changes);

// Where `position` stands once `changes` (normalized) are made: before a
// change it stays, after it it moves by what the changes before it added
// or removed, and inside a replaced range it goes to the end of that
// change's new text.
int mapped(int position, const QVector<Change> &changes);

// The cursors once `changes` (normalized) are made, one for each change:
// each at the end of the text its change put in.
QVector<Caret> caretsAfter(const QVector<Change> &changes);

// The changes that put `text` in place of every cursor's selection (or at
// every cursor), in the order of the cursors (normalized).
QVector<Change> replaceSelections(const QVector<Caret> &carets, const QString &text);
// The same with one text for each cursor.
QVector<Change> replaceSelections(const QVector<Caret> &carets, const QStringList &texts);

// What a paste puts at `count` cursors: the clipboard's lines one at each
// cursor when it has as many lines as there are cursors, the whole text at
// each otherwise. A final line break does not count as a line.
QStringList pastedTexts(const QString &clipboard, int count);

} // namespace MultiCursor

#endif
