// Find and replace: the main window's side of the find dialog. The search
// always acts on the active document, so the dialog can stay open while the
// user switches documents.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "dialogfind.h"
#include "editorsettings.h"
#include "findmarks.h"
#include "mdichild.h"
#include "questions.h"
#include "textsearch.h"
#include "ui_dialogfind.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiSubWindow>

#include <memory>

// The option boxes as last ticked, the term's matches marked in the active
// document while the dialog is open, and F3 and Shift+F3 from the dialog too.
void MainWindow::setUpFind()
{
    findMarks = new FindMarks(this);
    dialogFind->setOptions(EditorSettings::findOptions(settings));
    const auto termChanged = [this] {
        const TextSearch::Query query = dialogFind->query();
        dialogFind->showQueryState(query);
        findMarks->setQuery(query);
    };
    connect(dialogFind->ui->lineEdit_find, &QLineEdit::textChanged, this, termChanged);
    for (QCheckBox *box : {dialogFind->ui->checkBox_caseSensitive, dialogFind->ui->checkBox_wholeWords,
                           dialogFind->ui->checkBox_regularExpression}) {
        connect(box, &QCheckBox::toggled, this, [this, termChanged] {
            EditorSettings::setFindOptions(settings, dialogFind->options());
            termChanged();
        });
    }
    termChanged();
    findMarks->followVisibility(dialogFind);
    dialogFind->addAction(ui->action_findNext);
    dialogFind->addAction(ui->action_findPrevious);
}

// Shown, and brought to the front when it was open behind the main window;
// the active document's matches are marked while it is open.
void MainWindow::showFindDialog()
{
    findMarks->setEditor(activeDocument());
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

// F3 and Shift+F3: the dialog's term again, without the dialog; with no
// term yet, the dialog comes up for one.
void MainWindow::on_action_findNext_triggered()
{
    if (dialogFind->ui->lineEdit_find->text().isEmpty())
        on_action_find_triggered();
    else
        find();
}

void MainWindow::on_action_findPrevious_triggered()
{
    if (dialogFind->ui->lineEdit_find->text().isEmpty())
        on_action_find_triggered();
    else
        findPrevious();
}

// Searches from the selection on; when nothing is found, asks whether to go
// on from the start (from the end, searching backward), and says so once
// when the term is not in the document at all. A found match is counted in
// the status bar. A regular expression that does not compile is never
// searched for: the dialog comes up saying what is wrong with it.
void MainWindow::findInActiveDocument(QTextDocument::FindFlags flags)
{
    MdiChild *child = activeDocumentLoaded();
    if (!child)
        return;
    const TextSearch::Query query = dialogFind->query();
    if (!query.isValid()) {
        showFindDialog();
        return;
    }
    const QString sfind = query.term();
    // One copy of a long document's text serves the search and the count.
    auto text = std::make_unique<TextSearch::DocumentText>(child->document());
    QTextCursor match = TextSearch::find(child->document(), child->textCursor(), query, flags, text.get());
    if (match.isNull()) {
        const bool backward = flags & QTextDocument::FindBackward;
        if (!askSearchFromOtherEnd(nullptr, sfind, backward))
            return;
        // The text may have changed while the question was open.
        text = std::make_unique<TextSearch::DocumentText>(child->document());
        QTextCursor restart(child->document());
        restart.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        match = TextSearch::find(child->document(), restart, query, flags, text.get());
        if (match.isNull()) {
            tellNotFound(nullptr, sfind);
            return;
        }
    }
    child->setTextCursor(match);
    findMarks->setEditor(child);
    findMarks->setQuery(query);
    LS1->setText(findMarks->positionText(match, text.get()));
}

void MainWindow::replace()
{
    MdiChild *child = activeDocumentLoaded();
    if (!child)
        return;
    const TextSearch::Query query = dialogFind->query();
    if (!query.isValid()) {
        showFindDialog();
        return;
    }
    QTextCursor cursor = child->textCursor();
    if (TextSearch::replaceSelection(cursor, query, dialogFind->ui->lineEdit_replace->text()))
        find();
}

void MainWindow::replaceAll()
{
    MdiChild *child = activeDocumentLoaded();
    if (!child)
        return;
    const TextSearch::Query query = dialogFind->query();
    if (!query.isValid()) {
        showFindDialog();
        return;
    }
    int replaced = 0;
    child->setTextCursor(
        TextSearch::replaceAll(child->document(), query, dialogFind->ui->lineEdit_replace->text(), &replaced));
    // The count in place of the last find's "第 N 个，共 M 个", which no
    // longer holds.
    if (replaced)
        LS1->setText(QStringLiteral("已替换 %1 个").arg(replaced));
    else if (query.isEmpty())
        LS1->clear();
    else
        LS1->setText(QStringLiteral("没有可替换的“%1”").arg(query.term()));
}
