// The run command's slots and the documents' side of a run; the run itself
// is RunController's.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "cursorstatus.h"
#include "documentmanager.h"
#include "findinfilescontroller.h"
#include "largecommands.h"
#include "markdownpreview.h"
#include "mdichild.h"
#include "runcontroller.h"

#include <QDebug>
#include <QLabel>
#include <QMdiSubWindow>

// Called once by the constructor, after the tool bar's command line exists.
void MainWindow::setUpRun()
{
    RunController::Hooks hooks;
    hooks.activeDocument = [this] { return activeDocument(); };
    hooks.saveAs = [this](MdiChild *child) { return documentManager->saveDocumentAs(child); };
    hooks.save = [this](MdiChild *) { on_action_save_triggered(); };
    hooks.openPreview = [this](const QString &text, const QString &fileName) { openMarkdownPreview(text, fileName); };
    hooks.otherWork = [this] { return findInFilesController && findInFilesController->isSearching(); };
    hooks.showFile = [this](const QString &file) {
        if (QMdiSubWindow *window = documentManager->windowFor(file))
            documentManager->activateDocumentWindow(window);
        else
            open(file);
    };
    runController = new RunController({ui->textBrowser, ui->lineEdit_input, lineEdit_command, LS1, ui->action_stop,
                                       ui->action_window_output},
                                      hooks, settings, this);
    ui->mainToolBar->addAction(ui->action_stop);
}

void MainWindow::on_action_run_triggered()
{
    QString largeFile;
    if (!largeCommands->run(&largeFile))
        runController->run();
    else if (!largeFile.isEmpty())
        runController->runFile(largeFile);
}
void MainWindow::on_action_stop_triggered()
{
    runController->stop();
    findInFilesController->stop();
}
void MainWindow::on_action_runCommands_triggered() { runController->editCommands(this); }
void MainWindow::printOutput() { runController->printOutput(sender()); }
void MainWindow::printError() { runController->printError(sender()); }
void MainWindow::anchorClick(QUrl url)
{
    if (!findInFilesController->openLink(url))
        runController->anchorClick(url);
}
void MainWindow::updateCommand() { runController->updateCommand(); }
void MainWindow::refillCommand(MdiChild *child) { runController->refillCommand(child); }

// The preview is a new, untitled document holding the HTML of the text.
void MainWindow::openMarkdownPreview(const QString &text, const QString &fileName)
{
    const QString converted = MarkdownPreview::convert(text);
    qDebug() << converted;
    MdiChild *child = documentManager->createDocument();
    child->show();
    child->newFile(QStringLiteral("预览 ") + fileName, converted);
    child->setLanguage(QStringLiteral("HTML"));
    LS2->setText(CursorStatus::atStart(CursorStatus::Start::Preview));
}
