#ifndef DOCUMENTFILE_H
#define DOCUMENTFILE_H

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QObject>

#include <future>

#include "diskstamp.h"
#include "textfile.h"

class QFileSystemWatcher;
class QTimer;

// The file behind one document: reading it in the right encoding, writing
// it back in the same form, and noticing when another program changes or
// removes it. No widgets: the document asks the user.
class DocumentFile : public QObject
{
    Q_OBJECT

public:
    explicit DocumentFile(QObject *parent = nullptr);

    // Files above this size are only opened after asking.
    static const qint64 largeFileBytes = 64 * 1024 * 1024;
    // The most the editor holds: larger files are refused before anything
    // is read.
    static const qint64 maxFileBytes = 512 * 1024 * 1024;
    // Why a file of `size` bytes is refused.
    static QString tooLargeText(qint64 size);

    struct Read
    {
        bool ok = false;
        QString error;        // why not, for the error box
        TextFile::Decoded decoded;
        QString encodingName; // as the status bar shows it
        // Chosen by the probe, not asked for; and where that is a guess, the
        // other encodings the file may be in.
        bool probed = false;
        QList<QByteArray> otherEncodings;
        // Only the bytes added at the end were read: `decoded` holds their
        // text, to be appended.
        bool appended = false;
    };
    // Only regular files are read: a folder, a pipe or a device is refused
    // before anything could block on it, and so is a file over
    // maxFileBytes. An empty `codec` lets the probe and its second opinion
    // choose.
    Read read(const QString &path, const QByteArray &codec = QByteArray());
    // Reads the file again after another program changed it: when it only
    // grew and what was there before is unchanged, just the new end (a log
    // being written); otherwise the whole file, in the same encoding.
    Read readChange(const QString &path);
    // The digest the file's bytes are known by.
    static QByteArray digestOf(const QByteArray &bytes);
    // The size of the file as last read or written.
    qint64 knownFileSize() const { return knownSize; }
    // The digest of the bytes `path` had when last read or written
    // (digestOf those bytes), as it becomes ready; none for another file.
    std::shared_future<QByteArray> knownBytesDigest(const QString &path) const
    {
        return path == knownPath ? knownDigest : std::shared_future<QByteArray>();
    }

    // Writes the text in the file's format; the old file stays whole until
    // the new one is complete, and keeps its permissions. `error` tells why
    // not.
    bool write(const QString &path, const QString &text, QString *error);
    // The same for the text already encoded in the file's format.
    bool writeEncoded(const QString &path, const QByteArray &bytes, QString *error);
    // The same for bytes of any file (the HTML export).
    static bool writeBytes(const QString &path, const QByteArray &bytes, QString *error);

    // Whether `path` is the file last read or written and is no longer what
    // it was then: another file in its place, another size or time, or,
    // where those could not show a change (see DiskStamp::inDoubt), other
    // bytes.
    bool changedOnDisk(const QString &path);

    // Whether the user may write the file `path` (an existing one): not so
    // when its permissions forbid it, it is immutable or its file system is
    // mounted read-only, which stops root as well.
    static bool isWritable(const QString &path);

    // The file was deleted or renamed by another program since.
    bool isMissing() const { return missing; }

    TextFile::Format format;

    // Changes on disk are reported this long after the first of them, all
    // at once: a program writing a file in many small steps causes one read.
    static const int settleMs = 500;

signals:
    // Another program changed the file.
    void changed();
    // The file is gone from its place on disk, or there again.
    void missingChanged(bool missing);

private:
    void remember(const QString &path, const QByteArray &bytes, const DiskStamp &stamp);
    void setMissing(bool missing);
    void watch(const QString &path);
    void fileChanged(const QString &path);
    void directoryChanged(const QString &path);
    void settled();
    bool readEnd(const QString &path, Read *result);
    void knownSeenNow();
    void verify();

    QFileSystemWatcher *watcher;
    QTimer *settle;
    QString knownPath;
    qint64 knownSize = -1;
    // The file as last read or written, and when it was seen so.
    DiskStamp knownStamp;
    timespec knownSeenAt{};
    // A stamp in doubt is confirmed by the bytes once the doubt is past, on
    // a thread of its own: a save soon after does not read the file first.
    QTimer *confirm;
    std::shared_future<QByteArray> confirmedDigest;
    DiskStamp confirmedStamp;
    timespec confirmedAt{};
    // A digest of the bytes as last read or written, and whether they ended
    // with a line break: the test of "only grew", of a change that left the
    // stamp as it was, and what the recovery journal of a long document
    // names its file by. Taken on a thread of its own: a read or a save
    // does not wait for it.
    std::shared_future<QByteArray> knownDigest;
    QByteArray digestOfKnown() const;
    void setDigest(const QByteArray &digest);
    bool knownEndsWithLineBreak = false;
    bool missing = false;
};

#endif
