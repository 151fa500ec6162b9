// Find and replace: the main window's side of the find dialog. The search
// always acts on the active document, so the dialog can stay open while the
// user switches documents.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "dialogfind.h"
#include "mdichild.h"
#include "questions.h"
#include "textsearch.h"
#include "ui_dialogfind.h"

// Shown, and brought to the front when it was open behind the main window.
void MainWindow::showFindDialog()
{
    dialogFind->show();
    dialogFind->raise();
    dialogFind->activateWindow();
}

void MainWindow::on_action_find_triggered()
{
    MdiChild *child = activeDocument();
    if (!child)
        return;
    showFindDialog();
    dialogFind->ui->lineEdit_find->setFocus();
    dialogFind->ui->lineEdit_find->setText(child->textCursor().selectedText());
}

// The same dialog, ready to replace: a selection becomes the find text, and
// the replacement is typed next.
void MainWindow::on_action_replace_triggered()
{
    MdiChild *child = activeDocument();
    if (!child)
        return;
    showFindDialog();
    if (child->textCursor().hasSelection())
        dialogFind->ui->lineEdit_find->setText(child->textCursor().selectedText());
    dialogFind->ui->lineEdit_replace->setFocus();
    dialogFind->ui->lineEdit_replace->selectAll();
}

void MainWindow::find()
{
    findInActiveDocument(QTextDocument::FindFlags());
}

void MainWindow::findPrevious()
{
    findInActiveDocument(QTextDocument::FindBackward);
}

// Searches from the selection on; when nothing is found, asks whether to go
// on from the start (from the end, searching backward), and says so once
// when the term is not in the document at all.
void MainWindow::findInActiveDocument(QTextDocument::FindFlags flags)
{
    MdiChild *child = activeDocumentLoaded();
    if (!child)
        return;
    const QString sfind = dialogFind->ui->lineEdit_find->text();
    QTextCursor match = TextSearch::find(child->document(), child->textCursor(), sfind, flags);
    if (match.isNull()) {
        const bool backward = flags & QTextDocument::FindBackward;
        if (!askSearchFromOtherEnd(nullptr, sfind, backward))
            return;
        QTextCursor restart(child->document());
        restart.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        match = TextSearch::find(child->document(), restart, sfind, flags);
        if (match.isNull()) {
            tellNotFound(nullptr, sfind);
            return;
        }
    }
    child->setTextCursor(match);
}

void MainWindow::replace()
{
    MdiChild *child = activeDocumentLoaded();
    if (!child)
        return;
    QTextCursor cursor = child->textCursor();
    if (TextSearch::replaceSelection(cursor, dialogFind->ui->lineEdit_find->text(),
                                     dialogFind->ui->lineEdit_replace->text()))
        find();
}

void MainWindow::replaceAll()
{
    MdiChild *child = activeDocumentLoaded();
    if (!child)
        return;
    child->setTextCursor(TextSearch::replaceAll(child->document(), dialogFind->ui->lineEdit_find->text(),
                                                dialogFind->ui->lineEdit_replace->text()));
}
