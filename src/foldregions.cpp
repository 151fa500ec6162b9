#include "foldregions.h"

namespace FoldRegions {

LineFolds braceFolds(const QString &line, EditText::CodeState &state)
{
    const EditText::LineBraces braces = EditText::scanBraces(line, state);
    LineFolds folds;
    folds.closes = -braces.lowestDepth;
    folds.opens = braces.depthChange - braces.lowestDepth;
    return folds;
}

int indentColumns(const QString &line, int tabWidth)
{
    const int width = qMax(1, tabWidth);
    int column = 0;
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            column = (column / width + 1) * width;
        else if (c == QLatin1Char(' '))
            ++column;
        else if (c.isSpace())
            ++column;
        else
            return column;
    }
    return -1;
}

} // namespace FoldRegions
