// The symbols of the languages whose definitions start a line: Python,
// shell, Markdown headings.
#include "symbols.h"

#include <QRegularExpression>
#include <QStringList>

namespace Symbols {

namespace {

// Each line of `text` with its number, for the line rules.
template<typename Each>
void forEachLine(const QString &text, Each each)
{
    int number = 0;
    int from = 0;
    while (from <= text.size()) {
        int end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        each(QStringRef(&text, from, end - from), number);
        ++number;
        from = end + 1;
    }
}

} // namespace

QVector<Symbol> python(const QString &text)
{
    QVector<Symbol> symbols;
    static const QRegularExpression definition(QStringLiteral("^(\\s*)(?:async\\s+)?(def|class)\\s+([A-Za-z_]\\w*)"));
    // Indentations of the classes the lines are in.
    QVector<QPair<int, QString>> classes;
    QString quote; // a triple-quoted string goes on
    forEachLine(text, [&](const QStringRef &line, int number) {
        if (!quote.isEmpty()) {
            if (line.contains(quote))
                quote.clear();
            return;
        }
        const QRegularExpressionMatch m = definition.match(line);
        if (m.hasMatch()) {
            const int indent = m.capturedLength(1);
            while (!classes.isEmpty() && classes.last().first >= indent)
                classes.removeLast();
            Symbol symbol;
            symbol.kind = m.captured(2) == QLatin1String("class") ? Kind::Class : Kind::Function;
            QStringList outer;
            for (const auto &c : qAsConst(classes))
                outer << c.second;
            symbol.name = (outer.isEmpty() ? QString() : outer.join(QLatin1Char('.')) + QLatin1Char('.')) + m.captured(3);
            symbol.line = number;
            symbol.column = m.capturedStart(3);
            symbol.depth = outer.size();
            symbols.append(symbol);
            if (symbol.kind == Kind::Class)
                classes.append({indent, m.captured(3)});
            return;
        }
        for (const QString &triple : {QStringLiteral("\"\"\""), QStringLiteral("'''")}) {
            const int at = line.indexOf(triple);
            if (at >= 0 && line.indexOf(triple, at + 3) < 0 && !line.left(at).contains(QLatin1Char('#'))) {
                quote = triple;
                return;
            }
        }
    });
    return symbols;
}

QVector<Symbol> shell(const QString &text)
{
    QVector<Symbol> symbols;
    static const QRegularExpression definition(
        QStringLiteral("^\\s*(?:function\\s+([\\w:.@+-]+)\\s*(?:\\(\\s*\\))?|([\\w:.@+-]+)\\s*\\(\\s*\\))\\s*(?:\\{|\\(|$)"));
    forEachLine(text, [&](const QStringRef &line, int number) {
        const QRegularExpressionMatch m = definition.match(line);
        if (!m.hasMatch())
            return;
        const int group = m.capturedLength(1) > 0 ? 1 : 2;
        Symbol symbol;
        symbol.name = m.captured(group);
        symbol.line = number;
        symbol.column = m.capturedStart(group);
        symbols.append(symbol);
    });
    return symbols;
}

QVector<Symbol> markdown(const QString &text)
{
    QVector<Symbol> symbols;
    static const QRegularExpression atx(QStringLiteral("^ {0,3}(#{1,6})(?:[ \\t]+(.*?))?(?:[ \\t]+#+)?[ \\t]*$"));
    static const QRegularExpression fence(QStringLiteral("^ {0,3}(`{3,}|~{3,})"));
    static const QRegularExpression underline(QStringLiteral("^ {0,3}(=+|-+)[ \\t]*$"));
    QString open; // the fence of a code block
    QString previous;
    int previousNumber = -1;
    forEachLine(text, [&](const QStringRef &line, int number) {
        const QRegularExpressionMatch f = fence.match(line);
        if (!open.isEmpty()) {
            if (f.hasMatch() && f.captured(1).at(0) == open.at(0) && f.capturedLength(1) >= open.size())
                open.clear();
            previous.clear();
            return;
        }
        if (f.hasMatch()) {
            open = f.captured(1);
            previous.clear();
            return;
        }
        const QRegularExpressionMatch h = atx.match(line);
        if (h.hasMatch()) {
            Symbol symbol;
            symbol.kind = Kind::Heading;
            symbol.name = h.captured(2).trimmed();
            symbol.line = number;
            symbol.column = qMax(0, h.capturedStart(2));
            symbol.depth = h.capturedLength(1) - 1;
            symbols.append(symbol);
            previous.clear();
            return;
        }
        const QRegularExpressionMatch u = underline.match(line);
        if (u.hasMatch() && !previous.trimmed().isEmpty()) {
            Symbol symbol;
            symbol.kind = Kind::Heading;
            symbol.name = previous.trimmed();
            symbol.line = previousNumber;
            symbol.column = previous.indexOf(symbol.name);
            symbol.depth = u.captured(1).at(0) == QLatin1Char('=') ? 0 : 1;
            symbols.append(symbol);
            previous.clear();
            return;
        }
        previous = line.toString();
        previousNumber = number;
    });
    return symbols;
}

} // namespace Symbols
