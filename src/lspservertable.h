#ifndef LSPSERVERTABLE_H
#define LSPSERVERTABLE_H

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Which language server serves which language, and how a document is
// introduced to it. Adding a server is adding a row to standard().
namespace LspServerTable {

struct Server
{
    // The program (looked up in PATH) and its arguments.
    QString program;
    QStringList arguments;
    // The Debian package the missing-server note names.
    QString package;
    // Used where installed: no note when it is missing.
    bool optional = false;
    // The editor's language names it serves (see Languages).
    QStringList languages;
    // Sent with "initialize".
    QJsonObject initializationOptions;
    // Sent as the workspace's configuration once it runs.
    QJsonObject settings;
    // The server takes per-file compile commands (clangd): C and C++ files
    // without a compilation database get the editor's fallback flags.
    bool compileCommands = false;
};

QList<Server> standard();

// The row serving `language`, or -1.
int serverFor(const QList<Server> &table, const QString &language);

// The protocol's language identifier of a document: "c" for a C file,
// "cpp" for other C/C++ ones, "python", or the language's name in lower case.
QString languageId(const QString &language, const QString &path);
// The suffix an untitled document of that language is named with.
QString untitledSuffix(const QString &language);

// The command a C or C++ file is checked with when no compile_commands.json
// or compile_flags.txt stands in its folder or above it (nor in a build/
// beside one of those): C17 or C++17, the file's folder on the include
// path. Empty when there is a compilation database.
QStringList fallbackCommand(const QString &path, const QString &languageId);

} // namespace LspServerTable

#endif
