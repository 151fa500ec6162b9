#include "lspservertable.h"

#include "languages.h"

#include <QDir>
#include <QFileInfo>

namespace LspServerTable {

QList<Server> standard()
{
    Server clangd;
    clangd.program = QStringLiteral("clangd");
    clangd.arguments = QStringList{QStringLiteral("--background-index=false"), QStringLiteral("--log=error")};
    clangd.package = QStringLiteral("clangd");
    clangd.languages = QStringList{Languages::cpp};
    clangd.compileCommands = true;

    Server pylsp;
    pylsp.program = QStringLiteral("pylsp");
    pylsp.package = QStringLiteral("python3-pylsp");
    pylsp.languages = QStringList{QStringLiteral("Python")};
    // The errors pyflakes finds; not the style checkers' remarks on every
    // line, where they are installed.
    QJsonObject off{{QStringLiteral("enabled"), false}};
    pylsp.settings = QJsonObject{
        {QStringLiteral("pylsp"),
         QJsonObject{{QStringLiteral("plugins"),
                      QJsonObject{{QStringLiteral("pycodestyle"), off}, {QStringLiteral("mccabe"), off},
                                  {QStringLiteral("pydocstyle"), off}, {QStringLiteral("pylint"), off}}}}}};

    Server html;
    html.program = QStringLiteral("vscode-html-language-server");
    html.arguments = QStringList{QStringLiteral("--stdio")};
    html.package = QStringLiteral("vscode-html-language-server");
    html.languages = QStringList{QStringLiteral("HTML")};
    html.optional = true;

    return {clangd, pylsp, html};
}

int serverFor(const QList<Server> &table, const QString &language)
{
    for (int i = 0; i < table.size(); ++i) {
        if (table.at(i).languages.contains(language))
            return i;
    }
    return -1;
}

QString languageId(const QString &language, const QString &path)
{
    if (language == Languages::cpp)
        return QFileInfo(path).suffix() == QLatin1String("c") ? QStringLiteral("c") : QStringLiteral("cpp");
    return language.toLower();
}

QString untitledSuffix(const QString &language)
{
    if (language == Languages::cpp)
        return QStringLiteral(".cpp");
    if (language == QLatin1String("Python"))
        return QStringLiteral(".py");
    if (language == QLatin1String("HTML"))
        return QStringLiteral(".html");
    return QStringLiteral(".txt");
}

QStringList fallbackCommand(const QString &path, const QString &languageId)
{
    const QFileInfo file(path);
    QDir dir = file.absoluteDir();
    while (true) {
        for (const QString &name : {QStringLiteral("compile_commands.json"), QStringLiteral("compile_flags.txt"),
                                    QStringLiteral("build/compile_commands.json")}) {
            if (QFileInfo::exists(dir.filePath(name)))
                return {};
        }
        if (!dir.cdUp())
            break;
    }
    const QString folder = file.absolutePath();
    if (languageId == QLatin1String("c"))
        return {QStringLiteral("clang"), QStringLiteral("-xc"), QStringLiteral("-std=c17"), QStringLiteral("-I") + folder,
                file.absoluteFilePath()};
    return {QStringLiteral("clang++"), QStringLiteral("-xc++"), QStringLiteral("-std=c++17"),
            QStringLiteral("-I") + folder, file.absoluteFilePath()};
}

} // namespace LspServerTable
