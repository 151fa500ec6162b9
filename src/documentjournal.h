#ifndef DOCUMENTJOURNAL_H
#define DOCUMENTJOURNAL_H

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <future>

#include "recoveryjournal.h"

class JournalWriter;
class MdiChild;
class QTextDocument;

// Keeps the recovery journal of one document while it has unsaved changes.
// An edit costs a few small copies: its place and inserted text are noted
// from the document's contentsChange, and at most `flushMs` later what was
// noted goes to the writer's thread. The first write after the document
// became modified is a full copy, taken a few milliseconds at a time from
// the event loop; later ones append edits until there are enough of them to
// compact. A long document whose unmodified text is its file as it is on
// disk starts without a copy: its journal names the file (its identity and
// the digest of its bytes) and the edits apply to it; should the file
// change while the journal depends on it, a full copy is taken then. While
// a long file still loads, such a journal holds the edits made meanwhile as
// edits of the file's whole text (the loader notes them); where it cannot,
// each write is a full copy of the whole text the load leads to, which the
// loader holds. The journal goes
// once the document is unmodified again (saved, read again, undone to its
// saved state). Its header names the format the document's saves write; a
// format chosen while the journal is on disk makes the next write a full
// copy.
class DocumentJournal : public QObject
{
    Q_OBJECT

public:
    // Lives as long as `child`, journalling into `file`; `untitled` is the
    // number an untitled document is listed with when it is offered back.
    DocumentJournal(MdiChild *child, JournalWriter *writer, const QString &file, int untitled);
    // Hands on the edits noted since the last write.
    ~DocumentJournal() override;

    static const int flushMs = 300;
    // Documents of at least this many characters are journalled against
    // their file first.
    static const int onFileMinChars = 1 << 20;
    // How often a journal begun on its file looks whether the file is
    // still the same while nothing is typed.
    static const int baseCheckMs = 1000;

    // Writes what is pending now, a full copy too.
    void flush();
    // The document's changes were thrown away: its journal goes, and nothing
    // more is written.
    void discard();

    QString fileName() const { return file; }

private:
    // A full copy is taken this many characters at a time, for about this
    // long per turn of the event loop.
    static const int copyPieceChars = 128 * 1024;
    static const int copyTurnMs = 4;

    void contentsChange(int position, int charsRemoved, int charsAdded);
    void modificationChanged(bool modified);
    void formatChanged();
    void write(bool now);
    void takeHeader();
    void startCopy();
    void copyPieces(bool all);
    void copyFromLoader(bool all);
    bool writeOnFileWhileLoading();
    void pieceLoaded();
    void loadDone();
    void stopCopy();
    void countFromBase(qint64 baseLength);
    void removeJournal();
    void noteClean();
    bool beginOnFile();
    bool baseUnchanged() const;

    QPointer<MdiChild> child;
    QTextDocument *document;
    // Gone with the editor's journals at the very end.
    QPointer<JournalWriter> writer;
    QString file;
    int untitled;
    QTimer timer;
    QTimer copyTimer;
    // A full copy being taken: the text up to `copied`, kept in step with
    // edits made meanwhile; -1 when none is.
    QString copy;
    int copied = -1;
    // The copy is taken from a long file's loader, while it loads.
    bool fromLoader = false;
    // The journal on disk holds a full copy; edits are appended to it.
    bool live = false;
    // What is on disk no longer leads to the text by edits: the next write
    // is a full copy.
    bool copyNeeded = false;
    bool discarded = false;
    RecoveryJournal::Header header;
    // The length of the text the journal leads to, with the pending edits.
    int length = 0;
    QVector<RecoveryJournal::Edit> pending;
    int editsSinceCopy = 0;
    qint64 editBytesSinceCopy = 0;
    qint64 copyBytes = 0;
    // The file as the document was last unmodified, and the text's length
    // then; `cleanKnown` when the document has a regular file.
    RecoveryJournal::FileBase clean;
    bool cleanKnown = false;
    int cleanLength = -1;
    // An edit of the unmodified text, noted until the document reports it
    // modified (right after): the first edit of a journal begun on the file.
    struct FirstEdit
    {
        int position = 0;
        int removed = 0;
        int added = 0;
        int before = 0;
        int revision = -1;
    } firstEdit;
    // The journal is begun on its file, `base`; its first write (the file's
    // record and the edits) is still to be asked for while `baseUnwritten`.
    bool onFile = false;
    bool baseUnwritten = false;
    RecoveryJournal::FileBase base;
    std::shared_future<QByteArray> baseDigest;
    QTimer baseCheck;
    // The journal on disk was begun on the file while it loads; `loadEdited`
    // when an edit since its last write is not in it yet.
    bool onFileWhileLoading = false;
    bool loadEdited = false;
};

#endif
