#ifndef SYMBOLS_H
#define SYMBOLS_H

#include <QString>
#include <QVector>

// The functions and classes of a document's text, for the tool bar's symbol
// list: pure functions of the text, without widgets. C, C++ and the
// languages written like them (Java, C#, JavaScript) by their braces, outside
// comments, strings and preprocessor lines; Python, shell and Markdown by the
// lines that start a definition or a heading.
namespace Symbols {

enum class Kind { Function, Class, Heading };

struct Symbol
{
    QString name;   // as the list shows it: "Counter::value", "Counter", a heading's text
    Kind kind = Kind::Function;
    int line = 0;   // from 0, the document's block number
    int column = 0; // where the name starts in its line
    int depth = 0;  // a heading's level from 0; nesting of classes
    bool operator==(const Symbol &other) const
    {
        return name == other.name && kind == other.kind && line == other.line && column == other.column
               && depth == other.depth;
    }
};

// The symbols of `text` in order, for a language as Languages names it
// (Languages::cpp, "Java", "Python", "Bash", "Markdown", ...); none for a
// language without rules.
QVector<Symbol> find(const QString &language, const QString &text);
// Whether there are rules for the language.
bool hasRules(const QString &language);

// By the rules of one language.
QVector<Symbol> cLike(const QString &text, bool preprocessor = true);
QVector<Symbol> python(const QString &text);
QVector<Symbol> shell(const QString &text);
QVector<Symbol> markdown(const QString &text);

// The symbol the line `line` is in: the last that starts on or before it;
// -1 when none does.
int symbolAt(const QVector<Symbol> &symbols, int line);

} // namespace Symbols

#endif
