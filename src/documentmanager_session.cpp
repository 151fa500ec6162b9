// What the start brings back and the quit keeps: the files of the command
// line (with the line each opens at), the session the last quit left, and
// the unsaved changes an earlier run left behind (it crashed, was killed or
// lost power). A recovered document holds the recovered text, marked
// modified, and nothing is written to its file until the user saves. A save
// in place it did not finish is offered first: the file's old bytes are in
// a backup.
#include "documentmanager.h"

#include "gotoline.h"
#include "largeeditor.h"
#include "largerecovery.h"
#include "mdichild.h"
#include "questions.h"
#include "recovery.h"
#include "recoveryjournal.h"
#include "session.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QUrl>

namespace {

// A command-line argument as a local path: "file://" forms decoded.
QString localName(const QString &arg)
{
    return arg.startsWith(QLatin1String("file://")) ? QUrl(arg, QUrl::TolerantMode).toLocalFile() : arg;
}

// What of a journal could not be read, but for a torn end.
QStringList damageBeforeEnd(const RecoveryJournal::Replay &replay)
{
    QStringList lost;
    if (replay.headerLost)
        lost << QStringLiteral("文档的文件名无法读出，已作为未命名文档恢复");
    if (replay.textCut)
        lost << QStringLiteral("文本被截断，只恢复了前 %1 个字符").arg(replay.text.size());
    if (replay.textDamaged)
        lost << QStringLiteral("文本中有损坏的字节，已按读出的内容恢复");
    if (replay.editsDamaged)
        lost << QStringLiteral("%1 处修改有损坏，已按读出的内容恢复").arg(replay.editsDamaged);
    if (replay.editsLost)
        lost << QStringLiteral("%1 处修改无法读出，未能恢复").arg(replay.editsLost);
    if (replay.bytesUnread)
        lost << QStringLiteral("%1 字节无法读出").arg(replay.bytesUnread);
    return lost;
}

} // namespace

// The arguments after the program path: each a file, opened in order, with
// its cursor where the argument says. Without any, the last session comes
// back when the user wants it.
void DocumentManager::openStartFiles(const QStringList &args)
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
            goToIn(window, request.position);
    }
    if (args.isEmpty() && Session::restoreOnStart(settings))
        restoreSession();
}

// Puts the cursor of the document in `window` at a line and column.
void DocumentManager::goToIn(QMdiSubWindow *window, const GoToLine::Position &position)
{
    if (auto *child = viewOf(window))
        child->goTo(position);
    else if (auto *large = qobject_cast<LargeEditor *>(window->widget()))
        large->goToLine(position.line);
}

void DocumentManager::restoreSession()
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
        goToIn(window, {entry.line, entry.column});
        if (i == state.active)
            active = window;
    }
    if (active)
        activateDocumentWindow(active);
    if (!vanished.isEmpty())
        emit transientMessage(Session::vanishedMessage(vanished), 15000);
}

// The documents that have a file, in the order of their tabs, each with its
// cursor; called before they are closed on quitting.
void DocumentManager::storeSession()
{
    Session::State state;
    MdiChild *current = activeDocument();
    for (QMdiSubWindow *window : area->subWindowList()) {
        // A large document is kept at its cursor's line.
        if (auto *large = qobject_cast<LargeEditor *>(window->widget())) {
            if (large == activeLargeEditor())
                state.active = state.files.size();
            state.files.append({QFileInfo(large->path()).absoluteFilePath(),
                                int(qMin<qint64>(large->cursorLine(), INT_MAX)), 0});
            continue;
        }
        auto *child = viewOf(window);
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

// A change is stored once the turn of the event loop that made it is over
// (the files of one command line or drop together), and the changes after
// it within a second once that second is over. A file opened at the start
// is in the session while it still loads: storing it a second later was
// work of its own after the editor had settled.
void DocumentManager::sessionChanged()
{
    if (sessionFrozen)
        return;
    if (!sessionStore.isActive())
        sessionStore.start(0);
    else if (sessionStore.interval() > 0)
        sessionPending = true;
}

void DocumentManager::sessionTimeout()
{
    if (sessionStore.interval() > 0 && !sessionPending)
        return;
    sessionPending = false;
    storeSession();
    sessionStore.start(sessionQuietMs);
}

// Closing the editor. The documents as they are now: closing them may
// ask. While they close the session stays as it was stored here; when the
// user keeps one open, it is what is still open.
bool DocumentManager::closeAllForQuit()
{
    sessionStore.stop();
    sessionPending = false;
    storeSession();
    sessionFrozen = true;
    const bool closed = closeAllDocuments();
    sessionFrozen = false;
    if (!closed) {
        storeSession();
        return false;
    }
    sessionFrozen = true;
    // Every document was saved or its changes discarded: no journal stays.
    journals->quit();
    return true;
}

void DocumentManager::offerRecovery()
{
    for (const Recovery::InterruptedSave &save : journals->interruptedSaves()) {
        const InterruptedSaveAnswer answer = askInterruptedSave(host, save.note.target, save.note.backup);
        QString error;
        if (answer == InterruptedSaveAnswer::Keep)
            journals->keepAsItIs(save);
        else if (answer == InterruptedSaveAnswer::Restore && !journals->restore(save, &error))
            warnFileError(host, save.note.target, error);
    }
    const QVector<Recovery::Leftover> found = journals->leftovers();
    const QStringList largeFound = journals->leftoverFiles(LargeRecovery::suffix);
    if (found.isEmpty() && largeFound.isEmpty()) {
        journals->releaseLeftovers();
        return;
    }
    QStringList names;
    for (const Recovery::Leftover &leftover : found) {
        const RecoveryJournal::Replay &replay = leftover.replay;
        QString when = leftover.written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!replay.ok)
            when += QStringLiteral("，记录无法读出");
        else if (!replay.complete && !(replay.tornEnd && damageBeforeEnd(replay).isEmpty()))
            when += QStringLiteral("，记录有损坏");
        // One that cannot be read at all is named by its own file.
        const bool named = replay.ok || !replay.header.path.isEmpty() || replay.header.untitled > 0;
        names << QStringLiteral("%1（%2）").arg(named ? Recovery::documentName(replay.header) : leftover.file, when);
    }
    names << largeLeftoverNames(largeFound);
    const RecoveryAnswer answer = askRecovery(host, names);
    if (answer == RecoveryAnswer::Later) {
        journals->releaseLeftovers();
        return;
    }
    QStringList notes;
    QVector<Recovery::Leftover> done;
    for (const Recovery::Leftover &leftover : found) {
        if (answer == RecoveryAnswer::Discard) {
            done.append(leftover);
        } else if (!leftover.replay.ok) {
            // Nothing in it to open: it stays until thrown away.
            notes << QStringLiteral("恢复记录 %1 无法读出，已保留；选择“丢弃”可删除它。").arg(leftover.file);
        } else if (recoverDocument(leftover.replay, &notes)) {
            done.append(leftover);
        }
    }
    QStringList largeDone;
    for (const QString &file : largeFound) {
        if (answer == RecoveryAnswer::Discard || recoverLarge(file, &notes))
            largeDone << file;
    }
    // The recovered documents' own journals are on disk before the old ones
    // go.
    journals->flushAll();
    for (const QString &file : qAsConst(largeDone))
        QFile::remove(file);
    for (const Recovery::Leftover &leftover : qAsConst(done))
        journals->forget(leftover);
    journals->releaseLeftovers();
    if (answer == RecoveryAnswer::Recover)
        emit message(QStringLiteral("已恢复 %1 个文档的未保存修改").arg(done.size() + largeDone.size()));
    if (!notes.isEmpty())
        tellUser(host, notes.join(QLatin1Char('\n')));
}

// Opens the journal's document (its file as it is now, or a new untitled
// one) and puts the recovered text in as one edit, which undo takes back to
// the file's text. False when the file cannot be opened: the journal is
// then kept for another start.
bool DocumentManager::recoverDocument(const RecoveryJournal::Replay &replay, QStringList *notes)
{
    const RecoveryJournal::Header &header = replay.header;
    const QFileInfo info(header.path);
    const QString name = header.path.isEmpty() ? Recovery::documentName(header) : info.fileName();
    MdiChild *child = nullptr;
    // The edits of a long document were journalled against its file, which
    // is no longer what they were made to: they cannot be replayed. The
    // journal stays until the user discards it.
    if (!replay.baseLost.isEmpty()) {
        *notes << QStringLiteral("“%1”的未保存修改是针对它在磁盘上的原文件记录的，但%2，无法恢复这些修改；"
                                 "恢复记录保留到下次启动，届时可以再恢复或丢弃。")
                      .arg(name, replay.baseLost);
        return false;
    }
    if (!header.path.isEmpty() && info.exists()) {
        open(header.path);
        if (QMdiSubWindow *window = windowFor(header.path))
            child = viewOf(window);
        if (!child) {
            *notes << QStringLiteral("“%1”无法打开，它的未保存修改留到下次启动时再恢复。").arg(header.path);
            return false;
        }
        if (info.size() != header.fileSize || info.lastModified().toMSecsSinceEpoch() != header.fileModified)
            *notes << QStringLiteral("“%1”在磁盘上已被修改：恢复的文本基于修改之前的文件，保存会覆盖磁盘上的修改。")
                          .arg(name);
    } else {
        child = newDocument();
        if (!header.path.isEmpty())
            *notes << QStringLiteral("“%1”已不在磁盘上，保存时将重新创建。").arg(header.path);
    }
    QStringList damage = damageBeforeEnd(replay);
    if (!damage.isEmpty()) {
        if (replay.tornEnd)
            damage << QStringLiteral("末尾不完整");
        *notes << QStringLiteral("“%1”的恢复记录有损坏：%2。请检查恢复的文本。")
                      .arg(name, damage.join(QStringLiteral("，")));
    } else if (!replay.complete)
        *notes << QStringLiteral("“%1”的恢复记录末尾不完整（写入时被中断），已恢复其中完整的部分。").arg(name);
    child->recoverText(replay.text, info.exists() ? QString() : header.path, header.format);
    return true;
}
