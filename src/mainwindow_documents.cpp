// The main window's commands on documents: new, open, save, save as and
// close, the drops that open files, and the status bar and command line that
// follow the active document.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "commandtemplate.h"
#include "encodingstatus.h"
#include "findcontroller.h"
#include "mdichild.h"
#include "questions.h"
#include "recovery.h"
#include "recentfiles.h"
#include "textfile.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QActionGroup>
#include <QSet>
#include <QTabBar>
#include <QTextCodec>
#include <QUrl>

namespace {
const QString missingOnDisk = QStringLiteral("文件已在磁盘上被删除或改名，保存时将重新创建");
const QString alreadySaved = QStringLiteral("文件已保存，没有要保存的修改");
const QString unwritableFile = QStringLiteral("只读文件，不能写入：请用“另存为”保存修改");
}

MdiChild *MainWindow::activeDocument() const
{
    QMdiSubWindow *window = ui->mdiArea->currentSubWindow();
    return window ? qobject_cast<MdiChild *>(window->widget()) : nullptr;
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

// The one place a document window is made (new, open, the Markdown
// preview): the document in a sub-window of the area with the "只读" entry
// in its window menu, and its signals wired to the status bar. Closing the
// window goes through eventFilter(), which asks about changes.
MdiChild *MainWindow::createDocument()
{
    auto *child = new MdiChild(this);
    connect(child, &QPlainTextEdit::cursorPositionChanged, this, &MainWindow::cursorPositionChange);
    // A long file is complete only after the window shows: the character
    // count and the run command's template are taken again.
    connect(child, &MdiChild::loaded, this, [this, child] {
        if (activeDocument() == child) {
            cursorPositionChange();
            updateCommand();
        }
    });
    QMdiSubWindow *window = ui->mdiArea->addSubWindow(child);
    window->installEventFilter(this);
    // Its title and modified mark are the main window's while it is active.
    child->installEventFilter(this);
    auto *action_readonly = new QAction(QStringLiteral("只读"), window->systemMenu());
    action_readonly->setCheckable(true);
    window->systemMenu()->addAction(action_readonly);
    // The document's slot is private to it: reached through the signature.
    connect(action_readonly, SIGNAL(triggered(bool)), child, SLOT(setReadOnlyA(bool)));
    connect(child, &MdiChild::readOnlyChanged, action_readonly, &QAction::setChecked);
    // What the document is read and will be saved in: every read, reopen
    // and save may change it.
    connect(child, &MdiChild::fileFormatChanged, this, [this, child] {
        if (activeDocument() == child)
            showEncoding(child);
    });
    connect(child, &MdiChild::missingOnDiskChanged, window, [this, window] { showFileState(window); });
    connect(child, &MdiChild::languageChanged, this, [this, child] {
        if (activeDocument() == child)
            showLanguage();
    });
    connect(child, &MdiChild::indentationChanged, this, [this, child] {
        if (activeDocument() == child)
            showIndentation(child);
    });
    QMenu *saveEncoding = saveEncodingMenu(window->systemMenu(), [child] { return child; });
    saveEncoding->setObjectName(QStringLiteral("menu_saveEncoding"));
    window->systemMenu()->addMenu(saveEncoding);
    window->systemMenu()->addMenu(lineEndingMenu(window->systemMenu(), [child] { return child; }));
    // Qt gives the window's own "Close" entry the platform's close shortcut,
    // which is the main window's Ctrl+W as well; two owners of one shortcut
    // make Qt take neither. The 关闭 command closes the active document.
    for (QAction *action : window->systemMenu()->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        if (keys.removeAll(ui->action_close->shortcut()))
            action->setShortcuts(keys);
    }
    return child;
}

QMdiSubWindow *MainWindow::windowOf(MdiChild *child)
{
    return qobject_cast<QMdiSubWindow *>(child->parentWidget());
}

void MainWindow::on_action_new_triggered()
{
    MdiChild *child = createDocument();
    // New documents are white on black whatever colours are stored.
    QPalette p = palette();
    p.setColor(QPalette::Text, Qt::white);
    p.setBrush(QPalette::Base, QBrush(Qt::black, Qt::SolidPattern));
    child->setPalette(p);
    child->show();
    child->newFile();
    LS2->setText(QStringLiteral("行,列：1,0"));
    // Unsaved changes are journalled for recovery after a crash.
    recovery->watch(child);
}

void MainWindow::on_action_open_triggered()
{
    filename = QFileDialog::getOpenFileName(this, QStringLiteral("打开文本"),
                                            path.isEmpty() ? QStringLiteral(".") : path);
    if (!filename.isEmpty())
        open(filename);
}

void MainWindow::open(QString fileName)
{
    path = fileName;
    if (path.startsWith(QLatin1String("file://")))
        path = QUrl(path, QUrl::TolerantMode).toLocalFile();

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
        for (QMdiSubWindow *open : ui->mdiArea->subWindowList()) {
            auto *child = qobject_cast<MdiChild *>(open->widget());
            if (child && !child->path.isEmpty() && QFileInfo(child->path).absoluteFilePath() == info.absoluteFilePath()) {
                activateDocumentWindow(open);
                return;
            }
        }
        openNamedNewFile(path);
        if (MdiChild *child = activeDocument()) {
            recovery->watch(child);
            LS1->setText(QStringLiteral("新文件，保存时创建链接所指的文件：") + info.symLinkTarget());
        }
        return;
    }

    const QPointer<QMdiSubWindow> before = ui->mdiArea->activeSubWindow();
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
    window->systemMenu()->insertMenu(saveEntries, encodingMenu(window->systemMenu(), [child] { return child; }));

    // The error box of a failed load activates the new window, and closing it
    // again activates the previous one: the area's signals are held back so
    // that a failed open leaves the status bar and command line as they were.
    bool loaded;
    {
        const QSignalBlocker blocker(ui->mdiArea);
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
        showDocumentTitle();
        return;
    }
    // Unsaved changes are journalled for recovery after a crash.
    recovery->watch(child);
    RecentFiles::add(settings, path);
    // Catch up on the activation held back above; it also fills in the
    // command line (updateCommand) for the active document.
    if (QMdiSubWindow *active = ui->mdiArea->currentSubWindow())
        subWindowActivate(active);
    showWithLineEndingNotice(child, QStringLiteral("打开 ") + path);
    cursorPositionChange();
}

// The window of the document that holds this file, compared by the file
// itself, so that another spelling of its path or a link to it counts.
QMdiSubWindow *MainWindow::windowFor(const QString &fileName) const
{
    const QString wanted = QFileInfo(fileName).canonicalFilePath();
    if (wanted.isEmpty())
        return nullptr;
    for (QMdiSubWindow *window : ui->mdiArea->subWindowList()) {
        auto *child = qobject_cast<MdiChild *>(window->widget());
        if (child && !child->path.isEmpty() && QFileInfo(child->path).canonicalFilePath() == wanted)
            return window;
    }
    return nullptr;
}

// A sub-window added while the area is hidden (the command line at start-up)
// marks itself active without the area taking it as its active one; once the
// main window is activated the area would report no current document at all,
// and save or close would reach nothing. A deactivation clears that mark, so
// that the activation is the area's own.
void MainWindow::activateDocumentWindow(QMdiSubWindow *window)
{
    if (ui->mdiArea->activeSubWindow() == window)
        return;
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(window, &deactivate);
    ui->mdiArea->setActiveSubWindow(window);
}

void MainWindow::on_action_close_triggered()
{
    if (QMdiSubWindow *window = ui->mdiArea->currentSubWindow())
        window->close();
}

void MainWindow::on_action_save_triggered()
{
    if (MdiChild *child = activeDocument())
        saveDocument(child);
}

void MainWindow::on_action_saveas_triggered()
{
    if (MdiChild *child = activeDocument())
        saveDocumentAs(child);
}

// Saves under the document's own path, asking for one if it has none. A
// read-only document is never written over its file (it may hold bytes its
// encoding could not read): the user lifts "只读" first or saves it as
// another file.
bool MainWindow::saveDocument(MdiChild *child)
{
    path = child->path;
    if (path.isEmpty())
        return saveDocumentAs(child);
    if (child->isReadOnly()) {
        LS1->setText(QStringLiteral("“%1”是只读的，没有保存：请用“另存为”，或在标签菜单中取消“只读”后再保存")
                         .arg(QFileInfo(child->path).fileName()));
        return false;
    }
    // Nothing typed, no encoding or line ending chosen, the file still
    // there: the file is the text already, and is left as it is (not even
    // its line breaks made alike).
    if (!child->hasUnsavedChanges() && QFileInfo::exists(child->path)) {
        LS1->setText(alreadySaved);
        return true;
    }
    return writeDocument(child);
}

bool MainWindow::writeDocument(MdiChild *child)
{
    if (!child->save())
        return false;
    // A file named on the command line is created by its first save.
    RecentFiles::add(settings, child->path);
    LS1->setText(QStringLiteral("保存 ") + child->path);
    return true;
}

bool MainWindow::saveDocumentAs(MdiChild *child)
{
    const QString before = child->path;
    path = before;
    filename = QFileDialog::getSaveFileName(this, QStringLiteral("保存文本"),
                                            path.isEmpty() ? QStringLiteral("./未命名.txt") : path);
    if (filename.isEmpty())
        return false;
    path = filename;
    // The name that could not be written is not the document's.
    if (!child->saveAs(filename)) {
        path = before;
        return false;
    }
    RecentFiles::add(settings, child->path);
    LS1->setText(QStringLiteral("保存 ") + child->path);
    // A file it could not write is no longer the document's.
    showFileState(windowOf(child));
    // The run command's line for the new name.
    refillCommand(child);
    return true;
}

// "重新以编码打开": the encodings the editor reads, by script, for the
// document `target` gives when an entry is chosen.
QMenu *MainWindow::encodingMenu(QWidget *parent, std::function<MdiChild *()> target)
{
    auto *menu = new QMenu(QStringLiteral("重新以编码打开"), parent);
    for (const TextFile::EncodingGroup &group : TextFile::offeredEncodings()) {
        QMenu *groupMenu = menu->addMenu(group.title);
        for (const QByteArray &name : group.codecs) {
            groupMenu->addAction(QString::fromLatin1(name), this, [this, target, name] {
                MdiChild *child = target();
                if (!child)
                    return;
                child->reopenWith(name);
                if (activeDocument() == child)
                    showWithLineEndingNotice(child, child->path);
            });
        }
    }
    return menu;
}

namespace {

struct SaveEncoding
{
    QString label;
    QByteArray codec;
    bool byteOrderMark;
};

bool sameCodec(const QByteArray &a, const QByteArray &b)
{
    QTextCodec *codec = QTextCodec::codecForName(a);
    return codec && codec == QTextCodec::codecForName(b);
}

} // namespace

// "保存编码": what the document `target` gives writes from now on. The
// usual ones stand first, every other encoding the editor reads under
// "其他", by script; the document's own is checked.
QMenu *MainWindow::saveEncodingMenu(QWidget *parent, std::function<MdiChild *()> target)
{
    auto *menu = new QMenu(QStringLiteral("保存编码"), parent);
    QList<SaveEncoding> first = {
        {QStringLiteral("UTF-8"), "UTF-8", false},
        {QStringLiteral("UTF-8（带 BOM）"), "UTF-8", true},
        {QStringLiteral("UTF-16LE（带 BOM）"), "UTF-16LE", true},
        {QStringLiteral("UTF-16BE（带 BOM）"), "UTF-16BE", true},
        {QStringLiteral("GB18030"), "GB18030", false},
        {QStringLiteral("Big5"), "Big5", false},
        {QStringLiteral("Shift_JIS"), "Shift_JIS", false},
        {QStringLiteral("EUC-KR"), "EUC-KR", false},
        {QStringLiteral("ISO-8859-1"), "ISO-8859-1", false},
    };
    auto *group = new QActionGroup(menu);
    QList<QPair<QAction *, SaveEncoding>> entries;
    auto add = [this, target, group, &entries](QMenu *into, const SaveEncoding &encoding) {
        QAction *action = into->addAction(encoding.label, this, [this, target, encoding] {
            if (MdiChild *child = target())
                child->setSaveEncoding(encoding.codec, encoding.byteOrderMark);
        });
        action->setCheckable(true);
        group->addAction(action);
        entries.append({action, encoding});
    };
    for (const SaveEncoding &encoding : first)
        add(menu, encoding);
    QMenu *others = menu->addMenu(QStringLiteral("其他"));
    // Looked up once: every document has this menu, and a look-up by name
    // is slow.
    QSet<QTextCodec *> listedCodecs;
    for (const SaveEncoding &encoding : first)
        listedCodecs.insert(QTextCodec::codecForName(encoding.codec));
    listedCodecs.remove(nullptr);
    for (const TextFile::EncodingGroup &encodings : TextFile::offeredEncodings()) {
        QMenu *groupMenu = nullptr;
        for (const QByteArray &name : encodings.codecs) {
            if (listedCodecs.contains(QTextCodec::codecForName(name)))
                continue;
            if (!groupMenu)
                groupMenu = others->addMenu(encodings.title);
            add(groupMenu, {QString::fromLatin1(name), name, false});
        }
    }
    connect(menu, &QMenu::aboutToShow, this, [target, entries] {
        MdiChild *child = target();
        const TextFile::Format format = child ? child->saveFormat() : TextFile::Format();
        for (const auto &entry : entries) {
            entry.first->setEnabled(child);
            entry.first->setChecked(child && sameCodec(entry.second.codec, format.codec)
                                    && entry.second.byteOrderMark == format.byteOrderMark);
        }
    });
    return menu;
}

// "换行符": the line ending the document's saves write.
QMenu *MainWindow::lineEndingMenu(QWidget *parent, std::function<MdiChild *()> target)
{
    auto *menu = new QMenu(QStringLiteral("换行符"), parent);
    auto *group = new QActionGroup(menu);
    const QList<QPair<QString, TextFile::LineEnding>> endings = {
        {QStringLiteral("LF（Unix、Linux）"), TextFile::LineEnding::LF},
        {QStringLiteral("CRLF（Windows）"), TextFile::LineEnding::CRLF},
        {QStringLiteral("CR（旧版 Mac）"), TextFile::LineEnding::CR},
    };
    for (const auto &ending : endings) {
        QAction *action = menu->addAction(ending.first, this, [target, ending] {
            if (MdiChild *child = target())
                child->setLineEnding(ending.second);
        });
        action->setCheckable(true);
        group->addAction(action);
    }
    connect(menu, &QMenu::aboutToShow, this, [target, group, endings] {
        MdiChild *child = target();
        const QList<QAction *> actions = group->actions();
        for (int i = 0; i < actions.size(); ++i) {
            actions.at(i)->setEnabled(child);
            actions.at(i)->setChecked(child && child->saveFormat().lineEnding == endings.at(i).second);
        }
    });
    return menu;
}

// `message` in the status bar, and that the file may not be written or
// mixes kinds of line breaks where it does.
void MainWindow::showWithLineEndingNotice(MdiChild *child, const QString &message)
{
    QStringList notices;
    if (child->isFileUnwritable())
        notices.append(unwritableFile);
    if (!child->lineEndingNotice().isEmpty())
        notices.append(child->lineEndingNotice());
    LS1->setText(notices.isEmpty() ? message
                                   : message + QStringLiteral("  （") + notices.join(QStringLiteral("；"))
                                         + QStringLiteral("）"));
}

// Whether a document may close: unmodified ones may; for a modified one the
// user saves it, discards the changes or keeps it open.
bool MainWindow::confirmClose(MdiChild *child)
{
    if (!child || !child->hasUnsavedChanges())
        return true;
    QString name = child->windowTitle().remove(QLatin1String("[*]"));
    if (name.isEmpty())
        name = QStringLiteral("未命名");
    switch (askSaveChanges(this, name)) {
    case SaveChangesAnswer::Save:
        // A read-only document is kept by saving it as another file.
        return child->isReadOnly() ? saveDocumentAs(child) : saveDocument(child);
    case SaveChangesAnswer::Discard:
        // The changes are thrown away: so is their recovery journal.
        recovery->discard(child);
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

// Closes the documents one by one; stops at the first the user keeps open.
bool MainWindow::closeAllDocuments()
{
    for (QMdiSubWindow *window : ui->mdiArea->subWindowList()) {
        if (!window->close())
            return false;
    }
    return true;
}

// Every way of closing a document window (close command, tab button, the
// window's own button, closing all) arrives here as its close event.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::ModifiedChange || event->type() == QEvent::WindowTitleChange)
        && watched == activeDocument())
        showDocumentTitle();
    // A new name (保存为) changes the files of the session.
    if (event->type() == QEvent::WindowTitleChange && qobject_cast<MdiChild *>(watched))
        sessionChanged();
    if (event->type() == QEvent::Close) {
        if (auto *window = qobject_cast<QMdiSubWindow *>(watched)) {
            if (!confirmClose(qobject_cast<MdiChild *>(window->widget()))) {
                event->ignore();
                return true;
            }
            activateNeighbourOf(window);
            // Closing a tab that is not the active one activates none.
            sessionChanged();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The active window about to close hands over to its neighbour, the one to
// its right or, when it is the last, to its left, as tabs do in browsers and
// editors. Left to itself the document area takes the next in its list, and
// after the last one the first.
void MainWindow::activateNeighbourOf(QMdiSubWindow *window)
{
    if (ui->mdiArea->activeSubWindow() != window)
        return;
    QList<QMdiSubWindow *> shown;
    for (QMdiSubWindow *each : ui->mdiArea->subWindowList()) {
        if (each == window || !each->isHidden())
            shown.append(each);
    }
    const int at = shown.indexOf(window);
    shown.removeAt(at);
    if (!shown.isEmpty())
        activateDocumentWindow(shown.at(qMin(at, shown.size() - 1)));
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
    sessionChanged();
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
    auto *child = qobject_cast<MdiChild *>(window->widget());
    if (!child)
        return;
    path = child->path;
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
    auto *child = qobject_cast<MdiChild *>(window->widget());
    if (!child)
        return;
    const bool missing = child->isMissingOnDisk();
    // The area's tabs stand in the order of its window list.
    if (auto *tabs = ui->mdiArea->findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        const int index = ui->mdiArea->subWindowList().indexOf(window);
        QString tip;
        if (missing)
            tip = missingOnDisk;
        else if (child->isFileUnwritable())
            tip = unwritableFile;
        if (index >= 0 && index < tabs->count())
            tabs->setTabToolTip(index, tip);
    }
    if (activeDocument() != child)
        return;
    const QString shown = missingOnDisk + QStringLiteral("：") + child->path;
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
    MdiChild *child = activeDocument();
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
    LS2->setText(QStringLiteral("行,列: %1,%2  字符数: %3")
                     .arg(cursor.blockNumber() + 1)
                     .arg(cursor.positionInBlock())
                     .arg(child->document()->characterCount() - 1));
}
