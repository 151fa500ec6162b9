// Find and replace: the main window's commands go to the find controller.
#include "mainwindow.h"

#include "findcontroller.h"

void MainWindow::on_action_find_triggered() { findController->openForFind(); }
void MainWindow::on_action_replace_triggered() { findController->openForReplace(); }
void MainWindow::find() { findController->find(); }
void MainWindow::findPrevious() { findController->findPrevious(); }
void MainWindow::on_action_findNext_triggered() { findController->findNext(); }
void MainWindow::on_action_findPrevious_triggered() { findController->findPreviousAgain(); }
void MainWindow::replace() { findController->replace(); }
void MainWindow::replaceAll() { findController->replaceAll(); }
