#include "commandtemplate.h"

#include <QFileInfo>
#include <QProcess>

namespace CommandTemplate {

bool includesOpenGL(const QString &text)
{
    // An include line (one that begins with "#include") naming a GL header
    // anywhere in it. Looked for from the rare GL include back to its
    // line's start, so that a large file's many other includes cost nothing.
    const QLatin1String gl("#include <GL/");
    for (int at = text.indexOf(gl); at >= 0; at = text.indexOf(gl, at + 1)) {
        const int line = text.lastIndexOf(QLatin1Char('\n'), at) + 1;
        if (text.midRef(line).startsWith(QLatin1String("#include")))
            return true;
    }
    return false;
}

Language languageOf(const QString &suffix)
{
    // gcc's own rule: ".C" is C++, ".c" is C.
    if (suffix == QLatin1String("C"))
        return Language::Cpp;
    const QString ext = suffix.toLower();
    if (ext == QLatin1String("c"))
        return Language::C;
    if (ext == QLatin1String("cpp") || ext == QLatin1String("cc") || ext == QLatin1String("cxx")
        || ext == QLatin1String("c++"))
        return Language::Cpp;
    if (ext == QLatin1String("py"))
        return Language::Python;
    if (ext == QLatin1String("sh"))
        return Language::Shell;
    if (ext == QLatin1String("java"))
        return Language::Java;
    return Language::None;
}

bool buildsProgram(Language language)
{
    return language == Language::C || language == Language::Cpp;
}

QString defaultTemplate(Language language)
{
    switch (language) {
    case Language::C:
        return QStringLiteral("gcc %1 -o %2");
    case Language::Cpp:
        return QStringLiteral("g++ %1 -o %2");
    case Language::Python:
        return QStringLiteral("python ./%1");
    case Language::Shell:
        return QStringLiteral("./%1");
    case Language::Java:
        return QStringLiteral("javac %1");
    case Language::None:
        break;
    }
    return QString();
}

QString templateOf(const Templates &templates, Language language)
{
    return templates.value(language, defaultTemplate(language));
}

bool readsText(const QString &suffix)
{
    return buildsProgram(languageOf(suffix));
}

RunKind runKind(const QString &suffix)
{
    const QString ext = suffix.toLower();
    if (ext == QLatin1String("md"))
        return RunKind::MarkdownPreview;
    if (ext == QLatin1String("htm") || ext == QLatin1String("html"))
        return RunKind::OpenHtml;
    switch (languageOf(suffix)) {
    case Language::Python:
    case Language::Shell:
        return RunKind::Script;
    case Language::C:
    case Language::Cpp:
        return RunKind::CompileAndRun;
    case Language::Java:
        return RunKind::Java;
    case Language::None:
        break;
    }
    return RunKind::None;
}

QString noCommandReason(const QString &fileName)
{
    if (fileName.isEmpty())
        return QStringLiteral("文档还没有文件名：运行时先保存它，命令按文件的类型给出");
    switch (runKind(QFileInfo(fileName).suffix())) {
    case RunKind::MarkdownPreview:
        return QStringLiteral("Markdown 文件不用命令：运行时打开它的预览");
    case RunKind::OpenHtml:
        return QStringLiteral("HTML 文件不用命令：运行时交给桌面的默认程序打开");
    case RunKind::None:
        return QStringLiteral("“%1”没有可运行的命令：运行适用于 C、C++、Python、Shell、Java、Markdown 和 HTML 文件")
            .arg(fileName);
    case RunKind::Script:
    case RunKind::CompileAndRun:
    case RunKind::Java:
        break;
    }
    return QString();
}

QString commandToolTip()
{
    return QStringLiteral("运行（F5）的命令：%1 是文件名，%2 是去掉扩展名的文件名（C、C++）");
}

QString fileArgument(const QString &name)
{
    if (name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1Char('@')))
        return QLatin1String("./") + name;
    return name;
}

namespace {

// Whether a marker at `at` of a command line begins an argument: at the
// start, after a blank, or after an opening double quote.
bool beginsArgument(const QString &line, int at)
{
    if (at == 0)
        return true;
    const QChar before = line.at(at - 1);
    if (before.isSpace())
        return true;
    return before == QLatin1Char('"') && (at == 1 || line.at(at - 2).isSpace());
}

// The markers of `text` filled in one pass from left to right. In the whole
// line (`wholeLine`) a marker begins an argument as beginsArgument() says;
// in one part of the split line only at its start.
QString fill(const QString &text, const QString &fileName, const QString &baseName, bool wholeLine)
{
    QString result;
    int from = 0;
    for (int at = text.indexOf(QLatin1Char('%')); at >= 0 && at + 1 < text.size();
         at = text.indexOf(QLatin1Char('%'), at)) {
        const QChar digit = text.at(at + 1);
        const QString *name = nullptr;
        if (digit == QLatin1Char('1'))
            name = &fileName;
        else if (digit == QLatin1Char('2') && !baseName.isNull())
            name = &baseName;
        if (!name) {
            ++at;
            continue;
        }
        result += text.midRef(from, at - from);
        const bool first = wholeLine ? beginsArgument(text, at) : at == 0;
        result += first ? fileArgument(*name) : *name;
        from = at = at + 2;
    }
    result += text.midRef(from);
    return result;
}

} // namespace

Command expand(const QString &line, const QString &fileName, const QString &baseName)
{
    Command command;
    command.text = fill(line, fileName, baseName, true);
    QStringList parts = QProcess::splitCommand(line);
    for (QString &part : parts)
        part = fill(part, fileName, baseName, false);
    if (!parts.isEmpty())
        command.program = parts.takeFirst();
    command.arguments = parts;
    return command;
}

QString forDocument(const QString &suffix, bool openGL, const QString &current, const Templates &templates)
{
    const Language language = languageOf(suffix);
    if (language == Language::None)
        return current;
    const QString line = templateOf(templates, language);
    if (openGL && buildsProgram(language))
        return line + QLatin1String(" -l GL -l GLU -l glut");
    return line;
}

} // namespace CommandTemplate
