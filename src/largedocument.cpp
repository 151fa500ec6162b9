#include "largedocument_p.h"

#include "largejournal.h"

#include <QFileInfo>
#include <QPointer>

#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

QByteArray largeReplaceRecord(const std::vector<PieceTable::Cut> &cuts)
{
    LargeJournal::Operation op;
    op.kind = LargeJournal::Kind::Replace;
    op.cuts.reserve(cuts.size());
    for (const PieceTable::Cut &cut : cuts)
        op.cuts.push_back(LargeJournal::Cut{cut.offset, cut.length, cut.with});
    return LargeJournal::record(op);
}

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
    // A line over the limit: the gaps between line breaks (line feeds, or
    // CRs in a file of CR line ends), a block at a time.
    const char brk = LineIndex::breakByteOf(file.cached(0, FileBytes::chunkSize));
    const qint64 blockSize = qint64(4) << 20;
    QByteArray buffer(int(blockSize), Qt::Uninitialized);
    qint64 lineStart = 0;
    for (qint64 at = 0; at < file.size();) {
        const qint64 n = file.read(at, buffer.data(), blockSize);
        if (n <= 0)
            break;
        const char *p = buffer.constData(), *end = p + n;
        while (const char *hit = static_cast<const char *>(std::memchr(p, brk, size_t(end - p)))) {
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
    d->sourceIdentity = d->identity;
    d->path = path;
    d->journalUndoFloor = d->journalRedoFloor = 0;
    d->journalEdits = false;
    d->changedOnDisk = false;
    d->toldTruncated = false;
    const QByteArray head = d->file.cached(0, FileBytes::chunkSize);
    // A save's own file keeps the encoding it was written in.
    if (!d->keepEncoding)
        d->encoding = LargeEncoding::choose(path, head);
    d->keepEncoding = false;
    if (d->encoding.wideUnits) {
        if (error)
            *error = QStringLiteral("大文件模式不能打开 %1 编码的文件：它的行无法按字节找出。").arg(d->encoding.name);
        d->file.close();
        return false;
    }
    d->breakByte = LineIndex::breakByteOf(head, &d->lineBreak);
    PieceTable::Original original;
    LineIndex *index = d->index.get();
    FileBytes *file = &d->file;
    original.read = [file](qint64 offset, qint64 length) { return file->cached(offset, length); };
    original.breaksIn = [index](qint64 from, qint64 to) { return index->breaksIn(from, to); };
    original.afterBreaks = [index](qint64 from, qint64 count) { return index->afterBreaks(from, count); };
    original.exact = [index] { return index->isDone(); };
    d->table.reset(original, d->file.size(), d->breakByte);
#ifdef __GLIBC__
    // The pieces and the history let go (after a replace all of millions of
    // matches, hundreds of MB) go back to the system, not only to malloc.
    malloc_trim(0);
#endif
    d->cleanDepth = 0;
    const bool wasModified = d->modified;
    d->modified = false;
    d->cancel = false;
    QPointer<LargeDocument> self(this);
    // What a scan of a file opened before posted is not told any more.
    const quint64 generation = ++d->generation;
    d->index->start(d->breakByte, [self, generation](qint64 scanned, qint64 lines, bool done) {
        QMetaObject::invokeMethod(
            self,
            [self, scanned, lines, done, generation] {
                if (!self || self->d->generation != generation)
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
    return d->path;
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
    emit recorded(LargeJournal::insertRecord(offset, bytes));
    afterEdit();
}

void LargeDocument::remove(qint64 offset, qint64 length)
{
    if (length <= 0 || offset < 0 || offset >= size() || d->busy)
        return;
    if (d->table.undoDepth() < d->cleanDepth)
        d->cleanDepth = -1;
    length = qMin(length, size() - offset);
    d->table.remove(offset, length);
    emit recorded(LargeJournal::removeRecord(offset, length));
    afterEdit();
}

void LargeDocument::beginStep()
{
    d->table.beginGroup();
    emit recorded(LargeJournal::markRecord(LargeJournal::Kind::Begin));
}

void LargeDocument::endStep()
{
    d->table.endGroup();
    emit recorded(LargeJournal::markRecord(LargeJournal::Kind::End));
}

bool LargeDocument::canUndo() const
{
    return d->table.canUndo() && !d->busy;
}

bool LargeDocument::canRedo() const
{
    return d->table.canRedo() && !d->busy;
}

void LargeDocument::recordUndoRedo(LargeJournal::Kind kind, bool known)
{
    if (known && !d->journalEdits) {
        emit recorded(LargeJournal::markRecord(kind));
        return;
    }
    d->journalEdits = true;
    // The range the changes cover in the text as it is now, and how much
    // longer the text became.
    qint64 from = -1, to = -1, grown = 0;
    for (const PieceTable::Change &c : d->table.lastChanges()) {
        if (from < 0) {
            from = c.offset;
            to = c.offset + c.added;
        } else {
            to = to >= c.offset + c.removed ? to + c.added - c.removed : c.offset + c.added;
            to = qMax(to, c.offset + c.added);
            from = qMin(from, c.offset);
        }
        grown += c.added - c.removed;
    }
    if (from < 0)
        return;
    emit recorded(LargeJournal::markRecord(LargeJournal::Kind::Begin));
    if (to - from - grown > 0)
        emit recorded(LargeJournal::removeRecord(from, to - from - grown));
    if (to > from)
        emit recorded(LargeJournal::insertRecord(from, d->table.read(from, to - from)));
    emit recorded(LargeJournal::markRecord(LargeJournal::Kind::End));
}

qint64 LargeDocument::undo()
{
    if (d->busy)
        return -1;
    const bool known = d->table.undoDepth() > d->journalUndoFloor;
    const qint64 at = d->table.undo();
    if (at >= 0) {
        recordUndoRedo(LargeJournal::Kind::Undo, known);
        afterEdit();
    }
    return at;
}

qint64 LargeDocument::redo()
{
    if (d->busy)
        return -1;
    const bool known = d->table.redoDepth() > d->journalRedoFloor;
    const qint64 at = d->table.redo();
    if (at >= 0) {
        recordUndoRedo(LargeJournal::Kind::Redo, known);
        afterEdit();
    }
    return at;
}

bool LargeDocument::isModified() const
{
    return d->modified;
}

void LargeDocument::setModified(bool modified)
{
    d->cleanDepth = modified ? -1 : d->table.undoDepth();
    if (!modified)
        d->table.keepSteps();
    if (modified != d->modified) {
        d->modified = modified;
        emit modifiedChanged(modified);
    }
}

void LargeDocument::replaceRanges(const QVector<Replacement> &ranges)
{
    if (ranges.isEmpty() || d->busy)
        return;
    std::vector<PieceTable::Cut> cuts;
    cuts.reserve(size_t(ranges.size()));
    qint64 end = 0;
    for (const Replacement &r : ranges) {
        if (r.offset < end || r.length < 0 || r.offset + r.length > size())
            return; // out of order or out of the text: nothing is done
        cuts.push_back(PieceTable::Cut{r.offset, r.length, r.with});
        end = r.offset + r.length;
    }
    const PieceTable::Snapshot text = d->table.snapshot();
    QByteArray extra;
    std::vector<PieceTable::Piece> pieces = PieceTable::withCuts(text, cuts, &extra);
    if (d->table.undoDepth() < d->cleanDepth)
        d->cleanDepth = -1;
    d->table.replaceAll(std::move(pieces), extra, text.add.size());
    emit recorded(largeReplaceRecord(cuts));
    afterEdit();
}

QByteArray LargeDocument::journalStart() const
{
    LargeJournal::Header header;
    header.path = path();
    header.identity = d->identity;
    return LargeJournal::start(header);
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
