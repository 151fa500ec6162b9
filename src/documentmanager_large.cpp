// The large documents among the open ones: a file over the large-file size
// or with a huge line opens in a LargeEditor in the same document area,
// with the same save, save as and close questions as the others.
#include "documentmanager.h"

#include "largedocument.h"
#include "largeeditor.h"
#include "largetask.h"
#include "questions.h"
#include "recentfiles.h"

#include <QAction>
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

bool DocumentManager::openLarge(const QString &path)
{
    const LargeDocument::Reason reason = LargeDocument::largeModeReason(path);
    auto *editor = new LargeEditor(host);
    QString error;
    if (!editor->openFile(path, &error)) {
        delete editor;
        warnFileError(host, path, error);
        emit titleChanged();
        return false;
    }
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
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}
