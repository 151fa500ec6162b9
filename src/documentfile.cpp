#include "documentfile.h"

#include "encodingprobe.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSaveFile>
#include <QTextCodec>

#include <sys/stat.h>

DocumentFile::DocumentFile(QObject *parent)
    : QObject(parent)
    , format(TextFile::defaultFormat())
    , watcher(new QFileSystemWatcher(this))
{
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &DocumentFile::fileChanged);
}

DocumentFile::Read DocumentFile::read(const QString &path, const QByteArray &codec)
{
    Read result;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        result.error = info.isDir() ? QStringLiteral("这是一个文件夹，不是文件。")
                                    : QStringLiteral("这不是普通文件（管道、设备或套接字）。");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    file.close();

    EncodingProbe::Choice choice{QTextCodec::codecForName(codec), QString::fromLatin1(codec).toUpper()};
    if (!choice.codec)
        choice = EncodingProbe::choose(EncodingProbe::probe(path), bytes);
    result.decoded = TextFile::decode(bytes, choice.codec);
    result.encodingName = choice.name;
    result.ok = true;
    format = result.decoded.format;
    remember(path);
    return result;
}

bool DocumentFile::write(const QString &path, const QString &text, QString *error)
{
    if (!writeBytes(path, TextFile::encode(text, format), error))
        return false;
    remember(path);
    return true;
}

bool DocumentFile::writeBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    // The permission bits exactly, as stat() has them: QFileInfo would mix
    // in what the current user may do (root may write anything).
    struct stat before;
    const bool existed = ::stat(QFile::encodeName(path).constData(), &before) == 0;

    // The new bytes go to a temporary file that replaces the old one only
    // once it is completely written. Where no temporary file can be made
    // beside it (a read-only folder), the file is written in place instead.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    // The temporary file was made with the usual permissions; the file keeps
    // its own (a read-only file stays read-only).
    if (existed)
        ::chmod(QFile::encodeName(path).constData(), before.st_mode & 07777);
    return true;
}

bool DocumentFile::changedOnDisk(const QString &path) const
{
    if (knownPath.isEmpty() || path != knownPath)
        return false;
    const QFileInfo info(knownPath);
    return info.exists() && (info.size() != knownSize || info.lastModified() != knownModified);
}

void DocumentFile::remember(const QString &path)
{
    const QFileInfo info(path);
    knownPath = path;
    knownSize = info.size();
    knownModified = info.lastModified();
    watch(path);
}

// A save replaces the file with a new one, which the watcher does not
// follow: the watch is set anew each time.
void DocumentFile::watch(const QString &path)
{
    if (!watcher->files().isEmpty())
        watcher->removePaths(watcher->files());
    if (QFileInfo::exists(path))
        watcher->addPath(path);
}

void DocumentFile::fileChanged(const QString &path)
{
    if (path != knownPath)
        return;
    if (!QFileInfo::exists(path)) {
        emit removed();
        return;
    }
    watch(path);
    // Our own save, or a touch that changed nothing we know of.
    if (!changedOnDisk(path))
        return;
    emit changed();
}
