#include "documentfile.h"

#include "encodingprobe.h"
#include "safewrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTextCodec>
#include <QTimer>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Enough to tell whether the bytes changed; no secret is at stake.
const QCryptographicHash::Algorithm digestKind = QCryptographicHash::Md5;

// A name whose bytes on disk are not valid in the encoding of file names
// reaches the editor with U+FFFD in their place, which names no file.
bool nameNotRepresentable(const QString &path)
{
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
}

// The digest of the file's first `size` bytes; empty when it cannot be
// read or is shorter.
QByteArray digestOfFile(QFile &file, qint64 size)
{
    QCryptographicHash digest(digestKind);
    for (qint64 left = size; left > 0;) {
        const QByteArray chunk = file.read(qMin<qint64>(left, 1 << 20));
        if (chunk.isEmpty())
            return QByteArray();
        digest.addData(chunk);
        left -= chunk.size();
    }
    return digest.result();
}

QString notRepresentableText()
{
    return QStringLiteral("文件名无法以当前编码（%1）表示：名字中有不是有效 %1 的字节，无法按这个名字找到这个文件。")
        .arg(QString::fromLatin1(QTextCodec::codecForLocale()->name()));
}

} // namespace

DocumentFile::DocumentFile(QObject *parent)
    : QObject(parent)
    , format(TextFile::defaultFormat())
    , watcher(new QFileSystemWatcher(this))
    , settle(new QTimer(this))
    , confirm(new QTimer(this))
{
    confirm->setSingleShot(true);
    connect(confirm, &QTimer::timeout, this, &DocumentFile::verify);
    settle->setSingleShot(true);
    settle->setInterval(settleMs);
    connect(settle, &QTimer::timeout, this, &DocumentFile::settled);
    connect(watcher, &QFileSystemWatcher::fileChanged, this, &DocumentFile::fileChanged);
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &DocumentFile::directoryChanged);
}

QString DocumentFile::tooLargeText(qint64 size)
{
    return QStringLiteral("文件太大（%1 MB），超过了编辑器能打开的上限 %2 MB。")
        .arg(size / (1024 * 1024))
        .arg(maxFileBytes / (1024 * 1024));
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
    if (nameNotRepresentable(path)) {
        result.error = notRepresentableText();
        return result;
    }
    if (info.size() > maxFileBytes) {
        result.error = tooLargeText(info.size());
        return result;
    }
    // Taken before reading: a change made while the file is read is still
    // seen as one afterwards.
    const DiskStamp stamp = DiskStamp::of(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // The file may have grown since it was looked at. The buffer, of the
    // limit's size, is only touched as far as the file goes; it also keeps
    // glibc's mmap threshold where it is, which a buffer of the file's size
    // would raise to that size once freed, putting the document's growing
    // arrays into the heap (a 20 MB file then peaks 15 MB higher).
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    if (bytes.size() > maxFileBytes) {
        result.error = tooLargeText(file.size());
        return result;
    }
    file.close();

    EncodingProbe::Choice choice{QTextCodec::codecForName(codec), QString::fromLatin1(codec).toUpper()};
    result.probed = !choice.codec;
    if (!choice.codec)
        choice = EncodingProbe::choose(EncodingProbe::probe(path, bytes), bytes);
    result.decoded = TextFile::decode(bytes, choice.codec);
    result.encodingName = choice.name;
    result.otherEncodings = choice.others;
    result.ok = true;
    format = result.decoded.format;
    remember(path, bytes, stamp);
    return result;
}

DocumentFile::Read DocumentFile::readChange(const QString &path)
{
    Read result;
    if (readEnd(path, &result))
        return result;
    return read(path, format.codec);
}

// Only where a line break is the one byte "\n" does the end of the old
// bytes end every character and every shift state: so not in UTF-16 or
// ISO-2022, and not after a last line without its break.
bool DocumentFile::readEnd(const QString &path, Read *result)
{
    const QFileInfo info(path);
    if (path != knownPath || !knownDigest.valid() || !knownEndsWithLineBreak || !info.isFile()
        || info.size() <= knownSize || info.size() > maxFileBytes)
        return false;
    QTextCodec *codec = QTextCodec::codecForName(format.codec);
    if (!codec || format.codec.startsWith("ISO-2022"))
        return false;
    QTextCodec::ConverterState noMark(QTextCodec::IgnoreHeader);
    if (codec->fromUnicode(QStringLiteral("\n").constData(), 1, &noMark) != "\n")
        return false;

    const DiskStamp stamp = DiskStamp::of(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash digest(digestKind);
    for (qint64 left = knownSize; left > 0;) {
        const QByteArray chunk = file.read(qMin<qint64>(left, 1 << 20));
        if (chunk.isEmpty())
            return false;
        digest.addData(chunk);
        left -= chunk.size();
    }
    if (digest.result() != digestOfKnown())
        return false;
    const QByteArray tail = file.read(maxFileBytes - knownSize);
    if (tail.isEmpty() || file.error() != QFileDevice::NoError || !file.atEnd())
        return false;

    const TextFile::Decoded decoded = TextFile::decode(tail, codec);
    if (decoded.lost > 0 || decoded.hasNul || decoded.mixedLineEndings || decoded.format.byteOrderMark
        || (decoded.text.contains(QLatin1Char('\n')) && decoded.format.lineEnding != format.lineEnding))
        return false;

    digest.addData(tail);
    setDigest(digest.result());
    knownSize += tail.size();
    knownStamp = stamp;
    knownSeenNow();
    knownEndsWithLineBreak = tail.endsWith('\n');
    watch(path);
    result->decoded = decoded;
    result->decoded.format = format;
    result->appended = true;
    result->ok = true;
    return true;
}

bool DocumentFile::write(const QString &path, const QString &text, QString *error)
{
    return writeEncoded(path, TextFile::encode(text, format), error);
}

bool DocumentFile::writeEncoded(const QString &path, const QByteArray &bytes, QString *error)
{
    const bool current = path == knownPath && !changedOnDisk(path);
    const SafeWrite::Result written = SafeWrite::write(path, bytes);
    if (written.ok) {
        remember(path, bytes, DiskStamp::of(path));
        return true;
    }
    *error = written.error;
    // A write in place that failed put the old bytes back (or could not):
    // either way the change on disk is the editor's own, not another
    // program's.
    if (written.touched && current) {
        const DiskStamp stamp = DiskStamp::of(path);
        if (stamp.size != knownSize)
            knownDigest = std::shared_future<QByteArray>();
        knownSize = stamp.size;
        knownStamp = stamp;
        knownSeenNow();
    }
    return false;
}

bool DocumentFile::writeBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    const SafeWrite::Result written = SafeWrite::write(path, bytes);
    if (!written.ok)
        *error = written.error;
    return written.ok;
}

bool DocumentFile::changedOnDisk(const QString &path)
{
    if (knownPath.isEmpty() || path != knownPath)
        return false;
    // Taken before the stamp: a change after it bears a later time.
    const timespec seenAt = DiskStamp::now();
    const DiskStamp stamp = DiskStamp::of(knownPath);
    if (!stamp.valid)
        return false;
    // Another file in the place, or other bytes by their size or time.
    if (stamp.device != knownStamp.device || stamp.inode != knownStamp.inode || stamp.size != knownStamp.size
        || stamp.modified.tv_sec != knownStamp.modified.tv_sec
        || stamp.modified.tv_nsec != knownStamp.modified.tv_nsec)
        return true;
    // The bytes decide where only the time of change differs (a program
    // that set the time back, or a new mode, owner or link) or where the
    // stamp is as it was but within the time resolution of the last change.
    // Once the same bytes are found, the stamp alone tells again: so too
    // when they were confirmed in the meantime (or are being confirmed,
    // which is then waited for rather than done twice).
    if (confirmedDigest.valid()) {
        if (confirmedStamp == knownStamp && knownDigest.valid() && confirmedDigest.get() == digestOfKnown())
            knownSeenAt = confirmedAt;
        confirmedDigest = std::shared_future<QByteArray>();
    }
    if ((stamp == knownStamp && !knownStamp.inDoubt(knownSeenAt)) || !knownDigest.valid())
        return stamp != knownStamp;
    QFile file(knownPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray digest = digestOfFile(file, knownSize);
    if (digest.isEmpty() || !file.atEnd() || digest != digestOfKnown())
        return true;
    knownStamp = stamp;
    knownSeenAt = seenAt;
    return false;
}

// The file as it is known was seen now; while its stamp is in doubt, the
// bytes are to confirm it once the doubt is past (two seconds at most).
void DocumentFile::knownSeenNow()
{
    knownSeenAt = DiskStamp::now();
    confirmedDigest = std::shared_future<QByteArray>();
    if (knownStamp.inDoubt(knownSeenAt))
        confirm->start(knownStamp.changed.tv_nsec == 0 ? 2100 : 150);
    else
        confirm->stop();
}

void DocumentFile::verify()
{
    const timespec startedAt = DiskStamp::now();
    const DiskStamp stamp = DiskStamp::of(knownPath);
    // Changed: the watcher tells. Still in doubt (a clock set back): later.
    if (stamp != knownStamp)
        return;
    if (knownStamp.inDoubt(startedAt)) {
        confirm->start(knownStamp.changed.tv_nsec == 0 ? 2100 : 150);
        return;
    }
    confirmedStamp = stamp;
    confirmedAt = startedAt;
    confirmedDigest = std::async(std::launch::async, [path = knownPath, size = knownSize] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray digest = digestOfFile(file, size);
        return file.atEnd() ? digest : QByteArray();
    });
}

bool DocumentFile::isWritable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct statvfs fileSystem;
    if (::statvfs(name.constData(), &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY))
        return false;
    return ::access(name.constData(), W_OK) == 0;
}

void DocumentFile::remember(const QString &path, const QByteArray &bytes, const DiskStamp &stamp)
{
    knownPath = path;
    knownSize = bytes.size();
    knownStamp = stamp;
    // Only a file that ends with a line break can be followed by its end
    // (readEnd); every file needs the digest for a change its stamp does
    // not show, and the recovery journal of a long document names its file
    // by it. The bytes are let go of once hashed: the future would
    // otherwise hold them, a second copy of a large file, as long as the
    // document.
    knownEndsWithLineBreak = bytes.endsWith('\n');
    knownDigest = std::async(std::launch::async, [held = bytes]() mutable {
        const QByteArray digest = QCryptographicHash::hash(held, digestKind);
        held = QByteArray();
        return digest;
    });
    knownSeenNow();
    settle->stop();
    watch(path);
    setMissing(!QFileInfo::exists(path));
}

QByteArray DocumentFile::digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, digestKind);
}

QByteArray DocumentFile::digestOfKnown() const
{
    return knownDigest.valid() ? knownDigest.get() : QByteArray();
}

void DocumentFile::setDigest(const QByteArray &digest)
{
    std::promise<QByteArray> known;
    known.set_value(digest);
    knownDigest = known.get_future().share();
}

void DocumentFile::setMissing(bool gone)
{
    if (gone == missing)
        return;
    missing = gone;
    emit missingChanged(gone);
}

// A save replaces the file with a new one, which the watcher does not
// follow: the watch is set anew each time. While the file is missing its
// folder is watched, to see it come back.
void DocumentFile::watch(const QString &path)
{
    if (!watcher->files().isEmpty())
        watcher->removePaths(watcher->files());
    if (!watcher->directories().isEmpty())
        watcher->removePaths(watcher->directories());
    const QFileInfo info(path);
    if (info.exists())
        watcher->addPath(path);
    else if (info.absoluteDir().exists())
        watcher->addPath(info.absolutePath());
}

void DocumentFile::fileChanged(const QString &path)
{
    if (path == knownPath && !settle->isActive())
        settle->start();
}

void DocumentFile::directoryChanged(const QString & /*path*/)
{
    if (missing && QFileInfo::exists(knownPath) && !settle->isActive())
        settle->start();
}

// Some time after the first change: removed (a program that saves by
// writing a new file and renaming it is past that by now), or changed.
void DocumentFile::settled()
{
    watch(knownPath);
    if (!QFileInfo::exists(knownPath)) {
        setMissing(true);
        return;
    }
    setMissing(false);
    // Our own save, or a touch that changed nothing we know of.
    if (changedOnDisk(knownPath))
        emit changed();
}
