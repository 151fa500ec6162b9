#include "safewrite.h"

#include "interruptedwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace SafeWrite {

namespace {

// A single write of tens of megabytes into a new file was seen to take ten
// times as long in the kernel as pieces of a megabyte (60 to 90 against 6
// to 10 ms at 20 MB).
const qint64 writePiece = 1 << 20;
// A streamed write hands its bytes to the disk every so often.
const qint64 flushPiece = qint64(32) << 20;

QString systemError(int code)
{
    return qt_error_string(code);
}

std::function<QString()> &notePlace()
{
    static std::function<QString()> place;
    return place;
}


bool writeNote(const QString &file, const InterruptedWrite::Note &note)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(InterruptedWrite::encode(note)) < 0 || !out.commit())
        return false;
    syncFolder(file);
    return true;
}

bool writeAll(int fd, const char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(qMin<qint64>(size, writePiece)), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// The bytes of `stream` into `fd` from its start; false with *error.
bool writeStream(int fd, const Stream &stream, QString *error)
{
    if (stream.data) {
        if (writeAll(fd, stream.data, stream.size, 0))
            return true;
        *error = systemError(errno);
        return false;
    }
    QByteArray buffer(int(writePiece), Qt::Uninitialized);
    qint64 offset = 0;
    while (offset < stream.size) {
        const qint64 n = stream.read(offset, buffer.data(), qMin<qint64>(writePiece, stream.size - offset), error);
        if (n <= 0) {
            if (n == 0 && error->isEmpty())
                *error = systemError(EIO);
            return false;
        }
        if (!writeAll(fd, buffer.constData(), n, offset)) {
            *error = systemError(errno);
            return false;
        }
        offset += n;
        // The disk starts on what is written while the rest is still being
        // read, so that the sync at the end has little left to wait for.
        if (offset % flushPiece < writePiece)
            ::sync_file_range(fd, offset - flushPiece < 0 ? 0 : offset - flushPiece, flushPiece,
                              SYNC_FILE_RANGE_WRITE);
    }
    return true;
}

Stream streamOf(const QByteArray &bytes)
{
    Stream stream;
    stream.size = bytes.size();
    stream.data = bytes.constData();
    return stream;
}

// Copies everything `from` holds into `to` from its start, cuts `to` to
// that length and syncs it.
bool copyContents(int from, int to)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer.data(), size_t(buffer.size()), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!writeAll(to, buffer.constData(), n, offset))
            return false;
        offset += n;
    }
    return ::ftruncate(to, offset) == 0 && ::fsync(to) == 0;
}

// Every extended attribute of the file at `from` (the ACLs are the
// system.posix_acl_* ones) set on the open file `to`. What the file system
// or the user's rights do not allow is left out.
void copyAttributes(const QByteArray &from, int to)
{
    ssize_t size = ::listxattr(from.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(int(size), '\0');
    size = ::listxattr(from.constData(), names.data(), size_t(names.size()));
    if (size <= 0)
        return;
    names.resize(int(size));
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t length = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(int(length), '\0');
        const ssize_t got = ::getxattr(from.constData(), name.constData(), value.data(), size_t(value.size()));
        if (got < 0)
            continue;
        ::fsetxattr(to, name.constData(), value.constData(), size_t(got), 0);
    }
}

// The owner and group where this user may give them (root may; another
// user may keep a group of their own). The permission bits are set after
// this: a change of owner clears set-user-ID and set-group-ID.
void giveOwner(const struct stat &old, int to)
{
    if (::fchown(to, old.st_uid, old.st_gid) != 0)
        ::fchown(to, uid_t(-1), old.st_gid);
}

// A new file holding the old bytes: beside the file when its folder takes
// one, else in the user's cache folder. Returns its path, empty when none
// could be made (`error` says why). `made` is told each file's name before
// the file is made, so that a crash at any point leaves no backup unnamed;
// where it returns false, no backup is made.
QByteArray makeBackup(int from, const QString &target, QString *error,
                      const std::function<bool(const QByteArray &)> &made)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QFileInfo info(target);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QStringList places = {info.absolutePath() + QLatin1String("/.") + info.fileName(),
                                cache + QLatin1String("/backup-") + info.fileName().left(64)};
    for (const QString &place : places) {
        if (place.startsWith(cache))
            QDir().mkpath(cache);
        int fd = -1;
        QByteArray name;
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            name = QFile::encodeName(place + QLatin1String(".varnedit-"));
            for (int i = 0; i < 6; ++i)
                name += letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)];
            if (!made(name))
                return QByteArray();
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0) {
            *error = systemError(errno);
            continue;
        }
        const bool copied = copyContents(from, fd);
        const int code = errno;
        ::close(fd);
        if (copied)
            return name;
        ::unlink(name.constData());
        *error = systemError(code);
    }
    return QByteArray();
}

// The file keeps its inode (so its other names, owner, group and attributes
// stay as they are); the backup makes the write undoable. While it runs, a
// note names the file and its backup (where a place for notes is set), so
// that a write cut short by a crash is found at the next start; it goes
// only with the backup.
Result writeInPlace(const QByteArray &target, const Stream &bytes)
{
    Result result;
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        result.error = systemError(errno);
        return result;
    }
    QString note = notePlace() ? notePlace()() : QString();
    InterruptedWrite::Note noted;
    struct stat old;
    if (::fstat(fd, &old) == 0) {
        noted.size = old.st_size;
        noted.modifiedNs = qint64(old.st_mtim.tv_sec) * 1000000000 + old.st_mtim.tv_nsec;
    }
    noted.target = QFileInfo(QFile::decodeName(target)).absoluteFilePath();
    // A backup no note names would stay behind unsaid after a crash: where
    // notes are kept, the write stops when one cannot be written.
    bool noteFailed = false;
    auto noteBackup = [&](const QByteArray &backup) {
        noted.backup = QFile::decodeName(backup);
        noteFailed = !note.isEmpty() && !writeNote(note, noted);
        return !noteFailed;
    };
    const QByteArray backup = makeBackup(fd, QFile::decodeName(target), &result.error, noteBackup);
    noted.writing = true;
    if (!backup.isEmpty() && !noteFailed && !note.isEmpty() && !writeNote(note, noted))
        noteFailed = true;
    if (backup.isEmpty() || noteFailed) {
        ::close(fd);
        if (!backup.isEmpty())
            ::unlink(backup.constData());
        if (!note.isEmpty())
            QFile::remove(note);
        result.error = noteFailed ? QStringLiteral("无法在 %1 记下正在写入的文件").arg(QFileInfo(note).absolutePath())
                                  : QStringLiteral("无法为原文件做备份：%1").arg(result.error);
        return result;
    }
    if (bytes.oldBytesAt && !bytes.oldBytesAt(QFile::decodeName(backup))) {
        ::close(fd);
        ::unlink(backup.constData());
        if (!note.isEmpty())
            QFile::remove(note);
        result.error = QStringLiteral("无法从备份读取原文件");
        return result;
    }
    result.touched = true;
    QString streamError;
    if (writeStream(fd, bytes, &streamError) && ::ftruncate(fd, bytes.size) == 0
        && ::fsync(fd) == 0) {
        ::close(fd);
        ::unlink(backup.constData());
        if (!note.isEmpty())
            QFile::remove(note);
        result.ok = true;
        return result;
    }
    result.error = streamError.isEmpty() ? systemError(errno) : streamError;
    const int saved = ::open(backup.constData(), O_RDONLY | O_CLOEXEC);
    const bool restored = saved >= 0 && copyContents(saved, fd);
    if (saved >= 0)
        ::close(saved);
    ::close(fd);
    if (restored) {
        ::unlink(backup.constData());
        if (!note.isEmpty())
            QFile::remove(note);
    } else {
        // The note stays: the next start offers the backup again.
        result.error += QStringLiteral("\n文件可能已不完整，原来的内容保存在 %1").arg(QFile::decodeName(backup));
    }
    return result;
}

} // namespace

void syncFolder(const QString &file)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

Result write(const QString &path, const QByteArray &bytes)
{
    return write(path, streamOf(bytes));
}

Result write(const QString &path, const Stream &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // The permission bits exactly, as stat() has them: QFileInfo would mix
    // in what the current user may do (root may write anything).
    struct stat old;
    const bool existed = ::stat(name.constData(), &old) == 0;
    if (existed && S_ISREG(old.st_mode) && old.st_nlink > 1)
        return writeInPlace(name, bytes);

    Result result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // No temporary file beside it (a folder that is not writable): the
        // file itself, with a backup.
        if (existed && S_ISREG(old.st_mode))
            return writeInPlace(name, bytes);
        result.error = file.errorString();
        return result;
    }
    // The temporary file was made with this user's defaults; the file keeps
    // what it had. Where this user may not give it the old owner and group,
    // the file is written in place instead, so that it stays whose it was (a
    // file this user may not write is still replaced, as the folder allows).
    if (existed) {
        giveOwner(old, file.handle());
        struct stat made;
        if (::fstat(file.handle(), &made) == 0
            && inPlaceToKeepOwner(old, made, ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0)) {
            file.cancelWriting();
            return writeInPlace(name, bytes);
        }
    }
    // Straight to the file, in pieces (see writePiece), so that a failure is
    // told in the system's words: QSaveFile's own buffered write says
    // "Unknown error" on a full disk.
    if (!writeStream(file.handle(), bytes, &result.error)) {
        file.cancelWriting();
        return result;
    }
    // After the bytes: a write clears set-user-ID and file capabilities. A
    // read-only file stays read-only.
    if (existed) {
        ::fchmod(file.handle(), old.st_mode & 07777);
        copyAttributes(name, file.handle());
    }
    if (::fsync(file.handle()) != 0) {
        result.error = systemError(errno);
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

void setNotePlace(const std::function<QString()> &place)
{
    notePlace() = place;
}

Result putBack(const QString &backup, const QString &target, qint64 modifiedNs)
{
    Result result;
    const int from = ::open(QFile::encodeName(backup).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        result.error = systemError(errno);
        return result;
    }
    const int to = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (to < 0) {
        result.error = systemError(errno);
        ::close(from);
        return result;
    }
    result.touched = true;
    result.ok = copyContents(from, to);
    if (!result.ok)
        result.error = systemError(errno);
    ::close(from);
    if (result.ok && modifiedNs > 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {time_t(modifiedNs / 1000000000), long(modifiedNs % 1000000000)}};
        ::futimens(to, times);
    }
    ::close(to);
    if (result.ok)
        ::unlink(QFile::encodeName(backup).constData());
    return result;
}

bool inPlaceToKeepOwner(const struct stat &old, const struct stat &made, bool fileWritable)
{
    return S_ISREG(old.st_mode) && fileWritable && (made.st_uid != old.st_uid || made.st_gid != old.st_gid);
}

} // namespace SafeWrite
