#ifndef RECOVERYJOURNAL_H
#define RECOVERYJOURNAL_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

#include "textfile.h"

// The recovery journal of one document with unsaved changes: what a crash,
// a kill or a power cut would otherwise lose. No widgets and no files: the
// bytes of a journal are made and read here, the caller writes them.
//
// A journal is a line naming its format, then records. Each record is one
// type byte, the payload's length (4 bytes, little-endian), the payload and
// a CRC-32 of type, length and payload (4 bytes, little-endian):
//   'H'  the header: JSON naming the document (its file, or the untitled
//        document's number), the file's size and time of change then, and
//        the encoding, byte-order mark and line ending its saves write;
//   'T'  a full copy of the text, UTF-16LE;
//   'E'  one edit: position and removed length (4 bytes each,
//        little-endian), then the inserted text, UTF-16LE.
// A journal starts with H and T; edits are appended after them, and a
// compaction replaces the whole journal by H and a new T. Texts are the
// document's raw text: U+2029 between lines, positions in UTF-16 units.
//
// The journal of a long document starts without a copy of its text: H,
// then
//   'F'  the file the document's unmodified text was read from or saved
//        to: JSON with its size, times of change and status change, inode
//        and device, the digest of its bytes, their encoding and the
//        length of the text they read as;
// and edits after it, against that text. It replays only onto that file,
// unchanged (see JournalBase); a compaction turns it into H and T.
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
    // What the document's saves write: the format its file was read in or
    // the one chosen since. None where the journal does not say (one of an
    // editor that did not record it, or naming an encoding not known here):
    // the recovered document then keeps the format its file is read in.
    std::optional<TextFile::Format> format;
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
    // A full copy was found: `text` holds the document, as far as it could
    // be read.
    bool ok = false;
    // Nothing was lost: every record was whole and sound, or a single
    // flipped bit in it could be put right.
    bool complete = false;
    Header header;
    QString text;
    int editsApplied = 0;

    // What could not be read, where `complete` is false.
    // The header was damaged: the document's file is not known.
    bool headerLost = false;
    // The full copy was cut off: `text` begins with what there was of it.
    bool textCut = false;
    // The full copy was damaged: `text` holds it as it was read.
    bool textDamaged = false;
    // Damaged edits that were applied as they were read, and edits that
    // could not be applied (unreadable, or not fitting the text).
    int editsDamaged = 0;
    int editsLost = 0;
    // Bytes between sound records that were no record at all.
    int bytesUnread = 0;
    // The journal ends in a record that is cut off or damaged (a write cut
    // short by a crash or power cut): `text` is what the records before it
    // give.
    bool tornEnd = false;
    // A journal begun on its file ('F') whose file is no longer what the
    // edits were made to: why, and `text` is empty.
    QString baseLost;
};

// Reads a journal back: the full copy, then every edit after it. Damage does
// not end the reading: a record with one flipped bit is put right; past a
// record that cannot be, reading goes on at the next sound record; a damaged
// edit whose place and length still fit is applied as read. A sound edit
// that does not fit the text ends the edits there (those after it are
// lost).
Replay replay(const QByteArray &bytes);

// Whether the edits appended since the last full copy (`editCount` records,
// `editBytes` bytes) make a journal worth compacting to a full copy of
// `copyBytes` bytes.
bool worthCompacting(int editCount, qint64 editBytes, qint64 copyBytes);

// The file a journal begun without a copy ('F') replays onto.
struct FileBase
{
    qint64 size = -1;
    qint64 modifiedNs = 0; // st_mtime
    qint64 changedNs = 0;  // st_ctime
    quint64 inode = 0;
    quint64 device = 0;
    // The digest of the file's bytes (DocumentFile::digestOf), in hex.
    QByteArray digest;
    // The encoding they were read in (a name QTextCodec knows), and the
    // length of the document's raw text they read as.
    QByteArray codec;
    int length = 0;
};

// A new journal begun on its file: the header and the file's record.
QByteArray onFile(const Header &header, const FileBase &base);
// Whether `bytes` is such a journal (as far as its first records tell).
bool isOnFile(const QByteArray &bytes);

// The text a journal begun on its file applies its edits to: the file of
// `header` read again, which must still be the one `base` names; empty with
// `why` where it is not (changed or gone).
using BaseText = std::function<QString(const Header &header, const FileBase &base, QString *why)>;
// Reads either kind of journal, as replay() does; a journal begun on its
// file gets its text from `baseText`.
Replay replay(const QByteArray &bytes, const BaseText &baseText);

} // namespace RecoveryJournal

#endif
