#ifndef RECOVERYJOURNAL_H
#define RECOVERYJOURNAL_H

#include <QByteArray>
#include <QString>
#include <QVector>

// The recovery journal of one document with unsaved changes: what a crash,
// a kill or a power cut would otherwise lose. No widgets and no files: the
// bytes of a journal are made and read here, the caller writes them.
//
// A journal is a line naming its format, then records. Each record is one
// type byte, the payload's length (4 bytes, little-endian), the payload and
// a CRC-32 of type, length and payload (4 bytes, little-endian):
//   'H'  the header: JSON naming the document (its file, or the untitled
//        document's number) and the file's size and time of change then;
//   'T'  a full copy of the text, UTF-16LE;
//   'E'  one edit: position and removed length (4 bytes each,
//        little-endian), then the inserted text, UTF-16LE.
// A journal starts with H and T; edits are appended after them, and a
// compaction replaces the whole journal by H and a new T. Texts are the
// document's raw text: U+2029 between lines, positions in UTF-16 units.
namespace RecoveryJournal {

struct Header
{
    // The document's file; empty for an untitled document.
    QString path;
    // The untitled document's number ("未命名 2"); 0 for a file's.
    int untitled = 0;
    // The file as the journal began: its size (-1: there was none) and
    // time of change in milliseconds since the epoch.
    qint64 fileSize = -1;
    qint64 fileModified = 0;
};

// `removed` characters at `position` were replaced by `text`.
struct Edit
{
    int position = 0;
    int removed = 0;
    QString text;
};

bool operator==(const Edit &a, const Edit &b);

// Adds `next`, made after the edits in `edits`, folding it into the last one
// where the two touch (typing on, deleting what was just typed, backspace
// and delete next to it), so that a burst of typing is one record.
void addEdit(QVector<Edit> &edits, const Edit &next);

// Applies one edit; false (and `text` unchanged) when it does not fit.
bool apply(QString &text, const Edit &edit);

// A new journal: the header and a full copy of the text.
QByteArray fullCopy(const Header &header, const QString &text);
// The records that append these edits to a journal.
QByteArray edits(const QVector<Edit> &edits);

struct Replay
{
    // A header and a full copy were found: `text` holds the document.
    bool ok = false;
    // Every byte was a whole, sound record. False for a torn or damaged
    // tail: `text` is then what the records before it give.
    bool complete = false;
    Header header;
    QString text;
    int editsApplied = 0;
};

// Reads a journal back: the full copy, then every sound edit after it, up to
// the first record that is cut off, damaged or does not fit the text.
Replay replay(const QByteArray &bytes);

// Whether the edits appended since the last full copy (`editCount` records,
// `editBytes` bytes) make a journal worth compacting to a full copy of
// `copyBytes` bytes.
bool worthCompacting(int editCount, qint64 editBytes, qint64 copyBytes);

} // namespace RecoveryJournal

#endif
