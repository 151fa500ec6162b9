#ifndef LSPSYMBOLS_H
#define LSPSYMBOLS_H

#include "symbols.h"

#include <QJsonArray>
#include <QString>

#include <functional>

// A language server's answer to textDocument/documentSymbol as the symbol
// list's entries, without widgets: the functions, methods, constructors,
// classes, structs and interfaces, named as the editor's own finder names
// them ("Counter::value", a nested "Outer::Inner"; `separator` is "." for
// Python), in the order of their lines. Both forms of the answer are
// read: the tree of DocumentSymbols (a namespace's members stand at the
// top, as the editor lists them) and the flat SymbolInformations, whose
// containerName puts a member under its class.
namespace LspSymbols {

QVector<Symbols::Symbol> fromResult(const QJsonArray &result, const QString &separator = QStringLiteral("::"));

// A flat answer's places are where the definitions start ("def area"):
// each symbol is put on its name where its line (`lineText`) has it there
// or after.
void moveToNames(QVector<Symbols::Symbol> *symbols, const std::function<QString(int line)> &lineText,
                 const QString &separator = QStringLiteral("::"));

// The separator of a member's name in a language as Languages names it.
QString separatorFor(const QString &language);

} // namespace LspSymbols

#endif
