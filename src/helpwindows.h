#ifndef HELPWINDOWS_H
#define HELPWINDOWS_H

#include <QList>
#include <QString>

class QAction;
class QDialog;

// The windows of the 帮助 menu: the shortcut table, the version history, the
// about box and Qt's own about box. Each is modal, has no parent and is built
// anew every time.
namespace HelpWindows {

// The shortcut table: the editing keys that have no action, then every
// action with a shortcut, taken from the actions themselves.
QString helpHtml(const QList<QAction *> &actions);
QString changelogText();
QString aboutText();

// The help or version history dialog, not yet shown: a text browser over a
// centred "确定" button, fixed at 400 x 300. The caller owns it.
QDialog *textDialog(const QString &title, const QString &text, bool html);

void showHelp(const QList<QAction *> &actions);
void showChangelog();
void showAbout();
void showAboutQt();

} // namespace HelpWindows

#endif
