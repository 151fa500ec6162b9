#ifndef HELPWINDOWS_H
#define HELPWINDOWS_H

#include <QString>

class QDialog;

// The windows of the 帮助 menu: the shortcut table, the version history, the
// about box and Qt's own about box. Each is modal, has no parent and is built
// anew every time.
namespace HelpWindows {

QString helpHtml();
QString changelogText();
QString aboutText();

// The help or version history dialog, not yet shown: a text browser over a
// centred "确定" button, fixed at 400 x 300. The caller owns it.
QDialog *textDialog(const QString &title, const QString &text, bool html);

void showHelp();
void showChangelog();
void showAbout();
void showAboutQt();

} // namespace HelpWindows

#endif
