#ifndef COMMANDTEMPLATE_H
#define COMMANDTEMPLATE_H

#include <QMap>
#include <QString>
#include <QStringList>

// The command line's template for a document, chosen by its file extension.
// "%1" stands for the file name, "%2" (C and C++ only) for its base name.
namespace CommandTemplate {

// The kinds of file that have a command template.
enum class Language { None, C, Cpp, Python, Shell, Java };
// The kind of a file by its extension: "c" is C; "cc", "cpp", "cxx", "c++"
// (any case) and the upper-case "C" are C++.
Language languageOf(const QString &suffix);
// Whether the language is compiled by the template and the program it
// builds is run afterwards ("./" and the base name).
bool buildsProgram(Language language);

// The template of each language; a language missing from the map has its
// default.
using Templates = QMap<Language, QString>;
QString defaultTemplate(Language language);
QString templateOf(const Templates &templates, Language language);

// The template for a file with the extension `suffix`, whose text includes
// OpenGL headers or not (includesOpenGL): C and C++ then link the OpenGL
// libraries. `current` is kept for an extension without a template.
QString forDocument(const QString &suffix, bool openGL, const QString &current,
                    const Templates &templates = Templates());

// True when some line that starts with "#include" names a header under GL/.
bool includesOpenGL(const QString &text);

// Whether the template for this extension depends on the text (C and C++).
bool readsText(const QString &suffix);

// What the run command does with a file, by its extension.
enum class RunKind { None, MarkdownPreview, OpenHtml, Script, CompileAndRun, Java };
RunKind runKind(const QString &suffix);

// Why a document has no command line (it is then empty): a document never
// saved, Markdown and HTML, which the run command shows without one, and a
// file of a kind that has nothing to run.
QString noCommandReason(const QString &fileName);
// The tool tip of a command line that holds a command.
QString commandToolTip();

// A command line with its place markers filled in: the text shown to the
// user, and the program and arguments that are started.
struct Command
{
    QString text;
    QString program;
    QStringList arguments;
};

// Fills "%1" with the file name and, when `baseName` is not null, "%2" with
// the base name, in one pass: a name that itself holds "%1" or "%2" is kept
// as it is. The line is split into program and arguments by Qt's
// command-string rules first and the markers are filled afterwards, so a
// name with blanks or quotes stays one argument; no shell is involved. Where
// a marker begins an argument, a name that begins with "-" or "@" is given
// as fileArgument() gives it.
Command expand(const QString &line, const QString &fileName, const QString &baseName = QString());

// A file name as an argument of its own: "./" before a name that begins with
// "-" or "@", so that no program takes it for an option or for a file of
// further arguments (g++, javac and java read "@name" as one).
QString fileArgument(const QString &name);

} // namespace CommandTemplate

#endif
