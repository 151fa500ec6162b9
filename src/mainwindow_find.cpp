// Find and replace: the main window's commands go to the find controller.
#include "mainwindow.h"

#include "documentmanager.h"
#include "findcontroller.h"
#include "findinfilescontroller.h"
#include "mdichild.h"
#include "runcontroller.h"
#include "ui_mainwindow.h"

#include <QMdiSubWindow>

void MainWindow::on_action_find_triggered() { findController->openForFind(); }
void MainWindow::on_action_replace_triggered() { findController->openForReplace(); }
void MainWindow::find() { findController->find(); }
void MainWindow::findPrevious() { findController->findPrevious(); }
void MainWindow::on_action_findNext_triggered() { findController->findNext(); }
void MainWindow::on_action_findPrevious_triggered() { findController->findPreviousAgain(); }
void MainWindow::replace() { findController->replace(); }
void MainWindow::replaceAll() { findController->replaceAll(); }

void MainWindow::on_action_findInFiles_triggered() { findInFilesController->open(); }

// Called once by the constructor, after the run's pane writer exists.
void MainWindow::setUpFindInFiles()
{
    FindInFilesController::Hooks hooks;
    hooks.activeDocument = [this] { return activeDocument(); };
    hooks.showFile = [this](const QString &file) {
        if (QMdiSubWindow *window = documentManager->windowFor(file))
            documentManager->activateDocumentWindow(window);
        else
            open(file);
    };
    hooks.runBusy = [this] { return runController->isBusy(); };
    findInFilesController = new FindInFilesController(
        {this, ui->textBrowser, runController->output(), ui->action_stop, ui->action_window_output}, hooks, this);
}
