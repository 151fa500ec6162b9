#ifndef QUESTIONS_H
#define QUESTIONS_H

#include <QString>
#include <QStringList>

class QWidget;

// The answer Enter gives. A question whose "是" throws away or overwrites
// something defaults to "否".
enum class DefaultAnswer { Yes, No };

// The editor's yes-or-no questions: a box titled "提示" with the buttons
// "是" and "否". True when the user answered "是".
bool askYesNo(QWidget *parent, const QString &question, DefaultAnswer answer = DefaultAnswer::Yes);

// Before an export writes over the file of the document it exports: "是"
// replaces the document's file with the page. "否" is the default answer.
bool askExportOverDocument(QWidget *parent, const QString &fileName);
// A message for the user to take note of: a box titled "提示" with the
// button "确定".
void tellUser(QWidget *parent, const QString &message);

// At start, for unsaved changes an earlier run left behind: one box listing
// the documents, with "恢复" (the default), "丢弃" and "稍后" (also Escape:
// they are offered again at the next start).
enum class RecoveryAnswer { Recover, Discard, Later };
RecoveryAnswer askRecovery(QWidget *parent, const QStringList &documents);

#endif
