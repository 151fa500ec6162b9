#include "commandtemplate.h"

#include <QProcess>

namespace CommandTemplate {

bool includesOpenGL(const QString &text)
{
    const QLatin1String include("#include");
    for (int at = text.indexOf(include); at >= 0; at = text.indexOf(include, at + 1)) {
        if (at > 0 && text.at(at - 1) != QLatin1Char('\n'))
            continue;
        const int end = text.indexOf(QLatin1Char('\n'), at);
        const QStringRef line = text.midRef(at, end < 0 ? -1 : end - at);
        if (line.contains(QLatin1String("#include <GL/")))
            return true;
    }
    return false;
}

bool readsText(const QString &suffix)
{
    const QString ext = suffix.toLower();
    return ext == QLatin1String("c") || ext == QLatin1String("cpp");
}

RunKind runKind(const QString &suffix)
{
    const QString ext = suffix.toLower();
    if (ext == QLatin1String("md"))
        return RunKind::MarkdownPreview;
    if (ext == QLatin1String("htm") || ext == QLatin1String("html"))
        return RunKind::OpenHtml;
    if (ext == QLatin1String("py") || ext == QLatin1String("sh"))
        return RunKind::Script;
    if (ext == QLatin1String("c") || ext == QLatin1String("cpp"))
        return RunKind::CompileAndRun;
    if (ext == QLatin1String("java"))
        return RunKind::Java;
    return RunKind::None;
}

Command expand(const QString &line, const QString &fileName, const QString &baseName)
{
    const QString file = fileName.startsWith(QLatin1Char('-')) ? QLatin1String("./") + fileName : fileName;
    const auto fill = [&](QString part) {
        part.replace(QLatin1String("%1"), file);
        if (!baseName.isNull())
            part.replace(QLatin1String("%2"), baseName);
        return part;
    };
    Command command;
    command.text = fill(line);
    QStringList parts = QProcess::splitCommand(line);
    for (QString &part : parts)
        part = fill(part);
    if (!parts.isEmpty())
        command.program = parts.takeFirst();
    command.arguments = parts;
    return command;
}

QString forDocument(const QString &suffix, bool openGL, const QString &current)
{
    const QString ext = suffix.toLower();
    if (readsText(ext)) {
        if (openGL)
            return QStringLiteral("g++ %1 -o %2 -l GL -l GLU -l glut");
        return QStringLiteral("g++ %1 -o %2");
    }
    if (ext == QLatin1String("py"))
        return QStringLiteral("python ./%1");
    if (ext == QLatin1String("java"))
        return QStringLiteral("javac %1");
    if (ext == QLatin1String("sh"))
        return QStringLiteral("./%1");
    return current;
}

} // namespace CommandTemplate
