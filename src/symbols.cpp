#include "symbols.h"

#include "languages.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace Symbols {

namespace {

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Words before "(" that are no function's name.
bool isKeyword(const QString &word)
{
    static const QStringList keywords = {
        QStringLiteral("if"),       QStringLiteral("for"),      QStringLiteral("while"),   QStringLiteral("switch"),
        QStringLiteral("catch"),    QStringLiteral("return"),   QStringLiteral("sizeof"),  QStringLiteral("else"),
        QStringLiteral("do"),       QStringLiteral("new"),      QStringLiteral("delete"),  QStringLiteral("throw"),
        QStringLiteral("decltype"), QStringLiteral("alignof"),  QStringLiteral("static_assert"),
        QStringLiteral("function"), QStringLiteral("foreach"),  QStringLiteral("forever"), QStringLiteral("synchronized"),
        QStringLiteral("using"),    QStringLiteral("lock"),     QStringLiteral("fixed"),   QStringLiteral("typeof"),
        QStringLiteral("noexcept"), QStringLiteral("requires"), QStringLiteral("with"),
    };
    return keywords.contains(word);
}

// A statement before "{" at a level where definitions stand, with the
// line of each of its characters. Only code goes in: no comment, string or
// preprocessor line.
struct Statement
{
    QString text;
    QVector<int> lines;
    QVector<int> columns;
    void clear()
    {
        text.clear();
        lines.clear();
        columns.clear();
    }
    void add(QChar c, int line, int column)
    {
        if (text.isEmpty() && c.isSpace())
            return;
        text += c;
        lines.append(line);
        columns.append(column);
    }
};

enum class ScopeKind { Namespace, Class, Function, Other, Init };

struct Scope
{
    ScopeKind kind;
    QString name;
};

// The index just past the "<...>" that starts at `at` (balanced), or `at`.
int skipAngles(const QString &s, int at)
{
    int depth = 0;
    for (int i = at; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('<'))
            ++depth;
        else if (s.at(i) == QLatin1Char('>') && --depth == 0)
            return i + 1;
    }
    return at;
}

// What a "{" opens, from the statement before it; `*name` and `*nameAt`
// for a class or a function.
ScopeKind classify(const Statement &statement, QString *name, int *nameAt)
{
    const QString &s = statement.text;
    static const QRegularExpression annotation(QStringLiteral("@[\\w.]+(?:\\s*\\([^)]*\\))?"));
    static const QRegularExpression templateHead(QStringLiteral("^\\s*template\\s*<"));
    // Parentheses, "=" and the first "(" at the top level.
    int depth = 0;
    int firstParen = -1;
    int closeParen = -1;
    int equals = -1;
    int start = 0;
    const QRegularExpressionMatch head = templateHead.match(s);
    if (head.hasMatch())
        start = skipAngles(s, head.capturedEnd() - 1);
    for (int i = start; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('@')) {
            const QRegularExpressionMatch m = annotation.match(s, i, QRegularExpression::NormalMatch,
                                                               QRegularExpression::AnchoredMatchOption);
            if (m.hasMatch()) {
                i = m.capturedEnd() - 1;
                continue;
            }
        }
        if (c == QLatin1Char('(')) {
            if (depth == 0 && firstParen < 0)
                firstParen = i;
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0 && closeParen < 0 && firstParen >= 0)
                closeParen = i;
        } else if (c == QLatin1Char('=') && depth == 0 && equals < 0) {
            const QChar before = i > 0 ? s.at(i - 1) : QChar();
            const QChar after = i + 1 < s.size() ? s.at(i + 1) : QChar();
            if (before != QLatin1Char('=') && before != QLatin1Char('!') && before != QLatin1Char('<')
                && before != QLatin1Char('>') && after != QLatin1Char('=') && !s.midRef(0, i).endsWith(QLatin1String("operator")))
                equals = i;
        }
    }
    if (depth != 0)
        return ScopeKind::Other; // a brace inside a call: a lambda, an initializer

    // "namespace std _GLIBCXX_VISIBILITY(default)" too; "extern" is what
    // is left of extern "C".
    static const QRegularExpression space(QStringLiteral("^\\s*(?:extern\\s*$|(?:inline\\s+)?namespace\\b)"));
    if (space.match(s).hasMatch())
        return ScopeKind::Namespace;

    static const QRegularExpression classHead(QStringLiteral("(?:^|[\\s;])(class|struct|union|interface|record|enum)\\s+"));
    const QRegularExpressionMatch cls = classHead.match(s, start);
    if (cls.hasMatch() && (firstParen < 0 || cls.capturedStart(1) < firstParen || cls.captured(1) == QLatin1String("record"))
        && (equals < 0 || cls.capturedStart(1) < equals)) {
        if (cls.captured(1) == QLatin1String("enum"))
            return ScopeKind::Other;
        // The last name before a base list, generic parameters or the end:
        // "class Q_CORE_EXPORT QString : public ..." names QString.
        const int from = cls.capturedEnd();
        int end = s.size();
        static const QRegularExpression stop(QStringLiteral("(?<!:):(?!:)|<|\\(|\\b(?:extends|implements|final|sealed|permits)\\b|\\{"));
        const QRegularExpressionMatch m = stop.match(s, from);
        if (m.hasMatch())
            end = m.capturedStart();
        static const QRegularExpression word(QStringLiteral("[A-Za-z_$][\\w$:]*"));
        auto it = word.globalMatch(s.mid(from, end - from));
        while (it.hasNext()) {
            const QRegularExpressionMatch w = it.next();
            *name = w.captured();
            *nameAt = from + w.capturedStart();
        }
        return ScopeKind::Class;
    }

    if (firstParen < 0 || closeParen < 0 || (equals >= 0 && equals < firstParen))
        return ScopeKind::Other;
    // After the parameters: qualifiers, a trailing return type, "throws",
    // a constructor's initializers; never "=" or another statement.
    const QString after = s.mid(closeParen + 1);
    if (after.contains(QLatin1Char(';')) || (equals > closeParen))
        return ScopeKind::Other;
    // The name before the parameters, "operator()" and the like included.
    int end = firstParen;
    int nameEnd = end;
    while (nameEnd > 0 && s.at(nameEnd - 1).isSpace())
        --nameEnd;
    int nameStart = nameEnd;
    while (nameStart > 0 && (isIdentifierChar(s.at(nameStart - 1)) || s.at(nameStart - 1) == QLatin1Char(':')
                             || s.at(nameStart - 1) == QLatin1Char('~')))
        --nameStart;
    QString found = s.mid(nameStart, nameEnd - nameStart);
    static const QRegularExpression operatorName(QStringLiteral("(?:[\\w:]+::)?operator\\s*(?:\\(\\s*\\)|[^\\w\\s(]+|\\s+[\\w:]+[\\s*&]*)\\s*$"));
    const int operatorAt = s.lastIndexOf(QLatin1String("operator"), firstParen);
    if (operatorAt >= 0) {
        // "operator()(int)": the first parentheses are the name's.
        int paren = firstParen;
        if (s.midRef(operatorAt + 8, firstParen - operatorAt - 8).trimmed().isEmpty()) {
            const int close = s.indexOf(QLatin1Char(')'), firstParen);
            paren = s.indexOf(QLatin1Char('('), close);
        }
        int qualified = operatorAt;
        while (qualified > 0 && (isIdentifierChar(s.at(qualified - 1)) || s.at(qualified - 1) == QLatin1Char(':')))
            --qualified;
        if (paren > 0 && operatorName.match(s.left(paren).mid(qualified)).hasMatch()) {
            nameStart = qualified;
            found = s.mid(qualified, paren - qualified).simplified();
        }
    }
    while (found.startsWith(QLatin1Char(':'))) {
        found.remove(0, 1);
        ++nameStart;
    }
    if (found.isEmpty() || found.endsWith(QLatin1Char(':')) || isKeyword(found) || found.at(0).isDigit())
        return ScopeKind::Other;
    *name = found;
    *nameAt = nameStart;
    return ScopeKind::Function;
}

// Whether the "{" after `statement` is a member's initializer in a
// constructor's list ("Foo() : m_a{1}, m_b(2) {").
bool isInitializerBrace(const Statement &statement)
{
    const QString &s = statement.text;
    int last = s.size() - 1;
    while (last >= 0 && s.at(last).isSpace())
        --last;
    if (last < 0 || !(isIdentifierChar(s.at(last)) || s.at(last) == QLatin1Char('>')))
        return false;
    static const QRegularExpression list(QStringLiteral("\\)\\s*(?:noexcept\\s*)?:(?!:)"));
    return list.match(s).hasMatch();
}

// A line that calls a macro on its own ("Q_DECLARE_METATYPE(Foo)"), which
// ends no statement with ";".
bool isMacroLine(const QString &line)
{
    static const QRegularExpression macro(QStringLiteral("^\\s*[A-Z_][A-Z0-9_]*\\s*\\(.*\\)\\s*$"));
    return macro.match(line).hasMatch();
}

} // namespace

QVector<Symbol> cLike(const QString &text, bool preprocessor)
{
    QVector<Symbol> symbols;
    QVector<Scope> scopes;
    Statement statement;
    int lineStartInStatement = 0;
    int line = 0;
    int lineStart = 0;
    bool atLineStart = true; // only blanks so far on this line
    const int n = text.size();
    auto collecting = [&scopes] {
        return scopes.isEmpty() || scopes.last().kind == ScopeKind::Namespace || scopes.last().kind == ScopeKind::Class;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\n')) {
            if (collecting() && isMacroLine(statement.text.mid(lineStartInStatement))) {
                statement.clear();
            } else if (collecting()) {
                statement.add(QLatin1Char(' '), line, i - lineStart);
            }
            lineStartInStatement = statement.text.size();
            ++line;
            lineStart = i + 1;
            atLineStart = true;
            continue;
        }
        // A preprocessor line, with its continuations.
        if (preprocessor && atLineStart && c == QLatin1Char('#')) {
            for (; i < n; ++i) {
                if (text.at(i) == QLatin1Char('\n') && text.at(i - 1) != QLatin1Char('\\'))
                    break;
                if (text.at(i) == QLatin1Char('\n')) {
                    ++line;
                    lineStart = i + 1;
                }
            }
            --i;
            continue;
        }
        if (!c.isSpace())
            atLineStart = false;
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
            --i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = text.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            for (int j = i; j < stop; ++j) {
                if (text.at(j) == QLatin1Char('\n')) {
                    ++line;
                    lineStart = j + 1;
                }
            }
            i = stop - 1;
            if (collecting())
                statement.add(QLatin1Char(' '), line, i - lineStart);
            continue;
        }
        // A raw string: R"delimiter( ... )delimiter".
        if (c == QLatin1Char('"') && i > 0 && text.at(i - 1) == QLatin1Char('R')
            && (i < 2 || !isIdentifierChar(text.at(i - 2)) || text.midRef(i - 3, 2) == QLatin1String("u8")
                || text.at(i - 2) == QLatin1Char('L') || text.at(i - 2) == QLatin1Char('u')
                || text.at(i - 2) == QLatin1Char('U'))) {
            const int open = text.indexOf(QLatin1Char('('), i + 1);
            if (open > 0 && open - i <= 17) {
                const QString close = QLatin1Char(')') + text.mid(i + 1, open - i - 1) + QLatin1Char('"');
                const int end = text.indexOf(close, open + 1);
                const int stop = end < 0 ? n : end + close.size();
                for (int j = i; j < stop; ++j) {
                    if (text.at(j) == QLatin1Char('\n')) {
                        ++line;
                        lineStart = j + 1;
                    }
                }
                i = stop - 1;
                continue;
            }
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
            // A digit separator (1'000'000) is no quote.
            if (c == QLatin1Char('\'') && i > 0 && text.at(i - 1).isLetterOrNumber() && next.isLetterOrNumber())
                continue;
            for (++i; i < n; ++i) {
                const QChar d = text.at(i);
                if (d == QLatin1Char('\\')) {
                    ++i;
                    continue;
                }
                if (d == c)
                    break;
                // An unclosed quote ends with its line (a template string's
                // lines go on).
                if (d == QLatin1Char('\n')) {
                    if (c != QLatin1Char('`')) {
                        --i;
                        break;
                    }
                    ++line;
                    lineStart = i + 1;
                }
            }
            if (collecting())
                statement.add(QLatin1Char(' '), line, i - lineStart);
            continue;
        }
        if (c == QLatin1Char('{')) {
            ScopeKind kind = ScopeKind::Other;
            QString name;
            int nameAt = -1;
            if (collecting()) {
                if (isInitializerBrace(statement))
                    kind = ScopeKind::Init;
                else
                    kind = classify(statement, &name, &nameAt);
                if ((kind == ScopeKind::Class || kind == ScopeKind::Function) && !name.isEmpty() && nameAt >= 0) {
                    QStringList outer;
                    for (const Scope &scope : qAsConst(scopes)) {
                        if (scope.kind == ScopeKind::Class && !scope.name.isEmpty())
                            outer << scope.name;
                    }
                    Symbol symbol;
                    symbol.kind = kind == ScopeKind::Class ? Kind::Class : Kind::Function;
                    symbol.name = (outer.isEmpty() || name.contains(QLatin1String("::")) ? QString()
                                                                                         : outer.join(QLatin1String("::")) + QLatin1String("::"))
                                  + name;
                    symbol.line = statement.lines.at(nameAt);
                    symbol.column = statement.columns.at(nameAt);
                    symbol.depth = outer.size();
                    symbols.append(symbol);
                }
            }
            scopes.append({kind, name});
            if (kind != ScopeKind::Init)
                statement.clear();
            lineStartInStatement = 0;
            continue;
        }
        if (c == QLatin1Char('}')) {
            const ScopeKind kind = scopes.isEmpty() ? ScopeKind::Other : scopes.takeLast().kind;
            if (kind != ScopeKind::Init) {
                statement.clear();
                lineStartInStatement = 0;
            } else {
                statement.add(c, line, i - lineStart);
            }
            continue;
        }
        if (!collecting())
            continue;
        if (c == QLatin1Char(';')) {
            statement.clear();
            lineStartInStatement = 0;
            continue;
        }
        statement.add(c, line, i - lineStart);
    }
    return symbols;
}

namespace {

bool isCLike(const QString &language)
{
    static const QStringList languages = {QStringLiteral("C"),          QStringLiteral("C++"),
                                          QStringLiteral("Java"),       QStringLiteral("C#"),
                                          QStringLiteral("JavaScript"), QStringLiteral("TypeScript"),
                                          QStringLiteral("Objective-C"), QStringLiteral("Kotlin")};
    return language == Languages::cpp || languages.contains(language);
}

bool isShell(const QString &language)
{
    static const QStringList languages = {QStringLiteral("Bash"), QStringLiteral("Zsh"), QStringLiteral("sh")};
    return languages.contains(language);
}

} // namespace

bool hasRules(const QString &language)
{
    return isCLike(language) || isShell(language) || language == QLatin1String("Python")
           || language == QLatin1String("Markdown");
}

QVector<Symbol> find(const QString &language, const QString &text)
{
    if (language == Languages::cpp || language == QLatin1String("C") || language == QLatin1String("C++")
        || language == QLatin1String("Objective-C"))
        return cLike(text, true);
    if (isCLike(language))
        return cLike(text, false);
    if (language == QLatin1String("Python"))
        return python(text);
    if (isShell(language))
        return shell(text);
    if (language == QLatin1String("Markdown"))
        return markdown(text);
    return {};
}

int symbolAt(const QVector<Symbol> &symbols, int line)
{
    const auto it = std::upper_bound(symbols.begin(), symbols.end(), line,
                                     [](int l, const Symbol &s) { return l < s.line; });
    return int(it - symbols.begin()) - 1;
}

} // namespace Symbols
