// The main window's commands on documents: new, open, save, save as and
// close, the drops that open files, and the status bar and command line that
// follow the active document. The documents themselves are the
// DocumentManager's.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "cursorstatus.h"
#include "documentmanager.h"
#include "encodingstatus.h"
#include "filenotices.h"
#include "findcontroller.h"
#include "largecommands.h"
#include "largeeditor.h"
#include "gotoline.h"
#include "mdichild.h"
#include "session.h"
#include "symbollist.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

// The window follows what the documents do: the status bar, the title, the
// command line and its own path and last dialog name.
void MainWindow::setUpDocuments()
{
    documentManager = new DocumentManager(ui->mdiArea, this, settings, ui->action_close->shortcut(), this);
    connect(documentManager, &DocumentManager::pathChanged, this, [this](const QString &newPath) { path = newPath; });
    connect(documentManager, &DocumentManager::fileNameChosen, this,
            [this](const QString &chosen) { filename = chosen; });
    connect(documentManager, &DocumentManager::documentCreated, this, &MainWindow::wireDocument);
    connect(documentManager, &DocumentManager::viewCreated, this, &MainWindow::wireDocument);
    connect(documentManager, &DocumentManager::newDocumentShown, this,
            [this] { LS2->setText(CursorStatus::atStart(CursorStatus::Start::NewDocument)); });
    connect(documentManager, &DocumentManager::message, this, [this](const QString &text) { LS1->setText(text); });
    connect(documentManager, &DocumentManager::messageWithNotices, this, &MainWindow::showWithLineEndingNotice);
    connect(documentManager, &DocumentManager::transientMessage, ui->statusBar, &QStatusBar::showMessage);
    connect(documentManager, &DocumentManager::fileStateChanged, this, &MainWindow::showFileState);
    connect(documentManager, &DocumentManager::titleChanged, this, &MainWindow::showDocumentTitle);
    connect(documentManager, &DocumentManager::activationHeldBack, this, &MainWindow::subWindowActivate);
    connect(documentManager, &DocumentManager::cursorChanged, this, &MainWindow::cursorPositionChange);
    // The find marks and the symbol list go with the view in use of a split.
    connect(documentManager, &DocumentManager::activeViewChanged, this, [this] {
        findController->followActiveDocument();
        if (symbolList)
            symbolList->follow(activeDocument());
    });
    connect(documentManager, &DocumentManager::renamed, this, &MainWindow::refillCommand);
}

// A new document's signals to the status bar.
void MainWindow::wireDocument(MdiChild *child)
{
    connect(child, &QPlainTextEdit::cursorPositionChanged, this, &MainWindow::cursorPositionChange);
    // A long file is complete only after the window shows: the character
    // count and the run command's template are taken again.
    connect(child, &MdiChild::loaded, this, [this, child] {
        if (activeDocument() == child) {
            cursorPositionChange();
            updateCommand();
        }
    });
    // What the document is read and will be saved in: every read, reopen
    // and save may change it.
    connect(child, &MdiChild::fileFormatChanged, this, [this, child] {
        if (activeDocument() == child)
            showEncoding(child);
    });
    QMdiSubWindow *window = DocumentManager::windowOf(child);
    connect(child, &MdiChild::missingOnDiskChanged, window, [this, window] { showFileState(window); });
    connect(child, &MdiChild::languageChanged, this, [this, child] {
        if (activeDocument() == child)
            showLanguage();
    });
    connect(child, &MdiChild::indentationChanged, this, [this, child] {
        if (activeDocument() == child)
            showIndentation(child);
    });
}

MdiChild *MainWindow::activeDocument() const
{
    return documentManager->activeDocument();
}

// The active document with its whole text in: what needs all of it (saving,
// searching, running, printing, undo) takes it so. The rest of a
// progressive load goes in at once.
MdiChild *MainWindow::activeDocumentLoaded() const
{
    MdiChild *child = activeDocument();
    if (child)
        child->finishLoading();
    return child;
}

void MainWindow::on_action_new_triggered()
{
    documentManager->newDocument();
}

void MainWindow::on_action_open_triggered()
{
    documentManager->askAndOpen(path);
}

void MainWindow::open(QString fileName)
{
    documentManager->open(fileName);
}

void MainWindow::on_action_close_triggered()
{
    if (QMdiSubWindow *window = ui->mdiArea->currentSubWindow())
        window->close();
}

void MainWindow::on_action_save_triggered()
{
    if (largeCommands->save())
        return;
    if (MdiChild *child = activeDocument())
        documentManager->saveDocument(child);
}

void MainWindow::on_action_saveas_triggered()
{
    if (largeCommands->saveAs())
        return;
    if (MdiChild *child = activeDocument())
        documentManager->saveDocumentAs(child);
}

// `message` in the status bar, and that the file may not be written or
// mixes kinds of line breaks where it does.
void MainWindow::showWithLineEndingNotice(MdiChild *child, const QString &message)
{
    LS1->setText(FileNotices::withNotices(message, child->isFileUnwritable(), child->lineEndingNotice()));
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QStringList formats = event->mimeData()->formats();
    if (!formats.isEmpty())
        qDebug() << formats.first();
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    for (const QUrl &url : event->mimeData()->urls())
        open(url.toLocalFile());
}

// The status bar and the command line follow the active document.

void MainWindow::subWindowActivate(QMdiSubWindow *window)
{
    // The find term's marks go with the active document.
    findController->followActiveDocument();
    if (symbolList)
        symbolList->follow(activeDocument());
    showDocumentTitle();
    if (!window) {
        LS1->clear();
        LS2->clear();
        encodingStatus->clear();
        showLanguage();
        LS4->clear();
        updateCommand();
        return;
    }
    keepTabMaximized(window);
    if (largeCommands->show(window))
        return;
    auto *child = DocumentManager::viewOf(window);
    if (!child)
        return;
    // The window's path has followed it (DocumentManager::pathChanged).
    showWithLineEndingNotice(child, path);
    showEncoding(child);
    showLanguage();
    showIndentation(child);
    showFileState(window);
    updateCommand();
    // The line, column and character count are the new document's.
    cursorPositionChange();
}

void MainWindow::showEncoding(MdiChild *child)
{
    encodingStatus->show(child->encodingLabel(), child->encodingGuesses());
}

// A document whose file was deleted or renamed on disk says so in its tab's
// tool tip and, while it is the active one, in the status bar; one whose
// file may not be written says that in the tool tip.
void MainWindow::showFileState(QMdiSubWindow *window)
{
    auto *child = DocumentManager::viewOf(window);
    if (!child)
        return;
    const bool missing = child->isMissingOnDisk();
    documentManager->showTabTip(window);
    if (activeDocument() != child)
        return;
    const QString shown = FileNotices::missingMessage(child->path);
    if (missing)
        LS1->setText(shown);
    else if (LS1->text() == shown)
        LS1->setText(child->path);
}

// "name[*] - 青岚编辑器" for the active document, with its modified mark;
// the program's name alone without one.
void MainWindow::showDocumentTitle()
{
    const QString program = QStringLiteral("青岚编辑器");
    QWidget *child = activeDocument();
    if (!child)
        child = largeCommands->active();
    if (!child) {
        setWindowModified(false);
        setWindowTitle(program);
        return;
    }
    QString name = child->windowTitle();
    if (!name.contains(QLatin1String("[*]")))
        name += QLatin1String("[*]");
    setWindowTitle(name + QLatin1String(" - ") + program);
    setWindowModified(child->isWindowModified());
}

void MainWindow::cursorPositionChange()
{
    MdiChild *child = activeDocument();
    if (!child)
        return;
    const QTextCursor cursor = child->textCursor();
    // characterCount() counts the document's final paragraph mark as well.
    LS2->setText(CursorStatus::text(cursor.blockNumber() + 1, cursor.positionInBlock(),
                                    child->document()->characterCount() - 1));
}

void MainWindow::on_action_restoreSession_triggered(bool checked)
{
    Session::setRestoreOnStart(settings, checked);
}

void MainWindow::on_action_gotoLine_triggered()
{
    if (largeCommands->goToLine())
        return;
    MdiChild *child = activeDocumentLoaded();
    if (!child)
        return;
    const GoToLine::Position position
        = GoToLine::ask(this, child->textCursor().blockNumber() + 1, child->document()->blockCount());
    if (!position.isValid())
        return;
    GoToLine::moveCursor(child, position);
    child->setFocus();
}
