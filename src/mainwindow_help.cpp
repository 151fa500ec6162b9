// The 帮助 menu.
#include "mainwindow.h"

#include "helpwindows.h"

void MainWindow::on_action_help_triggered()
{
    HelpWindows::showHelp();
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
