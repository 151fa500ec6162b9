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

namespace {

// Enough to tell whether the bytes changed; no secret is at stake.
const QCryptographicHash::Algorithm digestKind = QCryptographicHash::Md5;

// A name whose bytes on disk are not valid in the encoding of file names
// reaches the editor with U+FFFD in their place, which names no file.
bool nameNotRepresentable(const QString &path)
{
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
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
{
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
    const QDateTime modified = info.lastModified();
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
    if (!choice.codec)
        choice = EncodingProbe::choose(EncodingProbe::probe(path, bytes), bytes);
    result.decoded = TextFile::decode(bytes, choice.codec);
    result.encodingName = choice.name;
    result.ok = true;
    format = result.decoded.format;
    remember(path, bytes, modified);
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

    const QDateTime modified = info.lastModified();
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
    knownModified = modified;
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
        remember(path, bytes, QFileInfo(path).lastModified());
        return true;
    }
    *error = written.error;
    // A write in place that failed put the old bytes back (or could not):
    // either way the change on disk is the editor's own, not another
    // program's.
    if (written.touched && current) {
        const QFileInfo info(path);
        if (info.size() != knownSize)
            knownDigest = std::shared_future<QByteArray>();
        knownSize = info.size();
        knownModified = info.lastModified();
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

bool DocumentFile::changedOnDisk(const QString &path) const
{
    if (knownPath.isEmpty() || path != knownPath)
        return false;
    const QFileInfo info(knownPath);
    return info.exists() && (info.size() != knownSize || info.lastModified() != knownModified);
}

void DocumentFile::remember(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    knownPath = path;
    knownSize = bytes.size();
    knownModified = modified;
    // Only a file that ends with a line break can be followed by its end
    // (readEnd); the recovery journal wants the digest of any file.
    knownEndsWithLineBreak = bytes.endsWith('\n');
    // The bytes are let go of once hashed: the future would otherwise hold
    // them, a second copy of a large file, as long as the document.
    knownDigest = std::async(std::launch::async, [held = bytes]() mutable {
        const QByteArray digest = QCryptographicHash::hash(held, digestKind);
        held = QByteArray();
        return digest;
    });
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
