#ifndef SESSION_H
#define SESSION_H

#include <QList>
#include <QString>

class QSettings;

// What is kept of the open documents when the editor quits, for the next
// start without files: each file with its cursor, and which was active.
// Untitled documents are not part of it.
namespace Session {

struct Entry
{
    QString path;
    int line = 1;   // from 1
    int column = 1; // from 1
    bool operator==(const Entry &other) const
    {
        return path == other.path && line == other.line && column == other.column;
    }
};

struct State
{
    QList<Entry> files;
    int active = -1; // index in files; -1: none
    bool operator==(const State &other) const { return files == other.files && active == other.active; }
};

State read(const QSettings &settings);
void write(QSettings &settings, const State &state);

// "启动时恢复上次打开的文件", on by default.
bool restoreOnStart(const QSettings &settings);
void setRestoreOnStart(QSettings &settings, bool on);

// The one status-bar line about files of the session that are gone.
QString vanishedMessage(const QStringList &paths);

} // namespace Session

#endif
