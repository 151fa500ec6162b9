// The recovery journal of a long file that is still going in.
#include "documentjournal.h"

#include "document.h"
#include "journalbase.h"
#include "journalwriter.h"
#include "mdichild.h"
#include "textloader.h"

#include <QElapsedTimer>
#include <QTextDocument>

// What was typed while the rest goes in, as edits of the file's whole
// text, on the file as it is on disk: the journal stays a few hundred
// bytes, however long the file. False when that cannot be (a short file,
// no file, the file changed on disk, an edit the loader could not follow);
// a full copy is then taken instead.
bool DocumentJournal::writeOnFileWhileLoading()
{
    TextLoader *loader = child ? child->documentModel()->loader() : nullptr;
    QVector<RecoveryJournal::Edit> edits;
    int fileLength = 0;
    RecoveryJournal::FileBase now;
    std::shared_future<QByteArray> digest;
    const bool possible = loader && !fromLoader && (onFileWhileLoading || !live)
                          && loader->editsOfFileText(&edits, &fileLength) && fileLength >= onFileMinChars
                          && child->journalBase(&now.codec, &digest) && JournalBase::identify(child->path, &now)
                          && (!cleanKnown || JournalBase::sameFile(now, clean))
                          && (!onFileWhileLoading || JournalBase::sameFile(now, base));
    if (!possible) {
        // From now on full copies, from the loader's text.
        if (onFileWhileLoading) {
            onFileWhileLoading = false;
            onFile = false;
        }
        return false;
    }
    if (!onFileWhileLoading) {
        takeHeader();
        base = now;
        base.length = fileLength;
        baseDigest = digest;
    }
    writer->writeOnFile(file, header, base, baseDigest, RecoveryJournal::edits(edits));
    live = true;
    onFile = true;
    baseUnwritten = false;
    copyNeeded = false;
    pending.clear();
    onFileWhileLoading = true;
    loadEdited = false;
    return true;
}

// The last piece is in, and the loader is about to make the edits again
// as steps to undo: the journal on disk gets all of them first.
void DocumentJournal::pieceLoaded()
{
    TextLoader *loader = child ? child->documentModel()->loader() : nullptr;
    if (!onFileWhileLoading || !loadEdited || discarded || !loader || !loader->isDone())
        return;
    timer.stop();
    if (!writeOnFileWhileLoading())
        timer.start();
}

// A long file that was still going in is all in. A journal begun on the
// file meanwhile goes on as such; otherwise it is written as a whole again.
void DocumentJournal::loadDone()
{
    length = document->characterCount() - 1;
    if (onFileWhileLoading) {
        // The edits made again at the end of the load are in the journal
        // already.
        onFileWhileLoading = false;
        loadEdited = false;
        copyNeeded = false;
        pending.clear();
        countFromBase(base.length);
        baseCheck.start();
        if (!document->isModified()) {
            removeJournal();
            noteClean();
        }
        return;
    }
    if (document->isModified()) {
        timer.start();
        return;
    }
    removeJournal();
    noteClean();
}

// The same while a long file loads, from the loader's whole text. The copy
// is the journal's own: the writer holding the loader's text itself would
// make the next edit copy all of it on this thread. An edit between the
// turns means the copy is taken again.
void DocumentJournal::copyFromLoader(bool all)
{
    const QString whole = child ? child->textWhileLoading() : QString();
    if (whole.isNull()) {
        stopCopy();
        return;
    }
    if (copied == 0)
        copy.reserve(whole.size());
    QElapsedTimer turn;
    turn.start();
    while (copied < whole.size()) {
        if (!all && turn.elapsed() >= copyTurnMs) {
            copyTimer.start();
            return;
        }
        const QString piece = whole.mid(copied, copyPieceChars);
        copy += piece;
        copied += piece.size();
    }
    if (copy != whole) {
        copy.clear();
        copied = 0;
        copyTimer.start();
        return;
    }
    copyTimer.stop();
    writer->writeCopy(file, header, copy);
    copy.clear();
    copied = -1;
    fromLoader = false;
    live = true;
}

