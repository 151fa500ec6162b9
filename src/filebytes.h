#ifndef FILEBYTES_H
#define FILEBYTES_H

#include <QByteArray>
#include <QString>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

// A file's bytes read on demand with pread(), never mapped: a file another
// program shrinks while it is open gives short reads here, where a mapping
// would bring SIGBUS. The last chunks read are kept in a small cache.
// Reads are safe from any thread.
class FileBytes
{
public:
    // What tells the file's bytes from another's without reading it all.
    struct Identity
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        // SHA-1 of the first and the last MiB.
        QByteArray digest;
        bool operator==(const Identity &o) const
        {
            return size == o.size && modifiedNs == o.modifiedNs && digest == o.digest;
        }
        bool operator!=(const Identity &o) const { return !(*this == o); }
    };

    static constexpr qint64 chunkSize = qint64(1) << 20;
    static constexpr int cachedChunks = 16;

    FileBytes();
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    // False with *error when the file cannot be opened for reading or is
    // not a regular file.
    bool open(const QString &path, QString *error);
    // Reads the bytes from another open file from now on (the same bytes:
    // a backup of the file taken before it is written in place).
    bool reopenFrom(const QString &path);
    void close();
    bool isOpen() const { return fd >= 0; }
    QString path() const { return filePath; }
    // The size when opened.
    qint64 size() const { return fileSize; }

    // Straight from the file into `buffer`; the count read. Fewer than asked
    // within size() marks the file as cut short (see truncated()).
    qint64 read(qint64 offset, char *buffer, qint64 length) const;
    // Through the cache; the missing tail of a cut-short file reads as
    // nothing (the result is shorter).
    QByteArray cached(qint64 offset, qint64 length) const;
    // A read came back short: another program shrank the file.
    bool truncated() const { return cutShort.load(); }

    // Whether `path` names the open file (by device and inode).
    bool isFile(const QString &path) const;

    Identity identity() const;
    // The identity of the file at `path` now; size -1 when there is none.
    static Identity identityOf(const QString &path);

private:
    struct Chunk
    {
        qint64 index;
        QByteArray bytes;
    };
    QByteArray chunk(qint64 index) const;
    static Identity identityOfFd(int fd);

    int fd = -1;
    QString filePath;
    qint64 fileSize = 0;
    mutable std::atomic<bool> cutShort{false};
    mutable std::mutex cacheLock;
    mutable std::list<Chunk> cache; // most recently used first
};

#endif
