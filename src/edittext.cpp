#include "edittext.h"

#include <QStringList>

namespace EditText {

namespace {

const QLatin1String lineMarker("//");

// Where the leading "//" of a commented line stands, or -1 for a line that
// is not commented.
int commentMarkerAt(const QString &line)
{
    const int at = line.indexOf(lineMarker);
    if (at < 0)
        return -1;
    for (int i = 0; i < at; ++i) {
        if (!line.at(i).isSpace())
            return -1;
    }
    return at;
}

} // namespace

QString toggleLineComments(const QString &selected)
{
    QStringList lines = selected.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        const int at = commentMarkerAt(line);
        if (at >= 0)
            line.remove(at, lineMarker.size());
        else
            line.prepend(lineMarker);
    }
    return lines.join(QLatin1Char('\n'));
}

LineEdit toggleLineCommentAt(const QString &line, int column)
{
    const int at = commentMarkerAt(line);
    if (at < 0)
        return {lineMarker + line, column + lineMarker.size()};
    QString text = line;
    text.remove(at, lineMarker.size());
    // A cursor inside the marker ends up where it stood.
    if (column > at)
        column = qMax(at, column - lineMarker.size());
    return {text, column};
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

int unindentWidth(const QString &line)
{
    if (line.startsWith(QLatin1Char('\t')))
        return 1;
    int blanks = 0;
    while (blanks < 4 && blanks < line.size() && line.at(blanks) == QLatin1Char(' '))
        ++blanks;
    return blanks;
}

QString unindentLines(const QString &lines)
{
    QStringList list = lines.split(QLatin1Char('\n'));
    for (QString &line : list)
        line.remove(0, unindentWidth(line));
    return list.join(QLatin1Char('\n'));
}

QStringList reindentLines(const QString &selected)
{
    QStringList lines = selected.split(QLatin1Char('\n'));
    int depth = 0;
    for (QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('}')))
            --depth;
        line = QString(qMax(0, depth), QLatin1Char('\t')) + trimmed;
        if (line.endsWith(QLatin1Char('{')))
            ++depth;
    }
    return lines;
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
