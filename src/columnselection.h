#ifndef COLUMNSELECTION_H
#define COLUMNSELECTION_H

#include <QString>

// The geometry of a column (block) selection, without widgets: a rectangle
// of screen columns over a range of lines, where a tab takes the columns up
// to the next tab stop. A line that ends left of the rectangle is padded
// with blanks, but only when something is typed into it.
namespace ColumnSelection {

// The screen column after `text` written from `column` on.
int advance(int column, const QString &text, int tabWidth);
// The screen column at which the character at `index` of `line` starts.
int columnAt(const QString &line, int index, int tabWidth);
// The first index of `line` that starts at or right of `column` (a tab
// that column falls inside is passed); the line's length when it ends
// before it.
int indexAt(const QString &line, int column, int tabWidth);

// The part of one line inside the columns `left` to `right`: the indexes
// from `start` to `end`, and the blanks `padding` that go before what is
// typed there because the line ends left of `left`.
struct Span
{
    int start = 0;
    int end = 0;
    int padding = 0;

    bool operator==(const Span &other) const
    {
        return start == other.start && end == other.end && padding == other.padding;
    }
};
Span span(const QString &line, int left, int right, int tabWidth);

// The rectangle between two corners, each a line and a screen column.
struct Block
{
    int anchorLine = 0;
    int anchorColumn = 0;
    int line = 0;
    int column = 0;

    int top() const { return qMin(anchorLine, line); }
    int bottom() const { return qMax(anchorLine, line); }
    int left() const { return qMin(anchorColumn, column); }
    int right() const { return qMax(anchorColumn, column); }
    bool hasWidth() const { return anchorColumn != column; }
    // Both corners at `column` (after typing or deleting in it).
    void collapseTo(int at)
    {
        anchorColumn = at;
        column = at;
    }
};

} // namespace ColumnSelection

#endif
