#ifndef FOLDREGIONS_H
#define FOLDREGIONS_H

#include <QString>

#include "edittext.h"

// What one line does to the regions that fold, without widgets: the
// regions it closes that began on earlier lines, and those it begins that
// are still open at its end. A line "} else {" closes one and begins one.
namespace FoldRegions {

struct LineFolds
{
    int closes = 0;
    int opens = 0;
    bool operator==(const LineFolds &other) const { return closes == other.closes && opens == other.opens; }
};

// The braces of a line of C or C++ outside string and character literals
// and comments, as 排版 counts them; `state` is where the line starts and
// becomes where the next one starts.
LineFolds braceFolds(const QString &line, EditText::CodeState &state);

// Folds as a region's begin and end markers come along a line, in order.
struct MarkerCount
{
    LineFolds folds;
    void begin() { ++folds.opens; }
    void end()
    {
        if (folds.opens > 0)
            --folds.opens;
        else
            ++folds.closes;
    }
};

// The columns of a line's leading white space, a tab reaching the next
// multiple of `tabWidth`; -1 for a line of white space only, which belongs
// to no level of indentation.
int indentColumns(const QString &line, int tabWidth);

} // namespace FoldRegions

#endif
