#ifndef QUESTIONS_H
#define QUESTIONS_H

#include <QString>
#include <QStringList>

class QWidget;
namespace TextFile {
struct Decoded;
}

// Every question the editor asks and every warning it gives, each as one
// function, so that all its texts to the user stand in this one place.
//
// Questions are boxes titled "提示"; warnings are titled "警告", file errors
// "错误". A question whose "是" throws away or overwrites something defaults
// to "否".

// The answer Enter gives.
enum class DefaultAnswer { Yes, No };

// --- Generic boxes -------------------------------------------------------

// A yes-or-no question: a box titled "提示" with the buttons "是" and "否".
// True when the user answered "是".
bool askYesNo(QWidget *parent, const QString &question, DefaultAnswer answer = DefaultAnswer::Yes);
// A message for the user to take note of: a box titled "提示" with the
// button "确定".
void tellUser(QWidget *parent, const QString &message);

// --- Opening and reading -------------------------------------------------

// Before opening a file above the large-file size. "是" is the default.
bool askOpenLarge(QWidget *parent, qint64 bytes);
// The file could not be read losslessly in `codecName` and was opened
// read-only: what was lost, and how to go on.
void warnLossyRead(QWidget *parent, const QString &fileName, const QString &codecName,
                   const TextFile::Decoded &decoded);
// Before reading the file again in another encoding over unsaved changes.
// "否" is the default.
bool askReopenDiscarding(QWidget *parent, const QString &fileName);
// A file that cannot be read or written: its name and the reason, in a box
// titled "错误".
void warnFileError(QWidget *parent, const QString &fileName, const QString &reason);

// --- Changes on disk -----------------------------------------------------

// Another program changed the file of a document with unsaved changes:
// true for "重新载入", false for the default "保留我的修改".
bool askReloadChanged(QWidget *parent, const QString &fileName);
// The changed file grew past the large-file size. "是" is the default.
bool askReloadGrown(QWidget *parent, const QString &fileName, qint64 bytes);
// The changed file grew past what the editor opens; it is not read again.
void warnGrownTooLarge(QWidget *parent, const QString &fileName, qint64 bytes, qint64 maxBytes);

// --- Saving and closing --------------------------------------------------

// Before a save that loses characters the encoding cannot hold. "否" is the
// default.
bool askSaveLossy(QWidget *parent);
// Before a save over changes another program made to the file. "否" is the
// default.
bool askOverwriteChanged(QWidget *parent, const QString &fileName);

enum class SaveChangesAnswer { Save, Discard, Cancel };
// Closing a modified document: "保存" (the default), "不保存" or "取消"
// (also Escape).
SaveChangesAnswer askSaveChanges(QWidget *parent, const QString &documentName);

// Before an export writes over the file of the document it exports: "是"
// replaces the document's file with the page. "否" is the default answer.
bool askExportOverDocument(QWidget *parent, const QString &fileName);

// --- Large files -----------------------------------------------------------

// Before copying (or cutting) a selection of this many bytes to the
// clipboard, which holds it all in memory. "否" is the default.
bool askCopyLarge(QWidget *parent, qint64 bytes);
// A large document cannot be saved over its file for want of room: "是"
// (the default) saves it as another file.
bool askSaveLargeElsewhere(QWidget *parent, const QString &fileName, const QString &reason);

// --- Find ----------------------------------------------------------------

// The term was not found up to the end (`backward`: the start): go on from
// the other end? "是" is the default.
bool askSearchFromOtherEnd(QWidget *parent, const QString &term, bool backward);
// The term is not in the document at all.
void tellNotFound(QWidget *parent, const QString &term);

// --- Recovery ------------------------------------------------------------

// At start, for unsaved changes an earlier run left behind: one box listing
// the documents, with "恢复" (the default), "丢弃" and "稍后" (also Escape:
// they are offered again at the next start).
enum class RecoveryAnswer { Recover, Discard, Later };
RecoveryAnswer askRecovery(QWidget *parent, const QStringList &documents);

// At start, for a save in place an earlier run did not finish: the file may
// hold part of the new bytes, the backup (named) the old ones. "恢复备份"
// (the default) puts the backup back, "保持现状" keeps the file as it is
// and removes the backup, "稍后" (also Escape) asks again at the next start.
enum class InterruptedSaveAnswer { Restore, Keep, Later };
InterruptedSaveAnswer askInterruptedSave(QWidget *parent, const QString &fileName, const QString &backup);

#endif
