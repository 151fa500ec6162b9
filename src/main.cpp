#include "mainwindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    qSetMessagePattern(QStringLiteral("[ %{file}: %{line} ] %{message}"));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Varn"));
    QCoreApplication::setApplicationName(QStringLiteral("VarnEdit"));

    MainWindow window;
    window.show();
    return app.exec();
}
