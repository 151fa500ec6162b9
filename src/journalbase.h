#ifndef JOURNALBASE_H
#define JOURNALBASE_H

#include <QByteArray>
#include <QString>

#include "recoveryjournal.h"

// The file side of a recovery journal begun without a copy of the text
// (see RecoveryJournal's 'F' record): what identifies the file on disk,
// and replaying such a journal onto the file, which must be byte for byte
// what the edits were made to. No widgets; safe on any thread.
namespace JournalBase {

// The file's size, times, inode and device as the system gives them now;
// false when it is no regular file.
bool identify(const QString &path, RecoveryJournal::FileBase *base);
// Whether the file is still the one `base` was identified as: same size,
// times, inode and device (what a change by any program alters; the status
// change time cannot be set back).
bool sameFile(const RecoveryJournal::FileBase &a, const RecoveryJournal::FileBase &b);

// The document's raw text for a file's decoded text (TextFile::decode):
// every "\n", and every character the text widget turns into a line break,
// a U+2029, as the widget holds it.
QString rawText(QString decoded);

// Reads either kind of journal (RecoveryJournal::replay, with its care for
// damage). One begun on its file replays onto the file read again, which
// must have the digest and read as the length that were journalled;
// `baseLost` says why not when the file changed or is gone.
RecoveryJournal::Replay replay(const QByteArray &bytes);

} // namespace JournalBase

#endif
