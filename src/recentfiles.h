#ifndef RECENTFILES_H
#define RECENTFILES_H

#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QSettings;

// The "最近打开" list: the files last opened or saved, newest first, at most
// ten, kept in the settings as absolute paths.
namespace RecentFiles {

const int maxCount = 10;

QStringList list(const QSettings &settings);
// `path` becomes the newest entry (an older entry of the same file goes).
void add(QSettings &settings, const QString &path);
void clear(QSettings &settings);
// Drops the entries that are no file any more and returns the rest.
QStringList prune(QSettings &settings, const std::function<bool(const QString &)> &isFile);

// Fills the submenu anew from the settings (vanished files dropped): one
// entry per file, which calls `open` with its path, then "清除列表".
void fillMenu(QMenu *menu, QSettings &settings, const std::function<void(const QString &)> &open);

} // namespace RecentFiles

#endif
