// The open documents: made, opened (a file at most once), saved and closed
// with the question about their unsaved changes.
#include "documentmanager.h"

#include "encodingmenus.h"
#include "filenotices.h"
#include "largeeditor.h"
#include "mdichild.h"
#include "questions.h"
#include "recentfiles.h"
#include "recovery.h"
#include "splitview.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTabBar>
#include <QUrl>

namespace {
const QString alreadySaved = QStringLiteral("文件已保存，没有要保存的修改");
}

DocumentManager::DocumentManager(QMdiArea *area, QWidget *window, QSettings &settings,
                                 const QKeySequence &closeShortcut, QObject *parent)
    : QObject(parent)
    , area(area)
    , host(window)
    , settings(settings)
    , closeShortcut(closeShortcut)
    // Made after the document area, so that it outlives every document.
    , journals(new Recovery(this))
{
    connect(area, &QMdiArea::subWindowActivated, this, &DocumentManager::followActivation);
    // The session is stored whenever the open files or the active one
    // change, so that a crash or a kill finds it; a burst of changes (a
    // session coming back, closing many tabs) is stored once, and at most
    // once a second (see sessionChanged).
    sessionStore.setSingleShot(true);
    connect(&sessionStore, &QTimer::timeout, this, &DocumentManager::sessionTimeout);
}

QList<MdiChild *> DocumentManager::documents() const
{
    QList<MdiChild *> list;
    for (QMdiSubWindow *window : area->subWindowList()) {
        if (MdiChild *child = SplitView::firstView(window))
            list.append(child);
    }
    return list;
}

MdiChild *DocumentManager::activeDocument() const
{
    QMdiSubWindow *window = area->currentSubWindow();
    return viewOf(window);
}

void DocumentManager::followActivation(QMdiSubWindow *window)
{
    sessionChanged();
    if (MdiChild *child = viewOf(window))
        emit pathChanged(child->path);
    else if (auto *large = window ? qobject_cast<LargeEditor *>(window->widget()) : nullptr)
        emit pathChanged(large->path());
}

// The one place a document window is made (new, open, the Markdown
// preview): the document in a sub-window of the area with the "只读" entry
// in its window menu. Closing the window goes through eventFilter(), which
// asks about changes. The holder wires its signals when told
// (documentCreated).
MdiChild *DocumentManager::createDocument()
{
    auto *child = new MdiChild(host);
    QMdiSubWindow *window = area->addSubWindow(child);
    // The document is the sub-window's, not its first view's: a second view
    // may show it (see SplitView), and it goes when the tab closes.
    child->documentModel()->setParent(window);
    window->installEventFilter(this);
    // Its title and modified mark are the main window's while it is active.
    child->installEventFilter(this);
    auto *action_readonly = new QAction(QStringLiteral("只读"), window->systemMenu());
    action_readonly->setCheckable(true);
    window->systemMenu()->addAction(action_readonly);
    // The document's slot is private to it: reached through the signature.
    connect(action_readonly, SIGNAL(triggered(bool)), child, SLOT(setReadOnlyA(bool)));
    connect(child, &MdiChild::readOnlyChanged, action_readonly, &QAction::setChecked);
    QMenu *saveEncoding = EncodingMenus::saveEncodingMenu(window->systemMenu(), [child] { return child; });
    saveEncoding->setObjectName(QStringLiteral("menu_saveEncoding"));
    window->systemMenu()->addMenu(saveEncoding);
    window->systemMenu()->addMenu(EncodingMenus::lineEndingMenu(window->systemMenu(), [child] { return child; }));
    // Qt gives the window's own "Close" entry the platform's close shortcut,
    // which is the main window's Ctrl+W as well; two owners of one shortcut
    // make Qt take neither. The 关闭 command closes the active document.
    for (QAction *action : window->systemMenu()->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        if (keys.removeAll(closeShortcut))
            action->setShortcuts(keys);
    }
    emit documentCreated(child);
    return child;
}

QMdiSubWindow *DocumentManager::windowOf(MdiChild *child)
{
    return SplitView::windowOf(child);
}

MdiChild *DocumentManager::viewOf(const QMdiSubWindow *window)
{
    return SplitView::activeView(window);
}

QList<MdiChild *> DocumentManager::views() const
{
    QList<MdiChild *> list;
    for (QMdiSubWindow *window : area->subWindowList())
        list += SplitView::views(window);
    return list;
}

// The active document shown twice, or the split turned; its new view is
// wired as every document window is (viewCreated).
void DocumentManager::splitActive(Qt::Orientation orientation)
{
    QMdiSubWindow *window = area->currentSubWindow();
    if (!window)
        return;
    MdiChild *view = SplitView::split(window, orientation);
    if (!view)
        return;
    view->installEventFilter(this);
    connect(SplitView::of(window), &SplitView::activeViewChanged, this, [this] {
        emit titleChanged();
        emit cursorChanged();
        emit activeViewChanged();
    });
    emit viewCreated(view);
}

void DocumentManager::unsplitActive()
{
    if (QMdiSubWindow *window = area->currentSubWindow()) {
        SplitView::unsplit(window);
        emit cursorChanged();
        emit activeViewChanged();
    }
}

void DocumentManager::switchActiveView()
{
    if (SplitView *split = SplitView::of(area->currentSubWindow()))
        split->switchView();
}

MdiChild *DocumentManager::newDocument()
{
    MdiChild *child = createDocument();
    // New documents are white on black whatever colours are stored.
    QPalette p = host->palette();
    p.setColor(QPalette::Text, Qt::white);
    p.setBrush(QPalette::Base, QBrush(Qt::black, Qt::SolidPattern));
    child->setPalette(p);
    child->show();
    child->newFile();
    emit newDocumentShown();
    // Unsaved changes are journalled for recovery after a crash.
    journals->watch(child);
    return child;
}

void DocumentManager::askAndOpen(const QString &startPath)
{
    const QString filename = QFileDialog::getOpenFileName(host, QStringLiteral("打开文本"),
                                                          startPath.isEmpty() ? QStringLiteral(".") : startPath);
    emit fileNameChosen(filename);
    if (!filename.isEmpty())
        open(filename);
}

void DocumentManager::open(QString fileName)
{
    QString path = fileName;
    if (path.startsWith(QLatin1String("file://")))
        path = QUrl(path, QUrl::TolerantMode).toLocalFile();
    emit pathChanged(path);

    // A file that is open already is not opened a second time: two windows
    // on one file would overwrite each other's saves.
    if (QMdiSubWindow *open = windowFor(path)) {
        activateDocumentWindow(open);
        return;
    }

    // A link to a file not there yet, in a folder that is: a new document
    // under the link's name, whose first save creates the file it points to.
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists() && QFileInfo(QFileInfo(info.symLinkTarget()).absolutePath()).isDir()) {
        for (QMdiSubWindow *open : area->subWindowList()) {
            auto *child = viewOf(open);
            if (child && !child->path.isEmpty() && QFileInfo(child->path).absoluteFilePath() == info.absoluteFilePath()) {
                activateDocumentWindow(open);
                return;
            }
        }
        openNamedNewFile(path);
        if (MdiChild *child = activeDocument()) {
            journals->watch(child);
            emit message(QStringLiteral("新文件，保存时创建链接所指的文件：") + info.symLinkTarget());
        }
        return;
    }

    // A file too big for the text classes, or with a huge line, opens in
    // the large-file view without a question.
    if (opensLarge(path)) {
        openLarge(path);
        return;
    }

    const QPointer<QMdiSubWindow> before = area->activeSubWindow();
    MdiChild *child = createDocument();
    QMdiSubWindow *window = windowOf(child);
    auto *action_openpath = new QAction(QIcon::fromTheme(QStringLiteral("folder")),
                                        QStringLiteral("打开文件所在路径"), window->systemMenu());
    // The entries of a file stand before those of every document.
    QAction *saveEntries = window->systemMenu()
                               ->findChild<QMenu *>(QStringLiteral("menu_saveEncoding"), Qt::FindDirectChildrenOnly)
                               ->menuAction();
    window->systemMenu()->insertAction(saveEntries, action_openpath);
    // A URL made from the local path, so that "#", "?" or "%" in folder
    // names stay part of the path.
    connect(action_openpath, &QAction::triggered, child, [child] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(child->path).absolutePath()));
    });
    window->systemMenu()->insertMenu(saveEntries,
                                     EncodingMenus::reopenMenu(window->systemMenu(), [child] { return child; },
                                                               [this](MdiChild *reopened) {
                                                                   if (activeDocument() == reopened)
                                                                       emit messageWithNotices(reopened,
                                                                                               reopened->path);
                                                               }));

    // The error box of a failed load activates the new window, and closing it
    // again activates the previous one: the area's signals are held back so
    // that a failed open leaves the status bar and command line as they were.
    bool loaded;
    {
        const QSignalBlocker blocker(area);
        loaded = child->loadFile(path);
        // No empty window may stay behind holding the path of the file: saving
        // it would write its empty text over that file. The document that was
        // active stays so.
        if (!loaded) {
            if (before)
                activateDocumentWindow(before);
            window->close();
        } else {
            activateDocumentWindow(window);
        }
    }
    if (!loaded) {
        // The window took the failed document's name into its title while
        // that was the active one.
        emit titleChanged();
        return;
    }
    // Unsaved changes are journalled for recovery after a crash.
    journals->watch(child);
    RecentFiles::add(settings, path);
    // Catch up on the activation held back above; it also fills in the
    // command line for the active document.
    if (QMdiSubWindow *active = area->currentSubWindow()) {
        followActivation(active);
        emit activationHeldBack(active);
    }
    emit messageWithNotices(child, QStringLiteral("打开 ") + path);
    emit cursorChanged();
}

// The window of the document that holds this file, compared by the file
// itself, so that another spelling of its path or a link to it counts.
QMdiSubWindow *DocumentManager::windowFor(const QString &fileName) const
{
    const QString wanted = QFileInfo(fileName).canonicalFilePath();
    if (wanted.isEmpty())
        return nullptr;
    for (QMdiSubWindow *window : area->subWindowList()) {
        auto *child = viewOf(window);
        if (child && !child->path.isEmpty() && QFileInfo(child->path).canonicalFilePath() == wanted)
            return window;
        auto *large = qobject_cast<LargeEditor *>(window->widget());
        if (large && QFileInfo(large->path()).canonicalFilePath() == wanted)
            return window;
    }
    return nullptr;
}

// A sub-window added while the area is hidden (the command line at start-up)
// marks itself active without the area taking it as its active one; once the
// main window is activated the area would report no current document at all,
// and save or close would reach nothing. A deactivation clears that mark, so
// that the activation is the area's own.
void DocumentManager::activateDocumentWindow(QMdiSubWindow *window)
{
    if (area->activeSubWindow() == window)
        return;
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(window, &deactivate);
    area->setActiveSubWindow(window);
}

void DocumentManager::openNamedNewFile(const QString &fileName)
{
    MdiChild *child = createDocument();
    child->newFileAt(QFileInfo(fileName).absoluteFilePath());
    child->showMaximized();
    activateDocumentWindow(windowOf(child));
    emit pathChanged(child->path);
    emit message(QStringLiteral("新文件，保存时创建：") + child->path);
    emit cursorChanged();
}

// Saves under the document's own path, asking for one if it has none. A
// read-only document is never written over its file (it may hold bytes its
// encoding could not read): the user lifts "只读" first or saves it as
// another file.
bool DocumentManager::saveDocument(MdiChild *child)
{
    emit pathChanged(child->path);
    if (child->path.isEmpty())
        return saveDocumentAs(child);
    if (child->isReadOnly()) {
        emit message(QStringLiteral("“%1”是只读的，没有保存：请用“另存为”，或在标签菜单中取消“只读”后再保存")
                         .arg(QFileInfo(child->path).fileName()));
        return false;
    }
    // Nothing typed, no encoding or line ending chosen, the file still
    // there: the file is the text already, and is left as it is (not even
    // its line breaks made alike).
    if (!child->hasUnsavedChanges() && QFileInfo::exists(child->path)) {
        emit message(alreadySaved);
        return true;
    }
    return writeDocument(child);
}

bool DocumentManager::writeDocument(MdiChild *child)
{
    if (!child->save())
        return false;
    // A file named on the command line is created by its first save.
    RecentFiles::add(settings, child->path);
    emit message(QStringLiteral("保存 ") + child->path);
    return true;
}

bool DocumentManager::saveDocumentAs(MdiChild *child)
{
    const QString before = child->path;
    emit pathChanged(before);
    const QString filename = QFileDialog::getSaveFileName(host, QStringLiteral("保存文本"),
                                                          before.isEmpty() ? QStringLiteral("./未命名.txt") : before);
    emit fileNameChosen(filename);
    if (filename.isEmpty())
        return false;
    emit pathChanged(filename);
    // The name that could not be written is not the document's.
    if (!child->saveAs(filename)) {
        emit pathChanged(before);
        return false;
    }
    RecentFiles::add(settings, child->path);
    emit message(QStringLiteral("保存 ") + child->path);
    // A file it could not write is no longer the document's.
    emit fileStateChanged(windowOf(child));
    // The run command's line for the new name.
    emit renamed(child);
    return true;
}

// Whether a document may close: unmodified ones may; for a modified one the
// user saves it, discards the changes or keeps it open.
bool DocumentManager::confirmClose(MdiChild *child)
{
    if (!child || !child->hasUnsavedChanges())
        return true;
    QString name = child->windowTitle().remove(QLatin1String("[*]"));
    if (name.isEmpty())
        name = QStringLiteral("未命名");
    switch (askSaveChanges(host, name)) {
    case SaveChangesAnswer::Save:
        // A read-only document is kept by saving it as another file.
        return child->isReadOnly() ? saveDocumentAs(child) : saveDocument(child);
    case SaveChangesAnswer::Discard:
        // The changes are thrown away: so is their recovery journal.
        // A document's journal is kept by its own view.
        if (MdiChild *own = SplitView::firstView(windowOf(child)))
            child = own;
        journals->discard(child);
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

// Closes the documents one by one; stops at the first the user keeps open.
bool DocumentManager::closeAllDocuments()
{
    for (QMdiSubWindow *window : area->subWindowList()) {
        if (!window->close())
            return false;
    }
    return true;
}

// Every way of closing a document window (close command, tab button, the
// window's own button, closing all) arrives here as its close event.
bool DocumentManager::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::ModifiedChange || event->type() == QEvent::WindowTitleChange)
        && ((qobject_cast<MdiChild *>(watched) && area->currentSubWindow()
             && windowOf(static_cast<MdiChild *>(watched)) == area->currentSubWindow())
            || (watched && watched == activeLargeEditor())))
        emit titleChanged();
    // A new name (保存为) changes the files of the session.
    if (event->type() == QEvent::WindowTitleChange && qobject_cast<MdiChild *>(watched))
        sessionChanged();
    if (event->type() == QEvent::Close) {
        if (auto *window = qobject_cast<QMdiSubWindow *>(watched)) {
            auto *large = qobject_cast<LargeEditor *>(window->widget());
            if (large ? !confirmCloseLarge(large) : !confirmClose(viewOf(window))) {
                event->ignore();
                return true;
            }
            activateNeighbourOf(window);
            // Closing a tab that is not the active one activates none.
            sessionChanged();
        }
    }
    return QObject::eventFilter(watched, event);
}

// The active window about to close hands over to its neighbour, the one to
// its right or, when it is the last, to its left, as tabs do in browsers and
// editors. Left to itself the document area takes the next in its list, and
// after the last one the first.
void DocumentManager::activateNeighbourOf(QMdiSubWindow *window)
{
    if (area->activeSubWindow() != window)
        return;
    QList<QMdiSubWindow *> shown;
    for (QMdiSubWindow *each : area->subWindowList()) {
        if (each == window || !each->isHidden())
            shown.append(each);
    }
    const int at = shown.indexOf(window);
    shown.removeAt(at);
    if (!shown.isEmpty())
        activateDocumentWindow(shown.at(qMin(at, shown.size() - 1)));
}

// A document whose file was deleted or renamed on disk says so in its tab's
// tool tip, as does one whose file may not be written.
void DocumentManager::showTabTip(QMdiSubWindow *window)
{
    auto *child = viewOf(window);
    if (!child)
        return;
    // The area's tabs stand in the order of its window list.
    if (auto *tabs = area->findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        const int index = area->subWindowList().indexOf(window);
        if (index >= 0 && index < tabs->count())
            tabs->setTabToolTip(index, FileNotices::tabTip(child->isMissingOnDisk(), child->isFileUnwritable()));
    }
}

void DocumentManager::detach()
{
    disconnect(area, nullptr, this, nullptr);
    for (QMdiSubWindow *window : area->subWindowList()) {
        window->removeEventFilter(this);
        for (MdiChild *child : SplitView::views(window))
            child->removeEventFilter(this);
    }
}
