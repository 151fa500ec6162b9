#include "recentfiles.h"

#include "editorsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace RecentFiles {

QStringList list(const QSettings &settings)
{
    QStringList files = settings.value(EditorSettings::recentFilesKey).toStringList();
    files.removeAll(QString());
    return files.mid(0, maxCount);
}

void add(QSettings &settings, const QString &path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList files = list(settings);
    files.removeAll(absolute);
    files.prepend(absolute);
    settings.setValue(EditorSettings::recentFilesKey, QStringList(files.mid(0, maxCount)));
}

void clear(QSettings &settings)
{
    settings.remove(EditorSettings::recentFilesKey);
}

QStringList prune(QSettings &settings, const std::function<bool(const QString &)> &isFile)
{
    const QStringList files = list(settings);
    QStringList kept;
    for (const QString &file : files) {
        if (isFile(file))
            kept.append(file);
    }
    if (kept != files) {
        if (kept.isEmpty())
            clear(settings);
        else
            settings.setValue(EditorSettings::recentFilesKey, kept);
    }
    return kept;
}

void fillMenu(QMenu *menu, QSettings &settings, const std::function<void(const QString &)> &open)
{
    menu->clear();
    const QStringList files = prune(settings, [](const QString &file) { return QFileInfo(file).isFile(); });
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files.at(i);
        // The number is the entry's key (10 is "0"); an "&" in the path is
        // shown as itself.
        QString text = QString(file).replace(QLatin1Char('&'), QLatin1String("&&"));
        text.prepend(QStringLiteral("&%1 ").arg((i + 1) % 10));
        QAction *entry = menu->addAction(text);
        entry->setData(file);
        entry->setToolTip(file);
        QObject::connect(entry, &QAction::triggered, menu, [open, file] { open(file); });
    }
    if (files.isEmpty())
        menu->addAction(QStringLiteral("（无）"))->setEnabled(false);
    menu->addSeparator();
    QAction *clearEntry = menu->addAction(QStringLiteral("清除列表"));
    clearEntry->setEnabled(!files.isEmpty());
    QSettings *store = &settings;
    QObject::connect(clearEntry, &QAction::triggered, menu, [store] { clear(*store); });
}

} // namespace RecentFiles
