#include "edittext.h"

#include <QStringList>

namespace EditText {

QString toggleLineComments(const QString &selected)
{
    const QLatin1String marker("//");
    QStringList lines = selected.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.trimmed().startsWith(marker))
            line.remove(marker);
        else
            line.prepend(marker);
    }
    return lines.join(QLatin1Char('\n'));
}

QString toggleBlockComment(const QString &selected)
{
    const QString trimmed = selected.trimmed();
    if (trimmed.startsWith(QLatin1String("/*")) && trimmed.endsWith(QLatin1String("*/"))) {
        QString s = selected;
        return s.remove(QLatin1String("/*")).remove(QLatin1String("*/"));
    }
    if (selected.contains(QLatin1Char('\n')))
        return QLatin1String("/*\n") + selected + QLatin1String("\n*/");
    return QLatin1String("/* ") + selected + QLatin1String(" */");
}

QString indentLines(const QString &selected)
{
    QStringList lines = selected.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.prepend(QLatin1Char('\t'));
    return lines.join(QLatin1Char('\n'));
}

QString leadingWhitespace(const QString &line)
{
    const QString st = line.trimmed();
    return st.isEmpty() ? QString() : line.left(line.indexOf(st));
}

QString lineBreakFor(const QString &line)
{
    const QString ws = leadingWhitespace(line);
    if (line.trimmed().endsWith(QLatin1Char('{')))
        return QLatin1String("\n\t") + ws;
    return QLatin1Char('\n') + ws;
}

} // namespace EditText
