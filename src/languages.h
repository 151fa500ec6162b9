#ifndef LANGUAGES_H
#define LANGUAGES_H

#include <KSyntaxHighlighting/Definition>
#include <QString>
#include <QVector>

#include "edittext.h"

namespace KSyntaxHighlighting {
class Repository;
}

// Which language a document is coloured as. C and C++ (and text no
// definition claims) are coloured by the editor's own C/C++ highlighter,
// every other language by its KDE syntax definition, named as the
// definition names itself ("Python", "Bash", "HTML").
namespace Languages {

// The name of the editor's own C/C++ colouring.
extern const QString cpp;
// No colouring.
extern const QString plainText;

// The definitions of the system's KDE syntax highlighting, loaded once.
KSyntaxHighlighting::Repository &repository();

// The language of a file by its name, else by its first bytes (a "#!"
// line, an XML declaration): a definition's name, or `cpp`.
QString forFile(const QString &fileName, const QByteArray &start = QByteArray());
// The same for a name alone, empty when the name says nothing.
QString forFileName(const QString &fileName);

// The definition of a language name; invalid for `cpp`, `plainText` and
// names no definition has.
KSyntaxHighlighting::Definition definition(const QString &name);

// The comment markers of a language, as its definition gives them: "#"
// for shell and Python, "--" for SQL, "<!--" and "-->" around a line for
// HTML. C/C++, plain text and languages whose definition names no comment
// have those of C.
EditText::CommentMarkers commentMarkers(const QString &name);

// The name as the menus and the status bar show it.
QString displayName(const QString &name);

// The definitions a user may choose, by section and name.
QVector<KSyntaxHighlighting::Definition> choosable();

} // namespace Languages

#endif
