#ifndef SCRIPTLAUNCH_H
#define SCRIPTLAUNCH_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// A script that is not executable (a new file saved with mode 0644) is run
// through the interpreter its "#!" line names, or through sh when it names
// none, as the kernel would run it if it could. The script's path is handed
// to the interpreter as an argument: no shell command line is made of it.
namespace ScriptLaunch {

// The first line of a script, "#!interpreter [argument]": the kernel's
// reading, everything after the interpreter being its one argument.
struct Shebang
{
    bool present = false;
    QString interpreter;
    QString argument;
};
Shebang readShebang(const QByteArray &head);

// What is started for `program` with `arguments` in `directory`.
struct Launch
{
    QString program;
    QStringList arguments;
    // Why it is not the program as given; empty when it is.
    QString note;
};
// A program given as a path ("./s.sh") to a file that exists but may not be
// executed, and is no compiled program, is run as a script; any other is
// started as given.
Launch launchFor(const QString &program, const QStringList &arguments, const QString &directory);

} // namespace ScriptLaunch

#endif
