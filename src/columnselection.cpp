#include "columnselection.h"

namespace ColumnSelection {

int advance(int column, const QString &text, int tabWidth)
{
    const int tab = qMax(1, tabWidth);
    for (const QChar c : text) {
        if (c == QLatin1Char('\t'))
            column += tab - column % tab;
        else if (!c.isLowSurrogate())
            ++column;
    }
    return column;
}

int columnAt(const QString &line, int index, int tabWidth)
{
    return advance(0, line.left(index), tabWidth);
}

int indexAt(const QString &line, int column, int tabWidth)
{
    const int tab = qMax(1, tabWidth);
    int at = 0;
    for (int i = 0; i < line.size(); ++i) {
        if (at >= column && !line.at(i).isLowSurrogate())
            return i;
        const QChar c = line.at(i);
        if (c == QLatin1Char('\t'))
            at += tab - at % tab;
        else if (!c.isLowSurrogate())
            ++at;
    }
    return line.size();
}

Span span(const QString &line, int left, int right, int tabWidth)
{
    Span result;
    result.start = indexAt(line, left, tabWidth);
    result.end = qMax(result.start, indexAt(line, right, tabWidth));
    if (result.start == line.size())
        result.padding = qMax(0, left - columnAt(line, line.size(), tabWidth));
    return result;
}

} // namespace ColumnSelection
