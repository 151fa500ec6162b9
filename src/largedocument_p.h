#ifndef LARGEDOCUMENT_P_H
#define LARGEDOCUMENT_P_H

// What the two source files of LargeDocument share.

#include "largedocument.h"

#include "filebytes.h"
#include "largeencoding.h"
#include "lineindex.h"
#include "piecetable.h"

#include <QFileSystemWatcher>

#include <atomic>
#include <thread>

struct LargeDocument::Private
{
    FileBytes file;
    std::unique_ptr<LineIndex> index;
    PieceTable table;
    LargeEncoding::Choice encoding;
    QByteArray lineBreak = "\n";
    char breakByte = '\n';
    // The file on disk as last opened or saved.
    QString path;
    FileBytes::Identity identity;
    // The bytes behind `file` as opened: the pieces of the text and of its
    // history read them even after a save renamed a new file over them.
    FileBytes::Identity sourceIdentity;
    // The undo and redo depths when the journal started: a step taken back
    // or redone past them is not in the journal, so it is written there as
    // the edit it makes (and every undo and redo after it).
    int journalUndoFloor = 0, journalRedoFloor = 0;
    bool journalEdits = false;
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
    // The next open() is of the file just saved.
    bool keepEncoding = false;
    // Counts the opens.
    quint64 generation = 0;

    void join()
    {
        if (worker.joinable())
            worker.join();
    }
};

// The journal record of a replace all.
QByteArray largeReplaceRecord(const std::vector<PieceTable::Cut> &cuts);

#endif
