#ifndef QUESTIONS_H
#define QUESTIONS_H

#include <QString>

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

#endif
