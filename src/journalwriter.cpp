#include "journalwriter.h"

#include "journalbase.h"
#include "safewrite.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void writeNew(const QString &file, const QByteArray &bytes)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(ownerOnly) || out.write(bytes) < 0
        || !out.commit()) {
        qWarning() << "recovery journal not written:" << file << out.errorString();
        return;
    }
    SafeWrite::syncFolder(file);
}

void writeCopyNow(const QString &file, const RecoveryJournal::Header &header, const QString &text)
{
    writeNew(file, RecoveryJournal::fullCopy(header, text));
}

// The digest is taken on a thread of the document's file when it reads or
// writes it; waited for here, never on the editor's thread.
void writeOnFileNow(const QString &file, const RecoveryJournal::Header &header, RecoveryJournal::FileBase base,
                    const std::shared_future<QByteArray> &digest, const QByteArray &records)
{
    base.digest = digest.valid() ? digest.get().toHex() : QByteArray();
    if (base.digest.isEmpty()) {
        qWarning() << "recovery journal not written, no digest of the file:" << file;
        return;
    }
    writeNew(file, RecoveryJournal::onFile(header, base) + records);
}

void appendNow(const QString &file, const QByteArray &records)
{
    // Edits mean nothing without the copy they follow.
    if (!QFileInfo::exists(file))
        return;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append) || out.write(records) != records.size()
        || !out.flush() || ::fdatasync(out.handle()) != 0)
        qWarning() << "recovery journal not appended:" << file << out.errorString();
}

void compactNow(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const RecoveryJournal::Replay replayed = JournalBase::replay(in.readAll());
    in.close();
    if (replayed.ok && replayed.baseLost.isEmpty())
        writeCopyNow(file, replayed.header, replayed.text);
}

void removeNow(const QString &file)
{
    if (QFile::remove(file))
        SafeWrite::syncFolder(file);
}

} // namespace

JournalWriter::JournalWriter(QObject *parent)
    : QObject(parent)
    , thread(new QThread)
    , worker(new QObject)
{
    thread->setObjectName(QStringLiteral("recovery journal"));
    worker->moveToThread(thread);
    thread->start(QThread::LowPriority);
}

JournalWriter::~JournalWriter()
{
    waitForWrites();
    thread->quit();
    thread->wait();
    delete worker;
    delete thread;
}

void JournalWriter::writeCopy(const QString &file, const RecoveryJournal::Header &header, const QString &text)
{
    QMetaObject::invokeMethod(worker, [file, header, text] { writeCopyNow(file, header, text); }, Qt::QueuedConnection);
}

void JournalWriter::writeOnFile(const QString &file, const RecoveryJournal::Header &header,
                                const RecoveryJournal::FileBase &base, const std::shared_future<QByteArray> &digest,
                                const QByteArray &records)
{
    QMetaObject::invokeMethod(
        worker, [file, header, base, digest, records] { writeOnFileNow(file, header, base, digest, records); },
        Qt::QueuedConnection);
}

void JournalWriter::append(const QString &file, const QByteArray &records)
{
    QMetaObject::invokeMethod(worker, [file, records] { appendNow(file, records); }, Qt::QueuedConnection);
}

void JournalWriter::compact(const QString &file)
{
    QMetaObject::invokeMethod(worker, [file] { compactNow(file); }, Qt::QueuedConnection);
}

void JournalWriter::remove(const QString &file)
{
    QMetaObject::invokeMethod(worker, [file] { removeNow(file); }, Qt::QueuedConnection);
}

void JournalWriter::waitForWrites()
{
    QMetaObject::invokeMethod(worker, [] {}, Qt::BlockingQueuedConnection);
}
