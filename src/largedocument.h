#ifndef LARGEDOCUMENT_H
#define LARGEDOCUMENT_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include "largejournal.h"

#include <functional>
#include <memory>

// A file too big for the text classes, held as a piece table over the
// file's own bytes: nothing of it is read whole into memory. Lines are found
// by a scan on a thread, find, replace all and save run on a thread too and
// report by signals. All offsets are byte offsets in the text as edited;
// lines count from 0.
class LargeDocument : public QObject
{
    Q_OBJECT

public:
    enum class Reason { None, Size, LongLine };

    explicit LargeDocument(QObject *parent = nullptr);
    ~LargeDocument() override;

    // A file over 64 MiB, or with a line over 1,000,000 bytes, is opened
    // here. Quick: the size first, then a memchr pass over a smaller file that
    // stops at the first long line.
    static Reason largeModeReason(const QString &path);
    // For the status bar, e.g. "大文件模式：文件大于 64 MiB".
    static QString reasonText(Reason reason);
    static constexpr qint64 sizeLimit = qint64(64) << 20;
    static constexpr qint64 lineLimit = 1000000;

    // Opens at once: what the first screen needs is read here, the line scan
    // goes on on a thread. False with *error when the file cannot be opened
    // or is in UTF-16 or UTF-32 (whose line breaks no byte scan finds).
    bool open(const QString &path, QString *error);
    QString path() const;
    // Bytes of the text as edited.
    qint64 size() const;

    // --- lines ---
    // The scan has finished.
    bool isIndexed() const;
    // How much of the original file the scan has read (for the "…" in the gutter).
    qint64 scannedBytes() const;
    // Exact once indexed; before, the lines known plus an estimate for the
    // rest. The line breaks plus one: after a final break comes an empty last
    // line, as in the text widgets (`wc -l` counts the breaks alone).
    qint64 lineCount() const;
    bool lineCountIsExact() const;
    // Before the scan reaches the line: an estimate by byte position, snapped
    // to a real line start.
    qint64 lineStart(qint64 line) const;
    // The line holding offset (estimated past the scan).
    qint64 lineOf(qint64 offset) const;
    // The offset of the line's break (or of the end of the text).
    qint64 lineEnd(qint64 line) const;
    // The longest line of the original file seen by the scan so far, in bytes.
    qint64 longestLine() const;
    // Bytes of the edited text (clipped to its end).
    QByteArray bytes(qint64 offset, qint64 length) const;

    // --- encoding and line ends ---
    // "UTF-8", "UTF-8 BOM", "ISO-8859-1", "windows-1251", ...
    QString encodingName() const;
    // Invalid UTF-8 bytes come out as U+FFFD, one for each byte.
    QString decode(const QByteArray &bytes) const;
    QByteArray encode(const QString &text) const;
    // "\n", "\r\n" or "\r" as found in the file.
    QByteArray lineBreak() const;
    // UTF-16/32 and the East Asian multi-byte encodings are shown read-only.
    bool isReadOnly() const;
    QString readOnlyReason() const;
    // The length of a byte-order mark at the start (3 for "UTF-8 BOM"), which
    // the view keeps out of the text it shows.
    int bomLength() const;

    // --- editing: one undo step per beginStep()/endStep() pair, or per call
    // outside one ---
    void insert(qint64 offset, const QByteArray &bytes);
    void remove(qint64 offset, qint64 length);
    void beginStep();
    void endStep();
    bool canUndo() const;
    bool canRedo() const;
    // The offset to put the cursor at, -1 if there was nothing to undo.
    qint64 undo();
    qint64 redo();
    bool isModified() const;
    void setModified(bool modified);

    // --- find: on a thread, one at a time, cancel() stops it ---
    struct FindOptions
    {
        QString term;
        bool caseSensitive = false, wholeWord = false, regex = false, backward = false;
    };
    // Async: found() or notFound(). Forward searches start at `from`,
    // backward ones end before it.
    void find(const FindOptions &options, qint64 from);
    // Async, with progress; one undo step; replaced() at the end.
    void replaceAll(const FindOptions &options, const QString &replacement);
    // Replaces these ranges (in order, not overlapping) in one undo step, here.
    struct Replacement
    {
        qint64 offset = 0, length = 0;
        QByteArray with;
    };
    void replaceRanges(const QVector<Replacement> &ranges);

    // --- the recovery journal (see LargeJournal) ---
    // The start of a journal for the file as it is now open; the records
    // of recorded() go after it. After a save (or any open) a new journal
    // starts.
    QByteArray journalStart() const;

    // --- save: on a thread, streaming the pieces; cancel() leaves the old
    // file whole ---
    // Async: saved(ok, error). An unchanged save of the same path writes
    // nothing and reports ok. After a save the document reads the new file.
    void save(const QString &path);
    // Whether a save to `path` has room for the whole text beside the old
    // file; false with *error when not (checked by save() too, before it
    // writes anything).
    bool hasRoomToSave(const QString &path, QString *error) const;
    // Cancels the running find, replace or save.
    void cancel();
    bool isBusy() const;

    // --- the disk ---
    // The file was truncated, rewritten or deleted by another program.
    bool changedOnDisk() const;

signals:
    void changed(qint64 offset, qint64 removed, qint64 added);
    void scanProgress(qint64 scannedBytes, qint64 lines);
    void indexed();
    void modifiedChanged(bool modified);
    // Find, replace all, save.
    void progress(int percent, const QString &what);
    void found(qint64 offset, qint64 length);
    void notFound();
    void replaced(qint64 count);
    void saved(bool ok, const QString &error);
    void fileChangedOnDisk();
    // One record of the journal for an edit, a step's bounds, an undo or a
    // redo just made.
    void recorded(const QByteArray &record);

private:
    void checkTruncated();
    // The journal's record of an undo or redo just made: the mark, when the
    // step is `known` to the journal, else the edit it made.
    void recordUndoRedo(LargeJournal::Kind kind, bool known);
    // After a save: the saved file is the one on disk, the text and its
    // history still read the bytes they were made over.
    void savedAs(const QString &path);
    void afterEdit();
    bool startWork(std::function<void()> work);
    // Runs `then` on this object's thread once the work's thread is done.
    void workDone(std::function<void()> then);
    void reportProgress(int percent, const QString &what);

    struct Private;
    std::unique_ptr<Private> d;
};

#endif
