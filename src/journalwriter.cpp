#include "journalwriter.h"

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

// A file created, renamed or removed is only sure to stay so after a power
// cut once its folder is synced too.
void syncFolder(const QString &file)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void writeCopyNow(const QString &file, const RecoveryJournal::Header &header, const QString &text)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(ownerOnly)
        || out.write(RecoveryJournal::fullCopy(header, text)) < 0 || !out.commit()) {
        qWarning() << "recovery journal not written:" << file << out.errorString();
        return;
    }
    syncFolder(file);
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
    const RecoveryJournal::Replay replayed = RecoveryJournal::replay(in.readAll());
    in.close();
    if (replayed.ok)
        writeCopyNow(file, replayed.header, replayed.text);
}

void removeNow(const QString &file)
{
    if (QFile::remove(file))
        syncFolder(file);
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
