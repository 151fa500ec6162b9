#ifndef SAFEWRITE_H
#define SAFEWRITE_H

#include <QByteArray>
#include <QString>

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
// writable, or the file has more than one name), the file is written in
// place after its old bytes were copied to a backup beside it or in the
// user's cache folder; the backup is put back when the write fails and
// removed once the new bytes are complete and synced.
Result write(const QString &path, const QByteArray &bytes);

} // namespace SafeWrite

#endif
