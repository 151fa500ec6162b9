/*
 * Keeps the session in the settings as two lists matched by index, paths and "line:column" texts,
 * plus the active file's index. write() stores what read() takes back. Lists that do not match are
 * tolerated: entries without a path are dropped, missing cursors keep the defaults.
 */
#include "session.h"

#include "editorsettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace Session {

State read(const QSettings &settings)
{
    const QStringList paths = settings.value(EditorSettings::sessionFilesKey).toStringList();
    const QStringList cursors = settings.value(EditorSettings::sessionCursorsKey).toStringList();
    State state;
    for (int i = 0; i < paths.size(); ++i) {
        if (paths.at(i).isEmpty())
            continue;
        Entry entry{paths.at(i)};
        // A cursor that is missing or garbled is the start of the file.
        const QStringList numbers = cursors.value(i).split(QLatin1Char(':'));
        if (numbers.size() == 2) {
            entry.line = qMax(1, numbers.at(0).toInt());
            entry.column = qMax(1, numbers.at(1).toInt());
        }
        // Dropped paths shift the index: with "", "a", "b" stored and 2 active, "b" becomes 1. The
        // size is taken before the append.
        if (i == settings.value(EditorSettings::sessionActiveKey, -1).toInt())
            state.active = state.files.size();
        state.files.append(entry);
    }
    return state;
}

void write(QSettings &settings, const State &state)
{
    QStringList paths;
    QStringList cursors;
    for (const Entry &entry : state.files) {
        paths.append(entry.path);
        cursors.append(QStringLiteral("%1:%2").arg(entry.line).arg(entry.column));
    }
    settings.setValue(EditorSettings::sessionFilesKey, paths);
    settings.setValue(EditorSettings::sessionCursorsKey, cursors);
    // An index out of range is stored as -1, which read() matches to no file.
    settings.setValue(EditorSettings::sessionActiveKey,
                      state.active >= 0 && state.active < state.files.size() ? state.active : -1);
}

bool restoreOnStart(const QSettings &settings)
{
    return settings.value(EditorSettings::restoreSessionKey, true).toBool();
}

void setRestoreOnStart(QSettings &settings, bool on)
{
    settings.setValue(EditorSettings::restoreSessionKey, on);
}

QString vanishedMessage(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    // The names go in last, so a "%1" within one is not replaced.
    return QStringLiteral("上次打开的 %1 个文件已不存在，没有恢复：%2")
        .arg(paths.size())
        .arg(names.join(QStringLiteral("、")));
}

} // namespace Session
