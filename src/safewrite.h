#ifndef SAFEWRITE_H
#define SAFEWRITE_H

#include <QByteArray>
#include <QString>

#include <functional>

struct stat;

// Replacing a file's bytes so that a failure at any point leaves the old
// bytes on disk, and so that the file stays the same file: its permission
// bits, owner, group, extended attributes (ACLs among them) and its other
// hard links.
namespace SafeWrite {

struct Result
{
    bool ok = false;
    // The system's reason when not, for the error box.
    QString error;
    // The file itself was opened and written to (in place), whatever the
    // outcome: its modification time changed.
    bool touched = false;
};

// The new bytes go to a temporary file beside the old one that replaces it
// once complete and synced. Where that cannot be (the folder is not
// writable, the file has more than one name, or the temporary file cannot
// be given the file's owner and group), the file is written in
// place after its old bytes were copied to a backup beside it or in the
// user's cache folder; the backup is put back when the write fails and
// removed once the new bytes are complete and synced.
Result write(const QString &path, const QByteArray &bytes);

// The new bytes of a write made in pieces, for a text too big to hold in
// memory whole.
struct Stream
{
    qint64 size = 0;
    // The bytes whole, where they are in memory (then `read` is not used).
    const char *data = nullptr;
    // Fills `buffer` with up to `capacity` bytes from `offset`: the count,
    // or -1 to stop the write (a failure or a cancel; `error` says which).
    std::function<qint64(qint64 offset, char *buffer, qint64 capacity, QString *error)> read;
    // The file is about to be written in place: the old bytes that `read`
    // takes from it are from now on to be read from `backup` (a copy of
    // them). False stops the write before it touches the file.
    std::function<bool(const QString &backup)> oldBytesAt;
};
// The same write as above, with the bytes from `stream`: a failure or a
// stop at any point leaves the old bytes on disk.
Result write(const QString &path, const Stream &stream);

// Where a write in place notes what it does while it runs (see
// InterruptedWrite): `place` gives the name of a new note, empty for none.
// Without a place no notes are written.
void setNotePlace(const std::function<QString()> &place);

// Puts a backup's bytes back into the file in place (so that it stays the
// same file), gives it back its time of change and removes the backup.
Result putBack(const QString &backup, const QString &target, qint64 modifiedNs);

// Whether the file `old` is to be written in place because the temporary
// file, once given its owner and group as far as this user may (`made`),
// would change its hands: its owner or group differ. A file this user may
// not write (`fileWritable` false) is replaced all the same, as its folder
// allows.
bool inPlaceToKeepOwner(const struct stat &old, const struct stat &made, bool fileWritable);

// Syncs the folder of `file`: a file created, renamed or removed there is
// only sure to stay so after a power cut once its folder is synced too.
void syncFolder(const QString &file);

} // namespace SafeWrite

#endif
