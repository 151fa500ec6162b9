#include "scriptlaunch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace ScriptLaunch {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

Shebang readShebang(const QByteArray &head)
{
    Shebang shebang;
    if (!head.startsWith("#!"))
        return shebang;
    int end = head.indexOf('\n');
    if (end < 0)
        end = head.size();
    QByteArray line = head.mid(2, end - 2);
    if (line.endsWith('\r'))
        line.chop(1);
    int at = 0;
    while (at < line.size() && isBlank(line.at(at)))
        ++at;
    int to = at;
    while (to < line.size() && !isBlank(line.at(to)))
        ++to;
    if (to == at)
        return shebang;
    shebang.present = true;
    shebang.interpreter = QString::fromLocal8Bit(line.mid(at, to - at));
    shebang.argument = QString::fromLocal8Bit(line.mid(to).trimmed());
    return shebang;
}

Launch launchFor(const QString &program, const QStringList &arguments, const QString &directory)
{
    Launch launch{program, arguments, QString()};
    // A bare name is looked for on PATH, where only executables count.
    if (!program.contains(QLatin1Char('/')))
        return launch;
    const QString path = QDir(directory).absoluteFilePath(program);
    const QFileInfo info(path);
    if (!info.isFile())
        return launch;
    // access() as exec would judge it: root too needs an x bit.
    if (::access(QFile::encodeName(path).constData(), X_OK) == 0)
        return launch;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return launch;
    // The kernel reads no more of the first line than this.
    const QByteArray head = file.read(256);
    // A compiled program is not text for a shell.
    if (head.startsWith("\x7f" "ELF"))
        return launch;
    const Shebang shebang = readShebang(head);
    // The script as an argument: a name beginning with "-" is no option.
    const QString script = program.startsWith(QLatin1Char('-')) ? QLatin1String("./") + program : program;
    if (shebang.present) {
        launch.program = shebang.interpreter;
        launch.arguments.clear();
        if (!shebang.argument.isEmpty())
            launch.arguments << shebang.argument;
    } else {
        launch.program = QStringLiteral("sh");
        launch.arguments.clear();
    }
    launch.arguments << script << arguments;
    const QString command = (QStringList(launch.program) + launch.arguments).join(QLatin1Char(' '));
    launch.note = shebang.present
                      ? QStringLiteral("“%1”没有可执行权限：用它 #! 行的解释器运行：%2").arg(info.fileName(), command)
                      : QStringLiteral("“%1”没有可执行权限，也没有 #! 行：用 sh 运行：%2").arg(info.fileName(), command);
    return launch;
}

} // namespace ScriptLaunch
