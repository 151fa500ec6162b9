#ifndef LARGEJOURNAL_H
#define LARGEJOURNAL_H

#include "filebytes.h"

#include <QByteArray>
#include <QString>

#include <vector>

class LargeDocument;

// The recovery journal of a large document: the file's identity and the
// edits made to it, never a copy of the file. Records are framed as in
// RecoveryJournal (type, length and payload, CRC-32), after a line naming
// the format:
//   'I'  the file: JSON with its path, size, time of change (ns) and the
//        digest of its first and last MiB (see FileBytes::Identity);
//   '+'  insert: offset (8 bytes, little-endian) and the bytes;
//   '-'  remove: offset and length (8 bytes each);
//   'C'  a replace all: its count (4 bytes), then for each offset, length
//        (8 bytes each), the replacement's length (4 bytes) and bytes;
//   '(' ')'  the start and end of one step of undo;
//   '<' '>'  an undo and a redo.
// The journal replays only onto the same file, unchanged.
namespace LargeJournal {

struct Header
{
    QString path;
    FileBytes::Identity identity;
};

enum class Kind : char {
    Insert = '+',
    Remove = '-',
    Replace = 'C',
    Begin = '(',
    End = ')',
    Undo = '<',
    Redo = '>',
};

struct Cut
{
    qint64 offset = 0, length = 0;
    QByteArray with;
};

struct Operation
{
    Kind kind = Kind::Insert;
    qint64 offset = 0;
    qint64 length = 0;
    QByteArray bytes;
    std::vector<Cut> cuts;
};

// The start of a journal: the format line and the file.
QByteArray start(const Header &header);
// One record to append.
QByteArray record(const Operation &operation);
QByteArray insertRecord(qint64 offset, const QByteArray &bytes);
QByteArray removeRecord(qint64 offset, qint64 length);
QByteArray markRecord(Kind kind);

struct Read
{
    // A header was read.
    bool ok = false;
    Header header;
    std::vector<Operation> operations;
    // The journal ends in a record cut short or damaged (a crash while it
    // was written); what came before it is kept.
    bool damagedTail = false;
    QString error;
};
Read read(const QByteArray &journal);

// Opens `doc` on the journalled file and makes the edits again. False with
// *error (for the user) when the file is gone or is no longer the one the
// edits were made to: nothing is replayed then.
bool replay(const Read &journal, LargeDocument &doc, QString *error);

} // namespace LargeJournal

#endif
