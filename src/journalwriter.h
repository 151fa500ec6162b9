#ifndef JOURNALWRITER_H
#define JOURNALWRITER_H

#include <QObject>
#include <QString>

#include <future>

#include "recoveryjournal.h"

class QThread;

// Writes recovery journals on a thread of its own, so that the disk (and
// syncing it) never holds up typing. Requests run one after another in the
// order they were made; every write is synced to disk before the next.
// Journals are created readable and writable by their owner only.
class JournalWriter : public QObject
{
    Q_OBJECT

public:
    explicit JournalWriter(QObject *parent = nullptr);
    // Finishes every request made, then ends the thread.
    ~JournalWriter() override;

    // Replaces `file` with a new journal holding a full copy of `text`; the
    // old journal stays whole until the new one is.
    void writeCopy(const QString &file, const RecoveryJournal::Header &header, const QString &text);
    // Replaces `file` with a new journal begun on the document's file,
    // `base` with the digest of its bytes once `digest` has it, followed
    // by `records` (edits).
    void writeOnFile(const QString &file, const RecoveryJournal::Header &header,
                     const RecoveryJournal::FileBase &base, const std::shared_future<QByteArray> &digest,
                     const QByteArray &records);
    // Appends records to `file`, if it is there.
    void append(const QString &file, const QByteArray &records);
    // Replaces `file` by a full copy of what it replays to (a journal begun
    // on its file too, while that file is unchanged).
    void compact(const QString &file);
    void remove(const QString &file);
    // Returns once every request made so far is done.
    void waitForWrites();

private:
    QThread *thread;
    QObject *worker;
};

#endif
