#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "codeassist.h"
#include "documentmanager.h"
#include "editorsettings.h"
#include "mdichild.h"

#include <QLabel>
#include <QFileInfo>

// The language services: every document's view gets its diagnostics,
// completion and tool tips; the count goes to the status bar and the
// notes of missing servers to the message label.
void MainWindow::setUpCodeAssist()
{
    const bool on = EditorSettings::languageServices(settings);
    ui->action_languageServices->setChecked(on);
    codeAssist = new CodeAssist(
        ui->mdiArea,
        [this](const QString &file) -> MdiChild * {
            documentManager->open(file);
            MdiChild *child = activeDocument();
            return child && QFileInfo(child->path).canonicalFilePath() == QFileInfo(file).canonicalFilePath()
                       ? child
                       : nullptr;
        },
        on, LspServerTable::standard(), this);
    ui->statusBar->addWidget(codeAssist->countLabel());
    connect(codeAssist, &CodeAssist::message, LS1, &QLabel::setText);
    connect(documentManager, &DocumentManager::documentCreated, codeAssist, &CodeAssist::attach);
    connect(documentManager, &DocumentManager::viewCreated, codeAssist, &CodeAssist::attach);
}

void MainWindow::on_action_languageServices_triggered(bool checked)
{
    EditorSettings::setLanguageServices(settings, checked);
    codeAssist->setEnabled(checked);
}

void MainWindow::on_action_nextDiagnostic_triggered()
{
    codeAssist->nextDiagnostic();
}

void MainWindow::on_action_previousDiagnostic_triggered()
{
    codeAssist->previousDiagnostic();
}

void MainWindow::on_action_complete_triggered()
{
    codeAssist->complete();
}

void MainWindow::on_action_gotoDefinition_triggered()
{
    codeAssist->goToDefinition();
}

void MainWindow::on_action_goBack_triggered()
{
    codeAssist->goBack();
}
