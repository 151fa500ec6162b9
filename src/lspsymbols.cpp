#include "lspsymbols.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace LspSymbols {

namespace {

// The protocol's SymbolKind numbers that the list shows.
enum SymbolKind { Class = 5, Method = 6, Constructor = 9, Interface = 11, Function = 12, Struct = 23 };

// What the list makes of a kind; false for the kinds it leaves out
// (variables, fields, enums, namespaces, ...).
bool listed(int kind, Symbols::Kind *as)
{
    switch (kind) {
    case Class:
    case Interface:
    case Struct:
        *as = Symbols::Kind::Class;
        return true;
    case Method:
    case Constructor:
    case Function:
        *as = Symbols::Kind::Function;
        return true;
    default:
        return false;
    }
}

QString qualified(const QStringList &outer, const QString &name, const QString &separator)
{
    // "Counter::set" defined outside its class is named in full already.
    if (outer.isEmpty() || name.contains(separator))
        return name;
    return outer.join(separator) + separator + name;
}

void setPlace(Symbols::Symbol *symbol, const QJsonObject &range)
{
    const QJsonObject start = range.value(QStringLiteral("start")).toObject();
    // The character is in UTF-16 units of its line, as a block's column.
    symbol->line = qMax(0, start.value(QStringLiteral("line")).toInt());
    symbol->column = qMax(0, start.value(QStringLiteral("character")).toInt());
}

// DocumentSymbols: a class's members under its name; the functions' own
// insides (local classes, lambdas) are not listed, as the editor's finder
// lists nothing inside bodies.
void fromTree(const QJsonArray &items, const QStringList &outer, const QString &separator,
              QVector<Symbols::Symbol> *symbols)
{
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const QString name = item.value(QStringLiteral("name")).toString();
        const QJsonArray children = item.value(QStringLiteral("children")).toArray();
        Symbols::Kind kind = Symbols::Kind::Function;
        if (!listed(item.value(QStringLiteral("kind")).toInt(), &kind)) {
            fromTree(children, outer, separator, symbols);
            continue;
        }
        if (name.isEmpty())
            continue;
        Symbols::Symbol symbol;
        symbol.kind = kind;
        symbol.name = qualified(outer, name, separator);
        symbol.depth = outer.size();
        const QJsonObject selection = item.value(QStringLiteral("selectionRange")).toObject();
        setPlace(&symbol, selection.isEmpty() ? item.value(QStringLiteral("range")).toObject() : selection);
        symbols->append(symbol);
        if (kind == Symbols::Kind::Class)
            fromTree(children, outer + QStringList{name}, separator, symbols);
    }
}

// SymbolInformations: a member is its class's when its containerName is a
// class listed before it.
void fromList(const QJsonArray &items, const QString &separator, QVector<Symbols::Symbol> *symbols)
{
    QVector<QPair<Symbols::Symbol, QString>> found;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        Symbols::Symbol symbol;
        if (!listed(item.value(QStringLiteral("kind")).toInt(), &symbol.kind))
            continue;
        symbol.name = item.value(QStringLiteral("name")).toString();
        if (symbol.name.isEmpty())
            continue;
        setPlace(&symbol, item.value(QStringLiteral("location")).toObject().value(QStringLiteral("range")).toObject());
        found.append({symbol, item.value(QStringLiteral("containerName")).toString()});
    }
    std::stable_sort(found.begin(), found.end(), [](const QPair<Symbols::Symbol, QString> &a,
                                                    const QPair<Symbols::Symbol, QString> &b) {
        return a.first.line < b.first.line;
    });
    // A class's name (as its container names it, and as listed) and depth.
    QHash<QString, QPair<QString, int>> classes;
    for (QPair<Symbols::Symbol, QString> &entry : found) {
        Symbols::Symbol &symbol = entry.first;
        const QString &container = entry.second;
        const QString plain = symbol.name;
        auto outer = classes.constFind(container);
        if (outer == classes.constEnd())
            outer = classes.constFind(container.section(separator, -1));
        if (!container.isEmpty() && outer != classes.constEnd()) {
            symbol.name = qualified({outer->first}, symbol.name, separator);
            symbol.depth = outer->second + 1;
        }
        if (symbol.kind == Symbols::Kind::Class) {
            const QPair<QString, int> listedAs{symbol.name, symbol.depth};
            classes.insert(plain, listedAs);
            classes.insert(container.isEmpty() ? plain : container + separator + plain, listedAs);
        }
        symbols->append(symbol);
    }
}

} // namespace

QVector<Symbols::Symbol> fromResult(const QJsonArray &result, const QString &separator)
{
    QVector<Symbols::Symbol> symbols;
    const bool flat = !result.isEmpty() && result.first().toObject().contains(QStringLiteral("location"));
    if (flat) {
        fromList(result, separator, &symbols);
        return symbols;
    }
    fromTree(result, {}, separator, &symbols);
    std::stable_sort(symbols.begin(), symbols.end(),
                     [](const Symbols::Symbol &a, const Symbols::Symbol &b) { return a.line < b.line; });
    return symbols;
}

void moveToNames(QVector<Symbols::Symbol> *symbols, const std::function<QString(int)> &lineText,
                 const QString &separator)
{
    for (Symbols::Symbol &symbol : *symbols) {
        const QString name = symbol.name.section(separator, -1);
        const QString line = lineText(symbol.line);
        if (line.midRef(symbol.column).startsWith(name))
            continue;
        const QRegularExpression word(QStringLiteral("\\b") + QRegularExpression::escape(name) + QStringLiteral("\\b"));
        const QRegularExpressionMatch m = word.match(line, symbol.column);
        if (m.hasMatch())
            symbol.column = m.capturedStart();
    }
}

QString separatorFor(const QString &language)
{
    return language == QLatin1String("Python") ? QStringLiteral(".") : QStringLiteral("::");
}

} // namespace LspSymbols
