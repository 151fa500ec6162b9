#include "indentation.h"

QString Indentation::label() const
{
    return tabs ? QStringLiteral("制表符") : QStringLiteral("%1 个空格").arg(blanks);
}

QString Indentation::toSetting() const
{
    return tabs ? QStringLiteral("tab") : QString::number(blanks);
}

Indentation Indentation::fromSetting(const QString &value)
{
    if (value == QLatin1String("2") || value == QLatin1String("4") || value == QLatin1String("8"))
        return spaces(value.toInt());
    return tab();
}

Indentation Indentation::detect(const QString &text, const Indentation &fallback)
{
    // Enough to tell, and quick on a file of millions of lines.
    const int enoughLines = 2000;
    int tabLines = 0;
    int blankLines = 0;
    int steps[9] = {};
    int previous = -1; // blanks of the last line that counted; -1: unknown

    const int size = text.size();
    int start = 0;
    while (start <= size && tabLines + blankLines < enoughLines) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = size;
        int first = start;
        while (first < end && (text.at(first) == QLatin1Char(' ') || text.at(first) == QLatin1Char('\t')))
            ++first;
        const bool blank = first == end || (first == end - 1 && text.at(first) == QLatin1Char('\r'));
        if (!blank) {
            if (text.at(start) == QLatin1Char('\t')) {
                ++tabLines;
                previous = -1;
            } else {
                const int blanks = first - start;
                const bool commentLine = text.at(first) == QLatin1Char('*');
                if (blanks == 0) {
                    previous = 0;
                } else if (!commentLine && text.at(first) != QLatin1Char('\t')) {
                    if (blanks >= 2)
                        ++blankLines;
                    const int step = blanks - previous;
                    if (previous >= 0 && (step == 2 || step == 4 || step == 8))
                        ++steps[step];
                    previous = blanks;
                }
            }
        }
        start = end + 1;
    }

    if (tabLines == 0 && blankLines == 0)
        return fallback;
    if (tabLines >= blankLines)
        return tab();
    // On a tie the usual 4 wins, then 2.
    int best = 4;
    for (int step : {2, 8}) {
        if (steps[step] > steps[best])
            best = step;
    }
    if (steps[best] == 0)
        return fallback.tabs ? spaces(4) : fallback;
    return spaces(best);
}
