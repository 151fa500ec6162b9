#ifndef COMMANDTEMPLATE_H
#define COMMANDTEMPLATE_H

#include <QString>
#include <QStringList>

// The command line's template for a document, chosen by its file extension.
// "%1" stands for the file name, "%2" (C and C++ only) for its base name.
namespace CommandTemplate {

// The template for a file with the extension `suffix` (any case), whose
// text includes OpenGL headers or not (includesOpenGL); `current` is kept
// for an extension without a template.
QString forDocument(const QString &suffix, bool openGL, const QString &current);

// True when some line that starts with "#include" names a header under GL/.
bool includesOpenGL(const QString &text);

// Whether the template for this extension depends on the text.
bool readsText(const QString &suffix);

// What the run command does with a file, by its extension (any case).
enum class RunKind { None, MarkdownPreview, OpenHtml, Script, CompileAndRun, Java };
RunKind runKind(const QString &suffix);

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
