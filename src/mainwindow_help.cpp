// The 帮助 menu.
#include "mainwindow.h"

#include "helpwindows.h"

#include <QAction>

void MainWindow::on_action_help_triggered()
{
    // The window's own actions, in the order of the form: whatever gains a
    // shortcut is in the table.
    HelpWindows::showHelp(findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly));
}

void MainWindow::on_action_changelog_triggered()
{
    HelpWindows::showChangelog();
}

void MainWindow::on_action_aboutQt_triggered()
{
    HelpWindows::showAboutQt();
}

void MainWindow::on_action_about_triggered()
{
    HelpWindows::showAbout();
}
