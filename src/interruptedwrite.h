#ifndef INTERRUPTEDWRITE_H
#define INTERRUPTEDWRITE_H

#include <QByteArray>
#include <QString>

// The note a write in place leaves while it runs (see SafeWrite), so that a
// crash, a kill or a power cut in the middle of it is found at the next
// start: which file was being written and where its old bytes are kept. No
// widgets and no files here: the bytes of a note are made and read.
namespace InterruptedWrite {

struct Note
{
    // The file written in place.
    QString target;
    // The copy of its old bytes.
    QString backup;
    // False while the backup is being made (the file is untouched still),
    // true once the file itself is being written.
    bool writing = false;
    // The file before the write: its size and time of change (nanoseconds
    // since the epoch), which a restored file is given back.
    qint64 size = 0;
    qint64 modifiedNs = 0;
};

QByteArray encode(const Note &note);
// False for bytes that are no whole note.
bool decode(const QByteArray &bytes, Note *note);

} // namespace InterruptedWrite

#endif
