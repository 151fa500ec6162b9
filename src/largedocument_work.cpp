#include "largedocument_p.h"

#include "largesave.h"
#include "largesearch.h"

#include <QFileInfo>
#include <QPointer>

#include <cstring>

// The work of a large document done on a thread: find, replace all, save.

namespace {

// Reads a snapshot's bytes straight from the file (no cache), for the
// threads that go through all of it.
qint64 readSnapshot(const PieceTable::Snapshot &text, const FileBytes &file, qint64 offset, char *buffer,
                    qint64 length)
{
    qint64 done = 0, pos = 0;
    for (const PieceTable::Piece &p : text.pieces) {
        if (done >= length)
            break;
        const qint64 at = offset + done;
        if (at >= pos + p.length) {
            pos += p.length;
            continue;
        }
        const qint64 from = at - pos;
        const qint64 n = qMin(length - done, p.length - from);
        if (p.added) {
            memcpy(buffer + done, text.add.constData() + p.start + from, size_t(n));
        } else if (file.read(p.start + from, buffer + done, n) != n) {
            return done;
        }
        done += n;
        pos += p.length;
    }
    return done;
}

} // namespace

// --- the threads ---

bool LargeDocument::startWork(std::function<void()> work)
{
    if (d->busy)
        return false;
    d->join();
    d->cancel = false;
    d->busy = true;
    d->worker = std::thread(std::move(work));
    return true;
}

void LargeDocument::workDone(std::function<void()> then)
{
    QPointer<LargeDocument> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, then] {
            if (!self)
                return;
            self->d->join();
            self->d->busy = false;
            self->d->saving = false;
            then();
        },
        Qt::QueuedConnection);
}

void LargeDocument::reportProgress(int percent, const QString &what)
{
    QPointer<LargeDocument> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, percent, what] {
            if (self)
                emit self->progress(percent, what);
        },
        Qt::QueuedConnection);
}

static LargeSearch::Task searchTask(const PieceTable::Snapshot &text, const FileBytes &file,
                                    const LargeDocument::FindOptions &options, const LargeEncoding::Choice &encoding,
                                    char breakByte)
{
    LargeSearch::Task task;
    const FileBytes *source = &file;
    task.read = [text, source](qint64 offset, char *buffer, qint64 length) {
        return readSnapshot(text, *source, offset, buffer, length);
    };
    task.size = text.size;
    TextSearch::Options o;
    o.caseSensitive = options.caseSensitive;
    o.wholeWords = options.wholeWord;
    o.regularExpression = options.regex;
    task.query = TextSearch::Query(options.term, o);
    task.encoding = encoding;
    task.breakByte = breakByte;
    return task;
}

void LargeDocument::find(const FindOptions &options, qint64 from)
{
    LargeSearch::Task task = searchTask(d->table.snapshot(), d->file, options, d->encoding, d->breakByte);
    task.cancelled = &d->cancel;
    const QString what = QStringLiteral("查找");
    task.progress = [this, what, last = -1](int percent) mutable {
        if (percent / 5 != last / 5)
            reportProgress(last = percent, what);
    };
    const bool backward = options.backward;
    const bool started = startWork([this, task, from, backward] {
        const LargeSearch::Match match = LargeSearch::find(task, from, backward);
        const bool stopped = d->cancel.load();
        workDone([this, match, stopped] {
            if (match.offset >= 0 && !stopped)
                emit found(match.offset, match.length);
            else
                emit notFound();
        });
    });
    if (!started)
        QMetaObject::invokeMethod(this, &LargeDocument::notFound, Qt::QueuedConnection);
}

void LargeDocument::replaceAll(const FindOptions &options, const QString &replacement)
{
    if (isReadOnly()) {
        QMetaObject::invokeMethod(this, [this] { emit replaced(0); }, Qt::QueuedConnection);
        return;
    }
    const PieceTable::Snapshot text = d->table.snapshot();
    LargeSearch::Task task = searchTask(text, d->file, options, d->encoding, d->breakByte);
    task.cancelled = &d->cancel;
    const QString what = QStringLiteral("全部替换");
    task.progress = [this, what, last = -1](int percent) mutable {
        if (percent != last)
            reportProgress(last = percent, what);
    };
    const bool started = startWork([this, task, text, replacement] {
        std::vector<PieceTable::Cut> cuts;
        {
            const std::vector<LargeSearch::Match> matches = LargeSearch::replacements(task, replacement);
            cuts.reserve(matches.size());
            for (const LargeSearch::Match &m : matches)
                cuts.push_back(PieceTable::Cut{m.offset, m.length, m.replacement});
        } // the matches are let go before the pieces are made
        auto extra = std::make_shared<QByteArray>();
        auto pieces = std::make_shared<std::vector<PieceTable::Piece>>();
        const bool stopped = d->cancel.load();
        if (!stopped && !cuts.empty())
            *pieces = PieceTable::withCuts(text, cuts, extra.get());
        const qint64 count = stopped ? 0 : qint64(cuts.size());
        const qint64 base = text.add.size();
        auto record = std::make_shared<QByteArray>();
        if (count > 0)
            *record = largeReplaceRecord(cuts);
        workDone([this, pieces, extra, count, base, record] {
            if (count > 0 && d->table.replaceAll(std::move(*pieces), *extra, base)) {
                if (d->table.undoDepth() <= d->cleanDepth)
                    d->cleanDepth = -1;
                emit recorded(*record);
                afterEdit();
                emit replaced(count);
            } else {
                emit replaced(0);
            }
        });
    });
    if (!started)
        QMetaObject::invokeMethod(this, [this] { emit replaced(0); }, Qt::QueuedConnection);
}

bool LargeDocument::hasRoomToSave(const QString &path, QString *error) const
{
    return LargeSave::hasRoom(path, size(), error);
}

void LargeDocument::save(const QString &target)
{
    auto fail = [this](const QString &error) {
        QMetaObject::invokeMethod(this, [this, error] { emit saved(false, error); }, Qt::QueuedConnection);
    };
    if (d->busy)
        return fail(QStringLiteral("正在进行另一项操作"));
    // The open file itself, by any of its names.
    // (After a save, the file it wrote.)
    const QString canonical = QFileInfo(target).canonicalFilePath();
    const bool samePath = d->file.isFile(target) || (!canonical.isEmpty() && canonical == QFileInfo(path()).canonicalFilePath());
    if (samePath && !d->modified && !d->changedOnDisk && FileBytes::identityOf(target) == d->identity) {
        QMetaObject::invokeMethod(this, [this] { emit saved(true, QString()); }, Qt::QueuedConnection);
        return;
    }
    // The untouched parts come from the file as it was opened: where the
    // bytes behind the open file changed, they are no longer there.
    if (d->file.truncated() || d->file.identity() != d->sourceIdentity)
        return fail(QStringLiteral("文件 %1 已被其他程序改动，未改动的部分已无法读出；请另存后重新打开。").arg(path()));
    QString error;
    if (!hasRoomToSave(target, &error))
        return fail(error);
    LargeSave::Job job;
    job.path = target;
    job.text = d->table.snapshot();
    FileBytes *file = &d->file;
    job.readOriginal = [file](qint64 offset, char *buffer, qint64 length) { return file->read(offset, buffer, length); };
    // Written in place (it has other hard links): the old bytes are read
    // from the backup from then on.
    job.oldBytesAt = [file, target](const QString &backup) {
        return !file->isFile(target) || file->reopenFrom(backup);
    };
    job.cancelled = &d->cancel;
    const QString what = QStringLiteral("保存");
    job.progress = [this, what](int percent) { reportProgress(percent, what); };
    d->saving = true;
    startWork([this, job] {
        const SafeWrite::Result result = LargeSave::run(job);
        workDone([this, result, target = job.path] {
            if (!result.ok) {
                emit saved(false, result.error);
                return;
            }
            savedAs(target);
            emit saved(true, QString());
        });
    });
}

void LargeDocument::savedAs(const QString &target)
{
    if (!d->watcher->files().isEmpty())
        d->watcher->removePaths(d->watcher->files());
    d->path = target;
    d->identity = FileBytes::identityOf(target);
    // Written in place, the old bytes are read from the backup now.
    d->sourceIdentity = d->file.identity();
    d->changedOnDisk = false;
    d->watcher->addPath(target);
    // The journal starts again over the saved file.
    d->journalUndoFloor = d->table.undoDepth();
    d->journalRedoFloor = d->table.redoDepth();
    d->journalEdits = false;
    setModified(false);
}
