#include "largedocument.h"

#include "filebytes.h"
#include "largeencoding.h"
#include "largesave.h"
#include "largesearch.h"
#include "lineindex.h"
#include "piecetable.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

#include <atomic>
#include <cstring>
#include <thread>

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

struct LargeDocument::Private
{
    FileBytes file;
    std::unique_ptr<LineIndex> index;
    PieceTable table;
    LargeEncoding::Choice encoding;
    QByteArray lineBreak = "\n";
    char breakByte = '\n';
    FileBytes::Identity identity;
    QFileSystemWatcher *watcher = nullptr;
    bool changedOnDisk = false;
    bool toldTruncated = false;
    // The undo depth the text is saved at; -1 when it cannot come back.
    int cleanDepth = 0;
    bool modified = false;
    // The thread of find, replace all or save.
    std::thread worker;
    std::atomic<bool> cancel{false};
    bool busy = false;
    bool saving = false;

    void join()
    {
        if (worker.joinable())
            worker.join();
    }
};

LargeDocument::LargeDocument(QObject *parent) : QObject(parent), d(new Private)
{
    d->index.reset(new LineIndex(d->file));
    d->watcher = new QFileSystemWatcher(this);
    connect(d->watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        if (d->saving || path().isEmpty())
            return;
        if (!d->watcher->files().contains(path()) && QFileInfo::exists(path()))
            d->watcher->addPath(path());
        const bool changed = FileBytes::identityOf(path()) != d->identity;
        if (changed && !d->changedOnDisk) {
            d->changedOnDisk = true;
            emit fileChangedOnDisk();
        }
    });
}

LargeDocument::~LargeDocument()
{
    d->cancel = true;
    d->join();
    d->index->stop();
}

LargeDocument::Reason LargeDocument::largeModeReason(const QString &path)
{
    FileBytes file;
    if (!file.open(path, nullptr))
        return Reason::None;
    if (file.size() > sizeLimit)
        return Reason::Size;
    // A line over the limit: the gaps between line feeds, a block at a time.
    const qint64 blockSize = qint64(4) << 20;
    QByteArray buffer(int(blockSize), Qt::Uninitialized);
    qint64 lineStart = 0;
    for (qint64 at = 0; at < file.size();) {
        const qint64 n = file.read(at, buffer.data(), blockSize);
        if (n <= 0)
            break;
        const char *p = buffer.constData(), *end = p + n;
        while (const char *hit = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))) {
            if (at + (hit - buffer.constData()) - lineStart > lineLimit)
                return Reason::LongLine;
            lineStart = at + (hit - buffer.constData()) + 1;
            p = hit + 1;
        }
        at += n;
        if (at - lineStart > lineLimit)
            return Reason::LongLine;
    }
    return Reason::None;
}

QString LargeDocument::reasonText(Reason reason)
{
    switch (reason) {
    case Reason::Size:
        return QStringLiteral("大文件模式：文件大于 64 MiB");
    case Reason::LongLine:
        return QStringLiteral("大文件模式：有一行长于 100 万个字符");
    case Reason::None:
        break;
    }
    return QString();
}

bool LargeDocument::open(const QString &path, QString *error)
{
    d->cancel = true;
    d->join();
    d->index->stop();
    if (!d->watcher->files().isEmpty())
        d->watcher->removePaths(d->watcher->files());
    if (!d->file.open(path, error))
        return false;
    d->identity = d->file.identity();
    d->changedOnDisk = false;
    d->toldTruncated = false;
    const QByteArray head = d->file.cached(0, FileBytes::chunkSize);
    d->encoding = LargeEncoding::choose(path, head);
    d->breakByte = LineIndex::breakByteOf(head, &d->lineBreak);
    PieceTable::Original original;
    LineIndex *index = d->index.get();
    FileBytes *file = &d->file;
    original.read = [file](qint64 offset, qint64 length) { return file->cached(offset, length); };
    original.breaksIn = [index](qint64 from, qint64 to) { return index->breaksIn(from, to); };
    original.afterBreaks = [index](qint64 from, qint64 count) { return index->afterBreaks(from, count); };
    original.exact = [index] { return index->isDone(); };
    d->table.reset(original, d->file.size(), d->breakByte);
    d->cleanDepth = 0;
    const bool wasModified = d->modified;
    d->modified = false;
    d->cancel = false;
    QPointer<LargeDocument> self(this);
    d->index->start(d->breakByte, [self](qint64 scanned, qint64 lines, bool done) {
        QMetaObject::invokeMethod(
            self,
            [self, scanned, lines, done] {
                if (!self)
                    return;
                emit self->scanProgress(scanned, lines);
                if (done)
                    emit self->indexed();
                self->checkTruncated();
            },
            Qt::QueuedConnection);
    });
    d->watcher->addPath(path);
    if (wasModified)
        emit modifiedChanged(false);
    return true;
}

void LargeDocument::checkTruncated()
{
    if (d->file.truncated() && !d->toldTruncated) {
        d->toldTruncated = true;
        d->changedOnDisk = true;
        emit fileChangedOnDisk();
    }
}

QString LargeDocument::path() const
{
    return d->file.path();
}

qint64 LargeDocument::size() const
{
    return d->table.size();
}

bool LargeDocument::isIndexed() const
{
    return d->index->isDone();
}

qint64 LargeDocument::scannedBytes() const
{
    return d->index->scannedBytes();
}

qint64 LargeDocument::lineCount() const
{
    return d->table.lineCount();
}

bool LargeDocument::lineCountIsExact() const
{
    return d->index->isDone();
}

qint64 LargeDocument::lineStart(qint64 line) const
{
    return d->table.lineStart(line);
}

qint64 LargeDocument::lineOf(qint64 offset) const
{
    return d->table.lineOf(qBound<qint64>(0, offset, size()));
}

qint64 LargeDocument::lineEnd(qint64 line) const
{
    const qint64 start = lineStart(line);
    const qint64 next = lineStart(line + 1);
    if (next <= start)
        return size();
    // `next` follows a break, unless the text ends without one.
    const QByteArray tail = d->table.read(next - 2 < start ? next - 1 : next - 2, 2);
    if (tail.isEmpty() || tail.back() != d->breakByte)
        return next;
    if (d->breakByte == '\n' && tail.size() == 2 && tail.front() == '\r' && next - 2 >= start)
        return next - 2;
    return next - 1;
}

qint64 LargeDocument::longestLine() const
{
    return d->index->longestLine();
}

QByteArray LargeDocument::bytes(qint64 offset, qint64 length) const
{
    const QByteArray out = d->table.read(offset, length);
    if (d->file.truncated() && !d->toldTruncated)
        QMetaObject::invokeMethod(const_cast<LargeDocument *>(this), &LargeDocument::checkTruncated,
                                  Qt::QueuedConnection);
    return out;
}

QString LargeDocument::encodingName() const
{
    return d->encoding.name;
}

QString LargeDocument::decode(const QByteArray &bytes) const
{
    return LargeEncoding::decode(d->encoding, bytes);
}

QByteArray LargeDocument::encode(const QString &text) const
{
    return LargeEncoding::encode(d->encoding, text);
}

QByteArray LargeDocument::lineBreak() const
{
    return d->lineBreak;
}

bool LargeDocument::isReadOnly() const
{
    return d->encoding.readOnly;
}

QString LargeDocument::readOnlyReason() const
{
    return d->encoding.readOnlyReason;
}

int LargeDocument::bomLength() const
{
    return d->encoding.bomLength;
}

// --- editing ---

void LargeDocument::afterEdit()
{
    const int depth = d->table.undoDepth();
    const bool modified = d->cleanDepth < 0 || depth != d->cleanDepth;
    for (const PieceTable::Change &c : d->table.lastChanges())
        emit changed(c.offset, c.removed, c.added);
    if (modified != d->modified) {
        d->modified = modified;
        emit modifiedChanged(modified);
    }
}

void LargeDocument::insert(qint64 offset, const QByteArray &bytes)
{
    if (bytes.isEmpty() || offset < 0 || offset > size() || d->busy)
        return;
    // An edit below the saved state leaves it out of reach of undo.
    if (d->table.undoDepth() < d->cleanDepth || (d->table.canRedo() && d->cleanDepth > d->table.undoDepth()))
        d->cleanDepth = -1;
    d->table.insert(offset, bytes);
    afterEdit();
}

void LargeDocument::remove(qint64 offset, qint64 length)
{
    if (length <= 0 || offset < 0 || offset >= size() || d->busy)
        return;
    if (d->table.undoDepth() < d->cleanDepth)
        d->cleanDepth = -1;
    d->table.remove(offset, length);
    afterEdit();
}

void LargeDocument::beginStep()
{
    d->table.beginGroup();
}

void LargeDocument::endStep()
{
    d->table.endGroup();
}

bool LargeDocument::canUndo() const
{
    return d->table.canUndo() && !d->busy;
}

bool LargeDocument::canRedo() const
{
    return d->table.canRedo() && !d->busy;
}

qint64 LargeDocument::undo()
{
    if (d->busy)
        return -1;
    const qint64 at = d->table.undo();
    if (at >= 0)
        afterEdit();
    return at;
}

qint64 LargeDocument::redo()
{
    if (d->busy)
        return -1;
    const qint64 at = d->table.redo();
    if (at >= 0)
        afterEdit();
    return at;
}

bool LargeDocument::isModified() const
{
    return d->modified;
}

void LargeDocument::setModified(bool modified)
{
    d->cleanDepth = modified ? -1 : d->table.undoDepth();
    if (modified != d->modified) {
        d->modified = modified;
        emit modifiedChanged(modified);
    }
}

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
        const std::vector<LargeSearch::Match> matches = LargeSearch::replacements(task, replacement);
        std::vector<PieceTable::Cut> cuts;
        cuts.reserve(matches.size());
        for (const LargeSearch::Match &m : matches)
            cuts.push_back(PieceTable::Cut{m.offset, m.length, m.replacement});
        auto extra = std::make_shared<QByteArray>();
        auto pieces = std::make_shared<std::vector<PieceTable::Piece>>();
        const bool stopped = d->cancel.load();
        if (!stopped && !cuts.empty())
            *pieces = PieceTable::withCuts(text, cuts, extra.get());
        const qint64 count = stopped ? 0 : qint64(cuts.size());
        const qint64 base = text.add.size();
        workDone([this, pieces, extra, count, base] {
            if (count > 0 && d->table.replaceAll(std::move(*pieces), *extra, base)) {
                if (d->table.undoDepth() <= d->cleanDepth)
                    d->cleanDepth = -1;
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
    const bool samePath = d->file.isFile(target);
    if (samePath && !d->modified && !d->changedOnDisk && FileBytes::identityOf(target) == d->identity) {
        QMetaObject::invokeMethod(this, [this] { emit saved(true, QString()); }, Qt::QueuedConnection);
        return;
    }
    // The untouched parts come from the file as it was opened: where the
    // bytes behind the open file changed, they are no longer there.
    if (d->file.truncated() || d->file.identity() != d->identity)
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
            // The saved file is the text now: read from it from here on.
            QString error;
            if (!open(target, &error)) {
                emit saved(false, error);
                return;
            }
            emit changed(0, size(), size());
            emit saved(true, QString());
        });
    });
}

void LargeDocument::cancel()
{
    d->cancel = true;
}

bool LargeDocument::isBusy() const
{
    return d->busy;
}

bool LargeDocument::changedOnDisk() const
{
    return d->changedOnDisk;
}
