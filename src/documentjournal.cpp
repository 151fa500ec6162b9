#include "documentjournal.h"

#include "document.h"
#include "journalbase.h"
#include "journalwriter.h"
#include "mdichild.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

DocumentJournal::DocumentJournal(MdiChild *child, JournalWriter *writer, const QString &file, int untitled)
    : QObject(child)
    , child(child)
    , document(child->document())
    , writer(writer)
    , file(file)
    , untitled(untitled)
{
    timer.setSingleShot(true);
    timer.setInterval(flushMs);
    connect(&timer, &QTimer::timeout, this, [this] { write(false); });
    copyTimer.setInterval(0);
    connect(&copyTimer, &QTimer::timeout, this, [this] {
        if (fromLoader)
            copyFromLoader(false);
        else
            copyPieces(false);
    });
    baseCheck.setInterval(baseCheckMs);
    connect(&baseCheck, &QTimer::timeout, this, [this] {
        if (onFile && !baseUnchanged())
            write(false);
    });
    connect(document, &QTextDocument::contentsChange, this, &DocumentJournal::contentsChange);
    connect(document, &QTextDocument::modificationChanged, this, &DocumentJournal::modificationChanged);
    connect(child, &MdiChild::fileFormatChanged, this, &DocumentJournal::formatChanged);
    // A long file that is still going in is journalled as a whole again
    // once it is all in.
    connect(child, &MdiChild::loaded, this, &DocumentJournal::loadDone);
    connect(child->documentModel(), &Document::pieceLoaded, this, &DocumentJournal::pieceLoaded);
    length = document->characterCount() - 1;
    if (document->isModified())
        timer.start();
    else
        noteClean();
}

// The document may be gone already: only what is noted is written.
DocumentJournal::~DocumentJournal()
{
    if (!writer || discarded || !live || copyNeeded)
        return;
    if (onFile && baseUnwritten)
        writer->writeOnFile(file, header, base, baseDigest, RecoveryJournal::edits(pending));
    else if (!pending.isEmpty())
        writer->append(file, RecoveryJournal::edits(pending));
}

void DocumentJournal::flush()
{
    write(true);
}

// The place Qt reports is right; the lengths may count the document's
// final paragraph mark (a whole new text is reported one longer than it
// is). The inserted text is what stands at the place now, within the text,
// and the removed length what makes the old length and the new agree.
void DocumentJournal::contentsChange(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved)
    if (discarded)
        return;
    // A long file's pieces going in are no edits: while it loads, the
    // journal is a full copy of the text the load leads to, taken again a
    // moment after each edit (see write()), and it starts over with a full
    // copy once the load is done.
    if (child && child->isLoading()) {
        if (!fromLoader)
            stopCopy();
        loadEdited = true;
        copyNeeded = true;
        pending.clear();
        if (child->hasUnsavedChanges() && !timer.isActive())
            timer.start();
        return;
    }
    const bool copying = copied >= 0;
    const int newLength = document->characterCount() - 1;
    if (!copying && (!live || copyNeeded)) {
        const int before = length;
        length = newLength;
        if (!document->isModified()) {
            // Qt reports the document modified right after the first edit
            // of its unmodified text, which may begin a journal on its file;
            // a text put in without undo (the file read again) is the file's.
            if (document->isUndoRedoEnabled()) {
                const int added = qBound(0, charsAdded, newLength - position);
                firstEdit = {position, before - newLength + added, added, before, document->revision()};
            } else {
                firstEdit.revision = -1;
                noteClean();
            }
        }
        return;
    }
    const int added = qBound(0, charsAdded, newLength - position);
    const int removed = length - newLength + added;
    if (position < 0 || position > length || removed < 0 || removed > length - position) {
        // Taken again from the start.
        if (copying) {
            copy.clear();
            copied = 0;
        }
        length = newLength;
        copyNeeded = true;
        pending.clear();
        timer.start();
        return;
    }
    length = newLength;
    if (removed == 0 && added == 0)
        return;
    auto insertedText = [&] {
        QTextCursor inserted(document);
        inserted.setPosition(position);
        inserted.setPosition(position + added, QTextCursor::KeepAnchor);
        return inserted.selectedText();
    };
    if (copying) {
        // The part copied already follows the edit; the rest is copied as
        // it is when its turn comes.
        if (position + removed <= copied) {
            copy.replace(position, removed, added > 0 ? insertedText() : QString());
            copied += added - removed;
        } else if (position < copied) {
            copy.truncate(position);
            copied = position;
        }
        return;
    }
    RecoveryJournal::Edit edit;
    edit.position = position;
    edit.removed = removed;
    if (added > 0)
        edit.text = insertedText();
    RecoveryJournal::addEdit(pending, edit);
    if (!timer.isActive())
        timer.start();
}

void DocumentJournal::modificationChanged(bool modified)
{
    if (discarded)
        return;
    if (modified) {
        if (firstEdit.revision >= 0 && firstEdit.revision == document->revision() && !live && !copyNeeded
            && copied < 0)
            beginOnFile();
        firstEdit.revision = -1;
        if (!timer.isActive() && copied < 0)
            timer.start();
        return;
    }
    timer.stop();
    // While a long file loads, Qt takes each turn's colouring for an edit,
    // which the document takes back at once: with nothing written there is
    // no journal to remove, and the file as it is clean is noted once the
    // load is in (not looked at again every turn).
    if (child && child->isLoading() && !live && copied < 0) {
        copyNeeded = false;
        return;
    }
    removeJournal();
    noteClean();
}

// Another encoding, byte-order mark or line ending chosen for the saves:
// a journal on disk names the old one in its header, and is written anew
// as a full copy (one being taken goes with the new header).
void DocumentJournal::formatChanged()
{
    if (discarded || !child)
        return;
    const TextFile::Format now = child->saveFormat();
    const bool same = header.format && header.format->codec == now.codec
                      && header.format->byteOrderMark == now.byteOrderMark
                      && header.format->lineEnding == now.lineEnding;
    header.format = now;
    if (same || !live || copied >= 0)
        return;
    onFile = false;
    baseUnwritten = false;
    baseCheck.stop();
    copyNeeded = true;
    pending.clear();
    if (document->isModified() && !timer.isActive())
        timer.start();
}

// What the file is like while the document is unmodified: the first edit
// may begin a journal on it only if it is still so then.
void DocumentJournal::noteClean()
{
    cleanLength = document->characterCount() - 1;
    cleanKnown = child && !child->path.isEmpty() && JournalBase::identify(child->path, &clean);
}

// The first edit of a long document's unmodified text, whose file is as it
// was then and whose text is that file read again: the journal names the
// file and holds the edits, without a copy of the text.
bool DocumentJournal::beginOnFile()
{
    const FirstEdit edit = firstEdit;
    if (!child || child->isLoading() || edit.before < onFileMinChars || !cleanKnown || cleanLength != edit.before
        || edit.position < 0 || edit.removed < 0 || edit.removed > edit.before - edit.position
        || edit.added > length - edit.position)
        return false;
    RecoveryJournal::FileBase now;
    std::shared_future<QByteArray> digest;
    if (!child->journalBase(&now.codec, &digest) || !JournalBase::identify(child->path, &now)
        || !JournalBase::sameFile(now, clean))
        return false;
    takeHeader();
    base = now;
    base.length = edit.before;
    baseDigest = digest;
    live = true;
    onFile = true;
    baseUnwritten = true;
    copyNeeded = false;
    pending.clear();
    countFromBase(edit.before);
    RecoveryJournal::Edit first;
    first.position = edit.position;
    first.removed = edit.removed;
    if (edit.added > 0) {
        QTextCursor inserted(document);
        inserted.setPosition(edit.position);
        inserted.setPosition(edit.position + edit.added, QTextCursor::KeepAnchor);
        first.text = inserted.selectedText();
    }
    RecoveryJournal::addEdit(pending, first);
    baseCheck.start();
    return true;
}

bool DocumentJournal::baseUnchanged() const
{
    RecoveryJournal::FileBase now;
    return JournalBase::identify(header.path, &now) && JournalBase::sameFile(now, base);
}

// What is pending goes to the writer: edits at once; a full copy at once
// when `now`, else a piece at a time from the event loop.
void DocumentJournal::write(bool now)
{
    timer.stop();
    if (discarded || !writer)
        return;
    if (!document->isModified()) {
        removeJournal();
        return;
    }
    // A document never shown holds only the first piece of its text; a
    // modified one (its file gone on disk, say) needs all of it here.
    if (child && child->isLoadWaiting())
        child->finishLoading();
    if (child && child->isLoading()) {
        if (writeOnFileWhileLoading())
            return;
        // What was typed while the rest goes in is kept from the start: the
        // loader holds the whole text with the edits.
        copyNeeded = true;
        pending.clear();
        if (!fromLoader) {
            stopCopy();
            takeHeader();
            fromLoader = true;
            copied = 0;
        }
        copyFromLoader(now);
        return; // loaded() starts the timer again
    }
    if (fromLoader)
        stopCopy();
    if (onFile && !baseUnchanged()) {
        // The file the edits apply to is no longer what they were made to:
        // from now on the journal holds the text itself.
        onFile = false;
        baseUnwritten = false;
        baseCheck.stop();
        copyNeeded = true;
    }
    if (copied >= 0 || !live || copyNeeded) {
        startCopy();
        copyPieces(now);
        return;
    }
    if (onFile && baseUnwritten) {
        writer->writeOnFile(file, header, base, baseDigest, RecoveryJournal::edits(pending));
        pending.clear();
        baseUnwritten = false;
        return;
    }
    if (pending.isEmpty())
        return;
    const QByteArray records = RecoveryJournal::edits(pending);
    pending.clear();
    writer->append(file, records);
    ++editsSinceCopy;
    editBytesSinceCopy += records.size();
    if (RecoveryJournal::worthCompacting(editsSinceCopy, editBytesSinceCopy, copyBytes)) {
        writer->compact(file);
        countFromBase(length);
    }
}

void DocumentJournal::discard()
{
    timer.stop();
    removeJournal();
    discarded = true;
}

// A full copy of the text as it is now, and what its file was like when
// the journal began: a recovery can tell whether the file changed since.
void DocumentJournal::startCopy()
{
    if (copied >= 0)
        return;
    takeHeader();
    length = document->characterCount() - 1;
    pending.clear();
    copy.clear();
    copy.reserve(length);
    copied = 0;
}

// What the document's file is like now, when the journal begins.
void DocumentJournal::takeHeader()
{
    if (live)
        return;
    header = RecoveryJournal::Header();
    header.untitled = child->path.isEmpty() ? untitled : 0;
    header.path = child->path;
    header.format = child->saveFormat();
    const QFileInfo info(child->path);
    if (!child->path.isEmpty() && info.isFile()) {
        header.fileSize = info.size();
        header.fileModified = info.lastModified().toMSecsSinceEpoch();
    }
}

// Copies the text on from where it got to: all of it when `all`, else for
// a few milliseconds and the rest in later turns. Once the copy is whole it
// goes to the writer, and later edits are appended to it.
void DocumentJournal::copyPieces(bool all)
{
    QElapsedTimer turn;
    turn.start();
    while (copied < length) {
        if (!all && turn.elapsed() >= copyTurnMs) {
            copyTimer.start();
            return;
        }
        QTextCursor piece(document);
        piece.setPosition(copied);
        piece.setPosition(qMin(length, copied + copyPieceChars), QTextCursor::KeepAnchor);
        const QString text = piece.selectedText();
        copy += text;
        copied += text.size();
    }
    copyTimer.stop();
    writer->writeCopy(file, header, copy);
    copy.clear();
    copied = -1;
    live = true;
    copyNeeded = false;
    countFromBase(length);
}

// The edit records are counted afresh against a journal that starts from a
// text of `baseLength` characters (a copy, or the file): compacting is worth
// it once they outweigh it.
void DocumentJournal::countFromBase(qint64 baseLength)
{
    editsSinceCopy = 0;
    editBytesSinceCopy = 0;
    copyBytes = 2 * baseLength;
}

void DocumentJournal::stopCopy()
{
    copyTimer.stop();
    copy.clear();
    copied = -1;
    fromLoader = false;
}

void DocumentJournal::removeJournal()
{
    stopCopy();
    pending.clear();
    if ((live || copyNeeded) && writer)
        writer->remove(file);
    live = false;
    copyNeeded = false;
    onFile = false;
    baseUnwritten = false;
    baseCheck.stop();
}
