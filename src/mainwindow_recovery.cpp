// The main window's side of crash recovery: at start, the unsaved changes
// an earlier run left behind (it crashed, was killed or lost power) are
// offered back; a recovered document holds the recovered text, marked
// modified, and nothing is written to its file until the user saves. A save
// in place it did not finish is offered first: the file's old bytes are in a
// backup.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mdichild.h"
#include "questions.h"
#include "recovery.h"
#include "recoveryjournal.h"

#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTextCursor>

namespace {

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

void MainWindow::offerRecovery()
{
    for (const Recovery::InterruptedSave &save : recovery->interruptedSaves()) {
        const InterruptedSaveAnswer answer = askInterruptedSave(this, save.note.target, save.note.backup);
        QString error;
        if (answer == InterruptedSaveAnswer::Keep)
            recovery->keepAsItIs(save);
        else if (answer == InterruptedSaveAnswer::Restore && !recovery->restore(save, &error))
            warnFileError(this, save.note.target, error);
    }
    const QVector<Recovery::Leftover> found = recovery->leftovers();
    if (found.isEmpty()) {
        recovery->releaseLeftovers();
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
    const RecoveryAnswer answer = askRecovery(this, names);
    if (answer == RecoveryAnswer::Later) {
        recovery->releaseLeftovers();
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
    // The recovered documents' own journals are on disk before the old ones
    // go.
    recovery->flushAll();
    for (const Recovery::Leftover &leftover : qAsConst(done))
        recovery->forget(leftover);
    recovery->releaseLeftovers();
    if (answer == RecoveryAnswer::Recover)
        LS1->setText(QStringLiteral("已恢复 %1 个文档的未保存修改").arg(done.size()));
    if (!notes.isEmpty())
        tellUser(this, notes.join(QLatin1Char('\n')));
}

// Opens the journal's document (its file as it is now, or a new untitled
// one) and puts the recovered text in as one edit, which undo takes back to
// the file's text. False when the file cannot be opened: the journal is
// then kept for another start.
bool MainWindow::recoverDocument(const RecoveryJournal::Replay &replay, QStringList *notes)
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
            child = qobject_cast<MdiChild *>(window->widget());
        if (!child) {
            *notes << QStringLiteral("“%1”无法打开，它的未保存修改留到下次启动时再恢复。").arg(header.path);
            return false;
        }
        if (info.size() != header.fileSize || info.lastModified().toMSecsSinceEpoch() != header.fileModified)
            *notes << QStringLiteral("“%1”在磁盘上已被修改：恢复的文本基于修改之前的文件，保存会覆盖磁盘上的修改。")
                          .arg(name);
    } else {
        on_action_new_triggered();
        child = qobject_cast<MdiChild *>(ui->mdiArea->subWindowList().constLast()->widget());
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
