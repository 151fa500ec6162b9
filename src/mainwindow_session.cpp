// The main window's side of starting and quitting: the files of the command
// line (with the line each opens at), the session the last quit left, the
// "最近打开" menu and "转到行…".
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "gotoline.h"
#include "mdichild.h"
#include "questions.h"
#include "recentfiles.h"
#include "session.h"

#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QUrl>

namespace {

const int sessionStoreMs = 1000;

// A command-line argument as a local path: "file://" forms decoded.
QString localName(const QString &arg)
{
    return arg.startsWith(QLatin1String("file://")) ? QUrl(arg, QUrl::TolerantMode).toLocalFile() : arg;
}

} // namespace

// The arguments after the program path: each a file, opened in order, with
// its cursor where the argument says. Without any, the last session comes
// back when the user wants it.
void MainWindow::openStartFiles(const QStringList &args)
{
    const QList<GoToLine::FileRequest> requests
        = GoToLine::fromArguments(args, [](const QString &arg) { return QFileInfo::exists(localName(arg)); });
    for (const GoToLine::FileRequest &request : requests) {
        const QString fileName = localName(request.path);
        const QFileInfo info(fileName);
        // A name that is not there yet in a folder that is: a new document,
        // created on the first save. Anything else goes to open(), which
        // says why it cannot be read.
        if (!fileName.isEmpty() && !info.exists() && !info.isSymLink() && QFileInfo(info.absolutePath()).isDir())
            openNamedNewFile(fileName);
        else
            open(request.path);
        if (!request.position.isValid())
            continue;
        // A long file is not loaded for it: the cursor goes there once
        // that line is in.
        if (QMdiSubWindow *window = windowFor(fileName))
            qobject_cast<MdiChild *>(window->widget())->goTo(request.position);
    }
    if (args.isEmpty() && Session::restoreOnStart(settings))
        restoreSession();
}

void MainWindow::openNamedNewFile(const QString &fileName)
{
    MdiChild *child = createDocument();
    child->newFileAt(QFileInfo(fileName).absoluteFilePath());
    child->showMaximized();
    activateDocumentWindow(windowOf(child));
    path = child->path;
    LS1->setText(QStringLiteral("新文件，保存时创建：") + child->path);
    cursorPositionChange();
}

void MainWindow::restoreSession()
{
    const Session::State state = Session::read(settings);
    QStringList vanished;
    QMdiSubWindow *active = nullptr;
    for (int i = 0; i < state.files.size(); ++i) {
        const Session::Entry &entry = state.files.at(i);
        if (!QFileInfo(entry.path).isFile()) {
            vanished.append(entry.path);
            continue;
        }
        open(entry.path);
        QMdiSubWindow *window = windowFor(entry.path);
        if (!window)
            continue;
        // Only the document shown is loaded; each of the others when the
        // user turns to it, its cursor going where it was then.
        qobject_cast<MdiChild *>(window->widget())->goTo({entry.line, entry.column});
        if (i == state.active)
            active = window;
    }
    if (active)
        activateDocumentWindow(active);
    if (!vanished.isEmpty())
        ui->statusBar->showMessage(Session::vanishedMessage(vanished), 15000);
}

// The documents that have a file, in the order of their tabs, each with its
// cursor; called before they are closed on quitting.
void MainWindow::storeSession()
{
    Session::State state;
    MdiChild *current = activeDocument();
    for (QMdiSubWindow *window : ui->mdiArea->subWindowList()) {
        auto *child = qobject_cast<MdiChild *>(window->widget());
        if (!child || child->path.isEmpty() || !QFileInfo(child->path).isFile())
            continue;
        // A document never shown since the start keeps the place it came with.
        const GoToLine::Position place = child->cursorPlace();
        if (child == current)
            state.active = state.files.size();
        state.files.append({QFileInfo(child->path).absoluteFilePath(), place.line, place.column});
    }
    Session::write(settings, state);
    // On disk at once: a kill a moment later must find it there.
    settings.sync();
}

// The session is stored whenever the open files or the active one change,
// so that a crash or a kill finds it; a burst of changes (a session coming
// back, closing many tabs) is stored once, and at most once a second.
void MainWindow::setUpSessionStore()
{
    sessionStore.setSingleShot(true);
    sessionStore.setInterval(sessionStoreMs);
    connect(&sessionStore, &QTimer::timeout, this, &MainWindow::storeSession);
}

void MainWindow::sessionChanged()
{
    if (!sessionFrozen && !sessionStore.isActive())
        sessionStore.start();
}

void MainWindow::on_action_restoreSession_triggered(bool checked)
{
    Session::setRestoreOnStart(settings, checked);
}

void MainWindow::on_action_gotoLine_triggered()
{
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
