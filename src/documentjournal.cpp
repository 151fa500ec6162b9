#include "documentjournal.h"

#include "journalwriter.h"
#include "mdichild.h"

#include <QDateTime>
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
    connect(&timer, &QTimer::timeout, this, &DocumentJournal::flush);
    connect(document, &QTextDocument::contentsChange, this, &DocumentJournal::contentsChange);
    connect(document, &QTextDocument::modificationChanged, this, &DocumentJournal::modificationChanged);
    // A long file that is still going in is journalled once it is all in.
    connect(child, &MdiChild::loaded, this, [this] {
        if (document->isModified())
            timer.start();
    });
    if (document->isModified())
        timer.start();
}

// The document may be gone already: only what is noted is written.
DocumentJournal::~DocumentJournal()
{
    if (writer && !discarded && live && !copyNeeded && !pending.isEmpty())
        writer->append(file, RecoveryJournal::edits(pending));
}

// The place Qt reports is right; the lengths may count the document's
// final paragraph mark (a whole new text is reported one longer than it
// is). The inserted text is what stands at the place now, within the text,
// and the removed length what makes the old length and the new agree.
void DocumentJournal::contentsChange(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved)
    if (!live || copyNeeded || discarded)
        return;
    // A long file's pieces going in are no edits: the journal starts over
    // with a full copy once the load is done.
    if (child && child->isLoading()) {
        copyNeeded = true;
        pending.clear();
        return;
    }
    const int newLength = document->characterCount() - 1;
    const int added = qBound(0, charsAdded, newLength - position);
    const int removed = length - newLength + added;
    if (position < 0 || position > length || removed < 0 || removed > length - position) {
        copyNeeded = true;
        pending.clear();
        timer.start();
        return;
    }
    length = newLength;
    if (removed == 0 && added == 0)
        return;
    RecoveryJournal::Edit edit;
    edit.position = position;
    edit.removed = removed;
    if (added > 0) {
        QTextCursor inserted(document);
        inserted.setPosition(position);
        inserted.setPosition(position + added, QTextCursor::KeepAnchor);
        edit.text = inserted.selectedText();
    }
    RecoveryJournal::addEdit(pending, edit);
    if (!timer.isActive())
        timer.start();
}

void DocumentJournal::modificationChanged(bool modified)
{
    if (discarded)
        return;
    if (modified) {
        if (!timer.isActive())
            timer.start();
        return;
    }
    timer.stop();
    removeJournal();
}

void DocumentJournal::flush()
{
    timer.stop();
    if (discarded || !writer)
        return;
    if (!document->isModified()) {
        removeJournal();
        return;
    }
    if (child && child->isLoading()) {
        copyNeeded = true;
        pending.clear();
        return; // loaded() starts the timer again
    }
    if (!live || copyNeeded) {
        writeCopy();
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
        editsSinceCopy = 0;
        editBytesSinceCopy = 0;
        copyBytes = 2 * qint64(length);
    }
}

void DocumentJournal::discard()
{
    timer.stop();
    removeJournal();
    discarded = true;
}

// The text as it is now, and what its file was like when the journal
// began: a recovery can tell whether the file changed since.
void DocumentJournal::writeCopy()
{
    if (!live) {
        header = RecoveryJournal::Header();
        header.untitled = child->path.isEmpty() ? untitled : 0;
        header.path = child->path;
        const QFileInfo info(child->path);
        if (!child->path.isEmpty() && info.isFile()) {
            header.fileSize = info.size();
            header.fileModified = info.lastModified().toMSecsSinceEpoch();
        }
    }
    const QString text = document->toRawText();
    length = text.size();
    pending.clear();
    writer->writeCopy(file, header, text);
    live = true;
    copyNeeded = false;
    editsSinceCopy = 0;
    editBytesSinceCopy = 0;
    copyBytes = 2 * qint64(length);
}

void DocumentJournal::removeJournal()
{
    pending.clear();
    if ((live || copyNeeded) && writer)
        writer->remove(file);
    live = false;
    copyNeeded = false;
}
