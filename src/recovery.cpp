#include "recovery.h"

#include "documentjournal.h"
#include "journalbase.h"
#include "journalwriter.h"
#include "mdichild.h"
#include "safewrite.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString journalSuffix = QStringLiteral(".journal");
const QString lockSuffix = QStringLiteral(".lock");
const QString noteSuffix = QStringLiteral(".inplace");

// This editor's session: "<process id>-<start time>", locked for as long as
// the process runs. Its journals are "<session>-<serial>.journal".
struct Session
{
    QString name;
    std::unique_ptr<QLockFile> lock;
    bool ok = false;
    int serial = 0;
    int untitled = 0;
    int notes = 0;
};

Session &session()
{
    static Session current = [] {
        Session s;
        s.name = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch());
        const QString folder = Recovery::folder();
        if (!QDir().mkpath(folder)
            || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            qWarning() << "no recovery journals: cannot make" << folder;
            return s;
        }
        s.lock.reset(new QLockFile(folder + QLatin1Char('/') + s.name + lockSuffix));
        s.lock->setStaleLockTime(0);
        s.ok = s.lock->tryLock(0);
        if (s.ok)
            QFile::setPermissions(folder + QLatin1Char('/') + s.name + lockSuffix,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        else
            qWarning() << "no recovery journals: cannot lock" << folder;
        return s;
    }();
    return current;
}

// "<session>-<serial>.journal" (and ".inplace") belongs to "<session>".
QString sessionOf(const QString &journal)
{
    const QString name = journal.left(journal.lastIndexOf(QLatin1Char('.')));
    return name.left(name.lastIndexOf(QLatin1Char('-')));
}

// Whether two files hold the same bytes.
bool sameBytes(const QString &a, const QString &b)
{
    QFile one(a);
    QFile two(b);
    if (!one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly) || one.size() != two.size())
        return false;
    while (!one.atEnd()) {
        if (one.read(1 << 20) != two.read(1 << 20))
            return false;
    }
    return true;
}

} // namespace

Recovery::Recovery(QObject *parent)
    : QObject(parent)
    , writer(new JournalWriter(this))
{
    session();
    // The notes of writes in place go beside the journals, named after this
    // editor's session ("<session>-w<serial>.inplace").
    SafeWrite::setNotePlace([] {
        Session &s = session();
        if (!s.ok)
            return QString();
        return folder() + QLatin1Char('/') + s.name + QStringLiteral("-w") + QString::number(++s.notes) + noteSuffix;
    });
}

Recovery::~Recovery()
{
    for (const QPointer<DocumentJournal> &journal : qAsConst(journals)) {
        if (journal)
            journal->flush();
    }
    writer->waitForWrites();
    releaseLeftovers();
}

QString Recovery::folder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QLatin1String("/.local/state");
    return state + QLatin1String("/VarnEdit/recovery");
}

void Recovery::watch(MdiChild *child)
{
    Session &s = session();
    if (!s.ok || child->findChild<DocumentJournal *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    const QString file = folder() + QLatin1Char('/') + s.name + QLatin1Char('-') + QString::number(++s.serial)
                         + journalSuffix;
    const int untitled = child->path.isEmpty() ? ++s.untitled : 0;
    journals.append(new DocumentJournal(child, writer, file, untitled));
}

void Recovery::discard(MdiChild *child)
{
    if (auto *journal = child->findChild<DocumentJournal *>(QString(), Qt::FindDirectChildrenOnly))
        journal->discard();
}

void Recovery::quit()
{
    for (const QPointer<DocumentJournal> &journal : qAsConst(journals)) {
        if (journal)
            journal->discard();
    }
    journals.clear();
    writer->waitForWrites();
}

void Recovery::flushAll()
{
    for (const QPointer<DocumentJournal> &journal : qAsConst(journals)) {
        if (journal)
            journal->flush();
    }
    writer->waitForWrites();
}

void Recovery::waitForWrites()
{
    writer->waitForWrites();
}

QString Recovery::journalOf(MdiChild *child) const
{
    auto *journal = child->findChild<DocumentJournal *>(QString(), Qt::FindDirectChildrenOnly);
    return journal ? journal->fileName() : QString();
}

QString Recovery::newJournalFile(const QString &suffix)
{
    Session &s = session();
    if (!s.ok)
        return QString();
    return folder() + QLatin1Char('/') + s.name + QLatin1Char('-') + QString::number(++s.serial) + suffix;
}

QStringList Recovery::leftoverFiles(const QString &suffix)
{
    QStringList found;
    if (!session().ok)
        return found;
    const QDir dir(folder());
    for (const QString &name : dir.entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Time | QDir::Reversed)) {
        if (takeSession(sessionOf(name)))
            found.append(dir.filePath(name));
    }
    return found;
}

QVector<Recovery::Leftover> Recovery::leftovers()
{
    QVector<Leftover> found;
    const Session &s = session();
    if (!s.ok)
        return found;
    const QDir dir(folder());
    for (const QString &name : dir.entryList({QLatin1Char('*') + journalSuffix}, QDir::Files)) {
        if (!takeSession(sessionOf(name)))
            continue;
        QFile in(dir.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        Leftover leftover;
        leftover.file = in.fileName();
        leftover.replay = JournalBase::replay(in.readAll());
        leftover.written = QFileInfo(in).lastModified();
        // One that cannot be read is offered too, to be kept or thrown away.
        if (!leftover.replay.ok)
            qWarning() << "recovery journal cannot be read:" << leftover.file;
        found.append(leftover);
    }
    // The locks of editors that ended leaving nothing to recover.
    for (const QString &name : dir.entryList({QLatin1Char('*') + lockSuffix}, QDir::Files)) {
        const QString lockSession = name.left(name.size() - lockSuffix.size());
        if (!heldSessions.count(lockSession) && takeSession(lockSession))
            heldSessions.erase(lockSession);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Leftover &a, const Leftover &b) { return a.written < b.written; });
    return found;
}

bool Recovery::takeSession(const QString &name)
{
    if (name == session().name)
        return false;
    if (heldSessions.count(name))
        return true;
    // A session is taken when its lock can be: its editor is not running.
    std::unique_ptr<QLockFile> lock(new QLockFile(folder() + QLatin1Char('/') + name + lockSuffix));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    heldSessions[name] = std::move(lock);
    return true;
}

QVector<Recovery::InterruptedSave> Recovery::interruptedSaves()
{
    QVector<InterruptedSave> found;
    if (!session().ok)
        return found;
    const QDir dir(folder());
    for (const QString &name : dir.entryList({QLatin1Char('*') + noteSuffix}, QDir::Files)) {
        if (!takeSession(sessionOf(name)))
            continue;
        InterruptedSave save;
        save.file = dir.filePath(name);
        QFile in(save.file);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        if (!InterruptedWrite::decode(in.readAll(), &save.note)) {
            // Notes are written whole or not at all (through a temporary
            // file): one that cannot be read was damaged since, and names no
            // backup that could be offered.
            qWarning() << "note of a write in place cannot be read:" << save.file;
            QFile::remove(save.file);
            continue;
        }
        // The backup went once the new bytes were complete; where it was
        // still being made, or nothing was written yet, the file is whole.
        if (!QFileInfo::exists(save.note.backup) || !save.note.writing
            || sameBytes(save.note.backup, save.note.target)) {
            keepAsItIs(save);
            continue;
        }
        found.append(save);
    }
    return found;
}

bool Recovery::restore(const InterruptedSave &save, QString *error)
{
    const SafeWrite::Result result = SafeWrite::putBack(save.note.backup, save.note.target, save.note.modifiedNs);
    if (!result.ok) {
        *error = result.error;
        return false;
    }
    QFile::remove(save.file);
    return true;
}

void Recovery::keepAsItIs(const InterruptedSave &save)
{
    if (QFile::remove(save.note.backup) || !QFileInfo::exists(save.note.backup))
        QFile::remove(save.file);
}

void Recovery::forget(const Leftover &leftover)
{
    writer->remove(leftover.file);
}

void Recovery::releaseLeftovers()
{
    writer->waitForWrites();
    heldSessions.clear();
}

QString Recovery::documentName(const RecoveryJournal::Header &header)
{
    if (header.path.isEmpty() && header.untitled <= 0)
        return QStringLiteral("名称无法读出的文档");
    if (header.path.isEmpty())
        return QStringLiteral("未命名 %1").arg(header.untitled);
    return header.path;
}
