#include "largesave.h"

#include <QFileInfo>

#include <cstring>
#include <sys/statvfs.h>

namespace LargeSave {

bool hasRoom(const QString &path, qint64 size, QString *error)
{
    struct statvfs fs;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::statvfs(folder.constData(), &fs) != 0)
        return true; // the write itself tells what is wrong
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    // A little more than the bytes: the file system's own blocks.
    const qint64 needed = size + size / 64 + (qint64(1) << 20);
    if (free >= needed)
        return true;
    if (error)
        *error = QStringLiteral("磁盘空间不足：保存需要 %1 MiB，%2 只有 %3 MiB 可用。请另存到有空间的位置。")
                     .arg((needed + (1 << 20) - 1) >> 20)
                     .arg(QFileInfo(path).absolutePath())
                     .arg(free >> 20);
    return false;
}

SafeWrite::Result run(const Job &job)
{
    SafeWrite::Stream stream;
    stream.size = job.text.size;
    stream.oldBytesAt = job.oldBytesAt;
    // The offsets come in order: the walk goes on from the last piece.
    size_t piece = 0;
    qint64 pieceAt = 0;
    int lastPercent = -1;
    stream.read = [&](qint64 offset, char *buffer, qint64 capacity, QString *error) -> qint64 {
        if (job.cancelled && job.cancelled->load()) {
            *error = QStringLiteral("保存已取消");
            return -1;
        }
        if (offset < pieceAt) {
            piece = 0;
            pieceAt = 0;
        }
        const std::vector<PieceTable::Piece> &pieces = job.text.pieces;
        qint64 done = 0;
        while (done < capacity && piece < pieces.size()) {
            const PieceTable::Piece &p = pieces[piece];
            const qint64 at = offset + done;
            if (at >= pieceAt + p.length) {
                pieceAt += p.length;
                ++piece;
                continue;
            }
            const qint64 from = at - pieceAt;
            const qint64 n = qMin(capacity - done, p.length - from);
            if (p.added) {
                memcpy(buffer + done, job.text.add.constData() + p.start + from, size_t(n));
            } else if (job.readOriginal(p.start + from, buffer + done, n) != n) {
                *error = QStringLiteral("文件已被其他程序改短，无法保存其中未改动的部分");
                return -1;
            }
            done += n;
        }
        if (job.progress && stream.size > 0) {
            const int percent = int((offset + done) * 100 / stream.size);
            if (percent != lastPercent)
                job.progress(lastPercent = percent);
        }
        return done;
    };
    return SafeWrite::write(job.path, stream);
}

} // namespace LargeSave
