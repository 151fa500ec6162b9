#include "findcontroller.h"

#include "dialogfind.h"
#include "editorsettings.h"
#include "findmarks.h"
#include "largeeditor.h"
#include "largefind.h"
#include "mdichild.h"
#include "plaintextlayout.h"
#include "questions.h"
#include "textsearch.h"
#include "ui_dialogfind.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>

#include <memory>

// The option boxes as last ticked, and the term's matches marked in the
// active document while the dialog is open.
FindController::FindController(DialogFind *dialog, QSettings &settings, std::function<MdiChild *()> activeDocument,
                               QObject *parent)
    : QObject(parent)
    , dialogFind(dialog)
    , settings(settings)
    , activeDocument(std::move(activeDocument))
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
            EditorSettings::setFindOptions(this->settings, dialogFind->options());
            termChanged();
        });
    }
    termChanged();
    findMarks->followVisibility(dialogFind);
}

// The active document with its whole text in, as searching needs it.
MdiChild *FindController::loadedDocument() const
{
    MdiChild *child = activeDocument();
    if (child)
        child->finishLoading();
    return child;
}

void FindController::followActiveDocument()
{
    findMarks->setEditor(activeDocument());
}

// Shown, and brought to the front when it was open behind the main window;
// the active document's matches are marked while it is open.
void FindController::showDialog()
{
    findMarks->setEditor(activeDocument());
    dialogFind->show();
    dialogFind->raise();
    dialogFind->activateWindow();
}

void FindController::openForFind()
{
    if (LargeEditor *large = activeLargeEditor()) {
        showDialog();
        dialogFind->ui->lineEdit_find->setFocus();
        dialogFind->ui->lineEdit_find->setText(LargeFind::selectedTerm(large));
        return;
    }
    MdiChild *child = activeDocument();
    if (!child)
        return;
    showDialog();
    dialogFind->ui->lineEdit_find->setFocus();
    dialogFind->ui->lineEdit_find->setText(child->textCursor().selectedText());
}

void FindController::openForReplace()
{
    if (LargeEditor *large = activeLargeEditor()) {
        showDialog();
        if (large->hasSelection())
            dialogFind->ui->lineEdit_find->setText(LargeFind::selectedTerm(large));
        focusForReplace();
        return;
    }
    MdiChild *child = activeDocument();
    if (!child)
        return;
    showDialog();
    if (child->textCursor().hasSelection())
        dialogFind->ui->lineEdit_find->setText(child->textCursor().selectedText());
    focusForReplace();
}

// The replacement is typed next, unless there is no term to find yet.
void FindController::focusForReplace()
{
    QLineEdit *next = dialogFind->ui->lineEdit_find->text().isEmpty() ? dialogFind->ui->lineEdit_find
                                                                        : dialogFind->ui->lineEdit_replace;
    next->setFocus();
    next->selectAll();
}

void FindController::find()
{
    findInActiveDocument(QTextDocument::FindFlags());
}

void FindController::findPrevious()
{
    findInActiveDocument(QTextDocument::FindBackward);
}

void FindController::findNext()
{
    if (dialogFind->ui->lineEdit_find->text().isEmpty())
        openForFind();
    else
        find();
}

void FindController::findPreviousAgain()
{
    if (dialogFind->ui->lineEdit_find->text().isEmpty())
        openForFind();
    else
        findPrevious();
}

// The dialog's query; a regular expression that does not compile is never
// searched for: the dialog comes up saying what is wrong with it.
bool FindController::validQuery(TextSearch::Query *query)
{
    *query = dialogFind->query();
    if (!query->isValid())
        showDialog();
    return query->isValid();
}

// Searches from the selection on; when nothing is found, asks whether to go
// on from the start (from the end, searching backward), and says so once
// when the term is not in the document at all. A found match is counted in
// the status bar.
bool FindController::findInLarge(bool backward)
{
    LargeEditor *large = activeLargeEditor();
    if (!large)
        return false;
    TextSearch::Query query;
    if (validQuery(&query))
        emit message(LargeFind::find(large, query, backward, dialogFind->parentWidget()));
    return true;
}

void FindController::findInActiveDocument(QTextDocument::FindFlags flags)
{
    if (findInLarge(flags & QTextDocument::FindBackward))
        return;
    MdiChild *child = loadedDocument();
    TextSearch::Query query;
    if (!child || !validQuery(&query))
        return;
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
    emit message(findMarks->positionText(match, text.get()));
}

void FindController::replace()
{
    if (LargeEditor *large = activeLargeEditor()) {
        TextSearch::Query query;
        if (validQuery(&query))
            emit message(LargeFind::replace(large, query, dialogFind->ui->lineEdit_replace->text(),
                                            dialogFind->parentWidget()));
        return;
    }
    MdiChild *child = loadedDocument();
    TextSearch::Query query;
    if (!child || !validQuery(&query))
        return;
    QTextCursor cursor = child->textCursor();
    if (TextSearch::replaceSelection(cursor, query, dialogFind->ui->lineEdit_replace->text()))
        find();
}

void FindController::replaceAll()
{
    if (LargeEditor *large = activeLargeEditor()) {
        TextSearch::Query query;
        if (validQuery(&query))
            emit message(LargeFind::replaceAll(large, query, dialogFind->ui->lineEdit_replace->text(),
                                               dialogFind->parentWidget()));
        return;
    }
    MdiChild *child = loadedDocument();
    TextSearch::Query query;
    if (!child || !validQuery(&query))
        return;
    int replaced = 0;
    QTextCursor last;
    // Every replacement is a step to undo of its own; the lines they
    // changed are laid out once, when shown, not after each of them.
    PlainTextLayout::changeTogether(child->document(), [&] {
        last = TextSearch::replaceAll(child->document(), query, dialogFind->ui->lineEdit_replace->text(), &replaced);
    });
    child->setTextCursor(last);
    // The count in place of the last find's "第 N 个，共 M 个", which no
    // longer holds.
    if (replaced)
        emit message(QStringLiteral("已替换 %1 个").arg(replaced));
    else if (query.isEmpty())
        emit message(QString());
    else
        emit message(QStringLiteral("没有可替换的“%1”").arg(query.term()));
}
