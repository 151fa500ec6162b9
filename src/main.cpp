#include "mainwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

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

} // namespace

int main(int argc, char **argv)
{
    qSetMessagePattern(QStringLiteral("[ %{file}: %{line} ] %{message}"));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Varn"));
    QCoreApplication::setApplicationName(QStringLiteral("VarnEdit"));
    chooseIconTheme();

    MainWindow window;
    window.show();
    return app.exec();
}
