#ifndef LARGESAVE_H
#define LARGESAVE_H

#include "piecetable.h"
#include "safewrite.h"

#include <QString>

#include <atomic>
#include <functional>

// Writing a piece table's text to a file without holding it in memory: the
// pieces are streamed through SafeWrite (a temporary file beside the target
// renamed over it, or in place after a backup), so that a failure or a
// cancel at any point leaves the old file whole.
namespace LargeSave {

// Whether the folder of `path` has room for `size` more bytes (the new
// file beside the old one); false with *error saying how much is missing.
bool hasRoom(const QString &path, qint64 size, QString *error);

struct Job
{
    QString path;
    PieceTable::Snapshot text;
    // Reads the original's bytes straight (any thread): the count read.
    std::function<qint64(qint64 offset, char *buffer, qint64 length)> readOriginal;
    // See SafeWrite::Stream::oldBytesAt.
    std::function<bool(const QString &backup)> oldBytesAt;
    const std::atomic<bool> *cancelled = nullptr;
    // Called with the percentage written now and then.
    std::function<void(int percent)> progress;
};

// Runs on the calling thread.
SafeWrite::Result run(const Job &job);

} // namespace LargeSave

#endif
