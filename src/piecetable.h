#ifndef PIECETABLE_H
#define PIECETABLE_H

#include <QByteArray>

#include <functional>
#include <vector>

// A text as pieces of an original that is never changed (a file's bytes)
// and of an add buffer that only grows: an edit anywhere costs the same,
// whatever the size of the text. Edits are kept for undo and redo in
// groups. Offsets are bytes of the text as edited; lines count from 0.
class PieceTable
{
public:
    // The original's bytes and lines; breaksIn and afterBreaks as in
    // LineIndex. `exact` tells whether breaksIn may be kept (the lines of
    // the original are all known).
    struct Original
    {
        std::function<QByteArray(qint64 offset, qint64 length)> read;
        std::function<qint64(qint64 from, qint64 to)> breaksIn;
        std::function<qint64(qint64 from, qint64 count)> afterBreaks;
        std::function<bool()> exact;
    };

    // 24 bytes: a replace all of millions of matches makes millions of them.
    struct Piece
    {
        // From the add buffer, else from the original.
        quint64 added : 1;
        qint64 start : 63;
        qint64 length = 0;
        // Line breaks in the piece, -1 while unknown.
        mutable qint64 breaks = -1;
    };

    // What a thread needs to read the text as it was: cheap to copy.
    struct Snapshot
    {
        std::vector<Piece> pieces;
        QByteArray add;
        qint64 size = 0;
    };

    PieceTable() = default;
    // One original piece of `size` bytes, no history.
    void reset(const Original &original, qint64 size, char breakByte = '\n');

    qint64 size() const { return total; }
    QByteArray read(qint64 offset, qint64 length) const;
    // The bytes of a snapshot (from any thread, with an original safe there).
    static QByteArray read(const Snapshot &snapshot, const Original &original, qint64 offset, qint64 length);
    Snapshot snapshot() const;
    const Original &original() const { return source; }
    const std::vector<Piece> &pieces() const { return list; }

    void insert(qint64 offset, const QByteArray &bytes);
    void remove(qint64 offset, qint64 length);
    // A replacement of `length` bytes at `offset` by `with`, in order and
    // not overlapping.
    struct Cut
    {
        qint64 offset = 0, length = 0;
        QByteArray with;
    };
    // The pieces of `snapshot` with the cuts made; the bytes of the cuts go
    // to `*extra`, which the pieces take as appended to the snapshot's add
    // buffer (the same replacement is stored once).
    static std::vector<Piece> withCuts(const Snapshot &snapshot, const std::vector<Cut> &cuts, QByteArray *extra);
    // The whole text becomes `pieces`, one step (a replace all), with
    // `extra` appended to the add buffer. Refused (false) when the add
    // buffer is no longer `base` bytes long: the pieces were made for
    // another state of the text.
    bool replaceAll(std::vector<Piece> pieces, const QByteArray &extra, qint64 base);
    qint64 addSize() const { return add.size(); }
    // The steps that undo() can take back.
    int undoDepth() const { return int(done.size()); }
    int redoDepth() const { return int(undone.size()); }

    // Every edit between begin and end is one step of undo.
    void beginGroup();
    // A step of one typed character (or one Backspace or Delete) next to
    // the step before it of the same kind joins that step, as typing does
    // in the text widgets.
    void endGroup();
    // The next step starts a step of its own (the text was saved here).
    void keepSteps() { joinable = false; }
    bool canUndo() const { return done.size() > 0; }
    bool canRedo() const { return undone.size() > 0; }
    // The offset the step started at (where the cursor goes), -1 when none.
    qint64 undo();
    qint64 redo();
    // The edits made so far, counted up by each edit, undo and redo.
    quint64 revision() const { return changes; }
    // The changed range of the last edit, undo or redo.
    struct Change
    {
        qint64 offset = 0, removed = 0, added = 0;
    };
    const std::vector<Change> &lastChanges() const { return recent; }

    qint64 lineCount() const { return breaksTotal() + 1; }
    qint64 lineStart(qint64 line) const;
    qint64 lineOf(qint64 offset) const;

private:
    struct Edit
    {
        qint64 offset = 0;
        std::vector<Piece> removed, inserted;
    };
    using Group = std::vector<Edit>;

    qint64 breaksOf(const Piece &piece) const;
    qint64 breaksTotal() const;
    QByteArray pieceBytes(const Piece &piece, qint64 from, qint64 length) const;
    // The index of the piece starting at `offset`, splitting one there.
    size_t split(qint64 offset);
    std::vector<Piece> take(qint64 offset, qint64 length);
    void put(qint64 offset, const std::vector<Piece> &pieces);
    void apply(const Edit &edit, bool forward);
    void record(Edit edit);
    static qint64 lengthOf(const std::vector<Piece> &pieces);
    bool isKeystroke(const Edit &edit) const;
    bool joins(const Edit &before, const Edit &edit) const;

    Original source;
    char brk = '\n';
    std::vector<Piece> list;
    QByteArray add;
    qint64 total = 0;
    std::vector<Group> done, undone;
    int depth = 0;
    bool groupOpen = false;
    // The last step may take the next keystroke.
    bool joinable = false;
    quint64 groupStart = 0;
    quint64 changes = 0;
    std::vector<Change> recent;
};

#endif
