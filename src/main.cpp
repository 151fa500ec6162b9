#include "mainwindow.h"
#include "translations.h"
#include "varneditversion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QStringList>

#include <cstdlib>

namespace {

// Without a desktop that names an icon theme, Qt looks only in hicolor,
// which has none of the tool-bar icons; an installed Adwaita stands in.
void chooseIconTheme()
{
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    for (const QString &dir : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(dir + QLatin1String("/Adwaita/index.theme"))) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
    }
}

void setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Varn"));
    QCoreApplication::setApplicationName(QStringLiteral("VarnEdit"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VARNEDIT_VERSION));
}

// --help and --version answer on standard output and end the program before
// any window or display is needed. Every other argument, even one that looks
// like an unknown option, is left to the main window, which opens it as a
// file; so "-x.txt" and "--" keep naming files, and "./-h" opens a file
// called -h.
void answerHelpOrVersion(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // "-hello.txt" is one (unknown) word, not -h -e -l -l -o.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("青岚编辑器：文本和源代码编辑器。"));
    parser.addPositionalArgument(QStringLiteral("文件"), QStringLiteral("要打开的文件，或 file:// 网址"),
                                 QStringLiteral("[文件…]"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("显示本帮助并退出"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("显示版本并退出"));
    parser.addOption(help);
    parser.addOption(version);
    parser.parse(args); // unknown options are files, not errors
    if (!parser.isSet(help) && !parser.isSet(version))
        return;
    QCoreApplication app(argc, argv);
    setIdentity();
    if (parser.isSet(help))
        parser.showHelp(0);
    parser.showVersion();
}

// Nothing here draws with OpenGL, and loading the GL integration at start
// (Mesa and its compiler) costs tens of milliseconds before the first paint
// and tens of megabytes of memory. A choice of the user's stays.
void skipOpenGL()
{
    setenv("QT_XCB_GL_INTEGRATION", "none", 0);
}

} // namespace

int main(int argc, char **argv)
{
    qSetMessagePattern(QStringLiteral("[ %{file}: %{line} ] %{message}"));
    answerHelpOrVersion(argc, argv);
    skipOpenGL();
    QApplication app(argc, argv);
    setIdentity();
    Translations::installQtTranslations(&app);
    chooseIconTheme();

    MainWindow window;
    window.show();
    return app.exec();
}
