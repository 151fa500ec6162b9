#include "recovery.h"

#include "documentjournal.h"
#include "journalbase.h"
#include "journalwriter.h"
#include "mdichild.h"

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

// This editor's session: "<process id>-<start time>", locked for as long as
// the process runs. Its journals are "<session>-<serial>.journal".
struct Session
{
    QString name;
    std::unique_ptr<QLockFile> lock;
    bool ok = false;
    int serial = 0;
    int untitled = 0;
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

// "<session>-<serial>.journal" belongs to "<session>".
QString sessionOf(const QString &journal)
{
    const QString name = journal.left(journal.size() - journalSuffix.size());
    return name.left(name.lastIndexOf(QLatin1Char('-')));
}

} // namespace

Recovery::Recovery(QObject *parent)
    : QObject(parent)
    , writer(new JournalWriter(this))
{
    session();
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

QVector<Recovery::Leftover> Recovery::leftovers()
{
    QVector<Leftover> found;
    const Session &s = session();
    if (!s.ok)
        return found;
    const QDir dir(folder());
    QSet<QString> running;
    // A session is taken when its lock can be: its editor is not running.
    auto take = [&](const QString &name) {
        if (name == s.name || running.contains(name))
            return false;
        if (heldSessions.count(name))
            return true;
        std::unique_ptr<QLockFile> lock(new QLockFile(dir.filePath(name + lockSuffix)));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            running.insert(name);
            return false;
        }
        heldSessions[name] = std::move(lock);
        return true;
    };
    for (const QString &name : dir.entryList({QLatin1Char('*') + journalSuffix}, QDir::Files)) {
        if (!take(sessionOf(name)))
            continue;
        QFile in(dir.filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        Leftover leftover;
        leftover.file = in.fileName();
        leftover.replay = JournalBase::replayAny(in.readAll());
        leftover.written = QFileInfo(in).lastModified();
        if (leftover.replay.ok)
            found.append(leftover);
        else
            qWarning() << "recovery journal cannot be read:" << leftover.file;
    }
    // The locks of editors that ended leaving nothing to recover.
    for (const QString &name : dir.entryList({QLatin1Char('*') + lockSuffix}, QDir::Files)) {
        const QString lockSession = name.left(name.size() - lockSuffix.size());
        if (!heldSessions.count(lockSession) && take(lockSession))
            heldSessions.erase(lockSession);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Leftover &a, const Leftover &b) { return a.written < b.written; });
    return found;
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
    if (header.path.isEmpty())
        return QStringLiteral("未命名 %1").arg(header.untitled);
    return header.path;
}
