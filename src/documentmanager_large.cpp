// The large documents among the open ones: a file over the large-file size
// or with a huge line opens in a LargeEditor in the same document area,
// with the same save, save as and close questions as the others.
#include "documentmanager.h"

#include "largedocument.h"
#include "largeeditor.h"
#include "largerecovery.h"
#include "largetask.h"
#include "recovery.h"
#include "questions.h"
#include "recentfiles.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

LargeEditor *DocumentManager::activeLargeEditor() const
{
    QMdiSubWindow *window = area->currentSubWindow();
    return window ? qobject_cast<LargeEditor *>(window->widget()) : nullptr;
}

QList<LargeEditor *> DocumentManager::largeEditors() const
{
    QList<LargeEditor *> list;
    for (QMdiSubWindow *window : area->subWindowList()) {
        if (auto *editor = qobject_cast<LargeEditor *>(window->widget()))
            list.append(editor);
    }
    return list;
}

bool DocumentManager::opensLarge(const QString &path)
{
    return QFileInfo(path).isFile() && LargeDocument::largeModeReason(path) != LargeDocument::Reason::None;
}

bool DocumentManager::openLarge(const QString &path, const QByteArray &journal, QString *recoveryError)
{
    const LargeDocument::Reason reason = LargeDocument::largeModeReason(path);
    auto *editor = new LargeEditor(host);
    QString error;
    const bool opened = journal.isEmpty() ? editor->openFile(path, &error)
                                          : editor->recover(LargeJournal::read(journal), &error);
    if (!opened) {
        delete editor;
        if (recoveryError)
            *recoveryError = error;
        else
            warnFileError(host, path, error);
        emit titleChanged();
        return false;
    }
    // Its unsaved changes are journalled for recovery after a crash.
    auto *journalFile = new LargeRecovery(editor, journals);
    if (!journal.isEmpty())
        journalFile->continueFrom(journal);
    QMdiSubWindow *window = area->addSubWindow(editor);
    window->installEventFilter(this);
    editor->installEventFilter(this);
    // The close command's shortcut is the main window's alone (see
    // createDocument).
    for (QAction *action : window->systemMenu()->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        if (keys.removeAll(closeShortcut))
            action->setShortcuts(keys);
    }
    QPointer<LargeEditor> shown(editor);
    connect(editor->document(), &LargeDocument::fileChangedOnDisk, this, [this, shown] {
        if (shown)
            largeFileChanged(shown);
    });
    editor->setProperty("largeReason", LargeDocument::reasonText(reason));
    emit largeEditorCreated(editor);
    editor->show();
    activateDocumentWindow(window);
    editor->setFocus();
    RecentFiles::add(settings, path);
    followActivation(window);
    emit activationHeldBack(window);
    emit message(LargeDocument::reasonText(reason) + QStringLiteral("  ") + path);
    return true;
}

// Another program truncated, rewrote or deleted the file: what is shown may
// no longer be there. Without changes the file is read again; with them the
// user chooses.
void DocumentManager::largeFileChanged(LargeEditor *editor)
{
    const QString path = editor->path();
    const QString changed = QStringLiteral("“%1”已在磁盘上被其他程序修改").arg(path);
    emit message(changed);
    if (editor->document()->isBusy() || !QFileInfo(path).isFile())
        return;
    if (editor->document()->isModified() && !askReloadChanged(host, path))
        return;
    const qint64 at = editor->cursorPosition();
    QString error;
    if (!editor->openFile(path, &error)) {
        warnFileError(host, path, error);
        return;
    }
    editor->setCursorPosition(at);
    emit message(changed + QStringLiteral("，已重新载入"));
}

bool DocumentManager::saveLarge(LargeEditor *editor)
{
    return writeLarge(editor, editor->path());
}

bool DocumentManager::saveLargeAs(LargeEditor *editor)
{
    const QString filename = QFileDialog::getSaveFileName(host, QStringLiteral("保存文本"), editor->path());
    emit fileNameChosen(filename);
    if (filename.isEmpty())
        return false;
    if (!writeLarge(editor, filename))
        return false;
    editor->setWindowTitle(QFileInfo(filename).fileName() + QLatin1String("[*]"));
    emit pathChanged(filename);
    return true;
}

// Streams the document into `path` with the progress in the status bar;
// Esc cancels and leaves the old file whole. Without room for the new copy
// beside the old file nothing is written, and the user may save elsewhere.
bool DocumentManager::writeLarge(LargeEditor *editor, const QString &path)
{
    LargeDocument *doc = editor->document();
    if (doc->isBusy()) {
        emit message(QStringLiteral("大文件模式：上一个操作还在进行"));
        return false;
    }
    const bool samePath = QFileInfo(path).absoluteFilePath() == QFileInfo(doc->path()).absoluteFilePath();
    if (samePath && doc->isReadOnly()) {
        emit message(QStringLiteral("“%1”是只读的，没有保存：请用“另存为”").arg(QFileInfo(path).fileName()));
        return false;
    }
    if (samePath && !doc->isModified() && QFileInfo::exists(path)) {
        emit message(QStringLiteral("文件已保存，没有要保存的修改"));
        return true;
    }
    QString error;
    if (!doc->hasRoomToSave(path, &error)) {
        if (askSaveLargeElsewhere(host, path, error))
            return saveLargeAs(editor);
        emit message(QStringLiteral("没有保存：") + error);
        return false;
    }
    LargeTask task(doc, host);
    emit message(QStringLiteral("正在保存 ") + path);
    doc->save(path);
    const LargeTask::End end = task.wait();
    if (end == LargeTask::End::Cancelled) {
        emit message(QStringLiteral("保存已取消，文件未改变：") + path);
        return false;
    }
    if (end != LargeTask::End::Saved) {
        warnFileError(host, path, task.error);
        return false;
    }
    RecentFiles::add(settings, path);
    emit message(QStringLiteral("保存 ") + path);
    sessionChanged();
    return true;
}

QStringList DocumentManager::largeLeftoverNames(const QStringList &files) const
{
    QStringList names;
    for (const QString &file : files) {
        QFile in(file);
        LargeJournal::Read read;
        if (in.open(QIODevice::ReadOnly))
            read = LargeJournal::read(in.readAll());
        const QString when = QFileInfo(file).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        names << QStringLiteral("%1（%2%3）")
                     .arg(read.ok ? read.header.path : file, when,
                          read.ok ? QStringLiteral("，大文件模式") : QStringLiteral("，记录无法读出"));
    }
    return names;
}

// Opens the journal's file in the large-file view with its edits made
// again. A file changed since is not replayed onto: the journal stays for
// the next start, and the note says why.
bool DocumentManager::recoverLarge(const QString &file, QStringList *notes)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *notes << QStringLiteral("恢复记录 %1 无法读出，已保留；选择“丢弃”可删除它。").arg(file);
        return false;
    }
    const QByteArray journal = in.readAll();
    const LargeJournal::Read read = LargeJournal::read(journal);
    if (!read.ok) {
        *notes << QStringLiteral("恢复记录 %1 无法读出，已保留；选择“丢弃”可删除它。").arg(file);
        return false;
    }
    QString error;
    // Open already (the session brought it back): the edits go into that
    // window while it has none of its own.
    if (QMdiSubWindow *window = windowFor(read.header.path)) {
        auto *open = qobject_cast<LargeEditor *>(window->widget());
        if (!open || open->document()->isModified() || open->document()->isBusy()) {
            *notes << QStringLiteral("“%1”已经打开，它的未保存修改留到下次启动时再恢复。").arg(read.header.path);
            return false;
        }
        if (!open->recover(read, &error)) {
            *notes << error + QStringLiteral("恢复记录保留到下次启动，届时可以再恢复或丢弃。");
            return false;
        }
        if (auto *journalFile = open->findChild<LargeRecovery *>())
            journalFile->continueFrom(journal);
        activateDocumentWindow(window);
    } else if (!openLarge(read.header.path, journal, &error)) {
        *notes << error + QStringLiteral("恢复记录保留到下次启动，届时可以再恢复或丢弃。");
        return false;
    }
    if (read.damagedTail)
        *notes << QStringLiteral("“%1”的恢复记录末尾不完整（写入时被中断），已恢复其中完整的部分。")
                      .arg(QFileInfo(read.header.path).fileName());
    return true;
}

bool DocumentManager::confirmCloseLarge(LargeEditor *editor)
{
    // Nothing closes under a save or search on its thread.
    if (editor->document()->isBusy())
        return false;
    if (!editor->document()->isModified())
        return true;
    switch (askSaveChanges(host, QFileInfo(editor->path()).fileName())) {
    case SaveChangesAnswer::Save:
        return editor->document()->isReadOnly() ? saveLargeAs(editor) : saveLarge(editor);
    case SaveChangesAnswer::Discard:
        if (auto *journal = editor->findChild<LargeRecovery *>())
            journal->discard();
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}
