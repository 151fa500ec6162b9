#include "filebytes.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileBytes::FileBytes() = default;

FileBytes::~FileBytes()
{
    close();
}

bool FileBytes::open(const QString &path, QString *error)
{
    close();
    const int f = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (f < 0 || ::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error)
            *error = f < 0 ? qt_error_string(errno) : QStringLiteral("不是普通文件");
        if (f >= 0)
            ::close(f);
        return false;
    }
    fd = f;
    filePath = path;
    fileSize = st.st_size;
    cutShort = false;
    return true;
}

bool FileBytes::reopenFrom(const QString &path)
{
    const int f = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (f < 0)
        return false;
    // dup2 swaps the descriptor at once for every thread reading through it.
    const bool ok = ::dup2(f, fd) >= 0;
    ::close(f);
    return ok;
}

void FileBytes::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    std::lock_guard<std::mutex> lock(cacheLock);
    cache.clear();
}

qint64 FileBytes::read(qint64 offset, char *buffer, qint64 length) const
{
    if (fd < 0 || offset < 0 || length <= 0)
        return 0;
    length = qMin(length, fileSize - offset);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, buffer + done, size_t(length - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    if (done < length)
        cutShort = true;
    return done;
}

QByteArray FileBytes::chunk(qint64 index) const
{
    {
        std::lock_guard<std::mutex> lock(cacheLock);
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->index == index) {
                cache.splice(cache.begin(), cache, it);
                return cache.front().bytes;
            }
        }
    }
    const qint64 start = index * chunkSize;
    QByteArray bytes(int(qMax<qint64>(0, qMin(chunkSize, fileSize - start))), Qt::Uninitialized);
    bytes.resize(int(read(start, bytes.data(), bytes.size())));
    std::lock_guard<std::mutex> lock(cacheLock);
    cache.push_front(Chunk{index, bytes});
    while (cache.size() > size_t(cachedChunks))
        cache.pop_back();
    return bytes;
}

QByteArray FileBytes::cached(qint64 offset, qint64 length) const
{
    QByteArray out;
    if (offset < 0 || length <= 0 || offset >= fileSize)
        return out;
    length = qMin(length, fileSize - offset);
    out.reserve(int(length));
    while (length > 0) {
        const QByteArray c = chunk(offset / chunkSize);
        const qint64 at = offset % chunkSize;
        if (at >= c.size())
            break; // cut short
        const qint64 n = qMin<qint64>(length, c.size() - at);
        out.append(c.constData() + at, int(n));
        offset += n;
        length -= n;
    }
    return out;
}

FileBytes::Identity FileBytes::identityOfFd(int f)
{
    Identity id;
    struct stat st;
    if (f < 0 || ::fstat(f, &st) != 0)
        return id;
    id.size = st.st_size;
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray buffer(int(qMin<qint64>(chunkSize, id.size)), Qt::Uninitialized);
    auto readAt = [&](qint64 offset) {
        qint64 done = 0;
        while (done < buffer.size()) {
            const ssize_t n = ::pread(f, buffer.data() + done, size_t(buffer.size() - done), offset + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        hash.addData(buffer.constData(), int(done));
    };
    readAt(0);
    if (id.size > chunkSize)
        readAt(id.size - qMin<qint64>(chunkSize, id.size));
    id.digest = hash.result();
    return id;
}

bool FileBytes::isFile(const QString &path) const
{
    struct stat own, other;
    return fd >= 0 && ::fstat(fd, &own) == 0 && ::stat(QFile::encodeName(path).constData(), &other) == 0
           && own.st_dev == other.st_dev && own.st_ino == other.st_ino;
}

FileBytes::Identity FileBytes::identity() const
{
    return identityOfFd(fd);
}

FileBytes::Identity FileBytes::identityOf(const QString &path)
{
    const int f = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (f < 0)
        return Identity();
    const Identity id = identityOfFd(f);
    ::close(f);
    return id;
}
