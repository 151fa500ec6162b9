#include "piecetable.h"

#include <algorithm>
#include <cstring>

static_assert(sizeof(void *) < 8 || sizeof(PieceTable::Piece) == 24, "a piece is three words");

void PieceTable::reset(const Original &original, qint64 size, char breakByte)
{
    source = original;
    brk = breakByte;
    list.clear();
    if (size > 0)
        list.push_back(Piece{false, 0, size, -1});
    add.clear();
    total = size;
    done.clear();
    undone.clear();
    depth = 0;
    groupOpen = false;
    joinable = false;
    ++changes;
    recent.clear();
}

qint64 PieceTable::lengthOf(const std::vector<Piece> &pieces)
{
    qint64 n = 0;
    for (const Piece &p : pieces)
        n += p.length;
    return n;
}

QByteArray PieceTable::pieceBytes(const Piece &piece, qint64 from, qint64 length) const
{
    if (piece.added)
        return add.mid(int(piece.start + from), int(length));
    return source.read(piece.start + from, length);
}

QByteArray PieceTable::read(const Snapshot &snapshot, const Original &original, qint64 offset, qint64 length)
{
    QByteArray out;
    if (offset < 0 || length <= 0)
        return out;
    qint64 pos = 0;
    for (const Piece &p : snapshot.pieces) {
        const qint64 end = pos + p.length;
        if (end > offset) {
            const qint64 from = qMax<qint64>(0, offset - pos);
            const qint64 n = qMin(p.length - from, offset + length - (pos + from));
            if (n <= 0)
                break;
            if (p.added)
                out.append(snapshot.add.constData() + p.start + from, int(n));
            else
                out.append(original.read(p.start + from, n));
        }
        pos = end;
        if (pos >= offset + length)
            break;
    }
    return out;
}

QByteArray PieceTable::read(qint64 offset, qint64 length) const
{
    QByteArray out;
    if (offset < 0 || length <= 0)
        return out;
    qint64 pos = 0;
    for (const Piece &p : list) {
        const qint64 end = pos + p.length;
        if (end > offset) {
            const qint64 from = qMax<qint64>(0, offset - pos);
            const qint64 n = qMin(p.length - from, offset + length - (pos + from));
            if (n <= 0)
                break;
            out.append(pieceBytes(p, from, n));
        }
        pos = end;
        if (pos >= offset + length)
            break;
    }
    return out;
}

PieceTable::Snapshot PieceTable::snapshot() const
{
    return Snapshot{list, add, total};
}

size_t PieceTable::split(qint64 offset)
{
    qint64 pos = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (pos == offset)
            return i;
        const Piece p = list[i];
        if (offset < pos + p.length) {
            const qint64 head = offset - pos;
            Piece first{p.added, p.start, head, -1};
            Piece second{p.added, p.start + head, p.length - head, -1};
            list[i] = first;
            list.insert(list.begin() + qint64(i) + 1, second);
            return i + 1;
        }
        pos += p.length;
    }
    return list.size();
}

std::vector<PieceTable::Piece> PieceTable::take(qint64 offset, qint64 length)
{
    if (length <= 0)
        return {};
    const size_t from = split(offset);
    const size_t to = split(offset + length);
    std::vector<Piece> taken(list.begin() + qint64(from), list.begin() + qint64(to));
    list.erase(list.begin() + qint64(from), list.begin() + qint64(to));
    total -= length;
    return taken;
}

void PieceTable::put(qint64 offset, const std::vector<Piece> &pieces)
{
    if (pieces.empty())
        return;
    size_t at = split(offset);
    auto it = pieces.begin();
    // Typing goes on one added piece: the next byte of the add buffer
    // joins the piece just before it.
    if (at > 0 && it->added && list[at - 1].added && list[at - 1].start + list[at - 1].length == it->start) {
        Piece &before = list[at - 1];
        before.length += it->length;
        before.breaks = -1;
        total += it->length;
        ++it;
    }
    for (; it != pieces.end(); ++it) {
        list.insert(list.begin() + qint64(at++), *it);
        total += it->length;
    }
}

void PieceTable::apply(const Edit &edit, bool forward)
{
    const std::vector<Piece> &out = forward ? edit.removed : edit.inserted;
    const std::vector<Piece> &in = forward ? edit.inserted : edit.removed;
    const qint64 removed = lengthOf(out);
    take(edit.offset, removed);
    put(edit.offset, in);
    recent.push_back(Change{edit.offset, removed, lengthOf(in)});
}

void PieceTable::record(Edit edit)
{
    undone.clear();
    if (groupOpen && !done.empty()) {
        done.back().push_back(std::move(edit));
    } else {
        done.push_back(Group{std::move(edit)});
        groupOpen = depth > 0;
        if (depth == 0)
            joinable = false;
    }
    ++changes;
}

void PieceTable::insert(qint64 offset, const QByteArray &bytes)
{
    if (bytes.isEmpty() || offset < 0 || offset > total)
        return;
    recent.clear();
    Edit edit;
    edit.offset = offset;
    edit.inserted.push_back(Piece{true, add.size(), bytes.size(), -1});
    add.append(bytes);
    apply(edit, true);
    record(std::move(edit));
}

void PieceTable::remove(qint64 offset, qint64 length)
{
    if (offset < 0 || offset >= total || length <= 0)
        return;
    length = qMin(length, total - offset);
    recent.clear();
    Edit edit;
    edit.offset = offset;
    edit.removed = take(offset, length);
    recent.push_back(Change{offset, length, 0});
    record(std::move(edit));
}

std::vector<PieceTable::Piece> PieceTable::withCuts(const Snapshot &snapshot, const std::vector<Cut> &cuts,
                                                    QByteArray *extra)
{
    std::vector<Piece> out;
    const std::vector<Piece> &pieces = snapshot.pieces;
    size_t index = 0;
    qint64 pieceAt = 0;
    auto copy = [&](qint64 from, qint64 to) {
        while (from < to && index < pieces.size()) {
            const Piece &p = pieces[index];
            if (pieceAt + p.length <= from) {
                pieceAt += p.length;
                ++index;
                continue;
            }
            const qint64 in = from - pieceAt;
            const qint64 n = qMin(to - from, p.length - in);
            out.push_back(Piece{p.added, p.start + in, n, -1});
            from += n;
        }
    };
    const qint64 base = snapshot.add.size();
    QByteArray last;
    qint64 lastAt = -1;
    qint64 at = 0;
    for (const Cut &cut : cuts) {
        copy(at, cut.offset);
        if (!cut.with.isEmpty()) {
            if (lastAt < 0 || cut.with != last) {
                lastAt = base + extra->size();
                last = cut.with;
                extra->append(cut.with);
            }
            out.push_back(Piece{true, lastAt, cut.with.size(), -1});
        }
        at = cut.offset + cut.length;
    }
    copy(at, snapshot.size);
    return out;
}

bool PieceTable::replaceAll(std::vector<Piece> pieces, const QByteArray &extra, qint64 base)
{
    if (add.size() != base)
        return false;
    add.append(extra);
    recent.clear();
    Edit edit;
    edit.offset = 0;
    edit.removed = take(0, total);
    put(0, pieces);
    edit.inserted = std::move(pieces);
    recent.push_back(Change{0, lengthOf(edit.removed), total});
    record(std::move(edit));
    return true;
}

void PieceTable::beginGroup()
{
    if (depth++ == 0) {
        groupOpen = false;
        groupStart = changes;
    }
}

bool PieceTable::isKeystroke(const Edit &edit) const
{
    const bool inserts = !edit.inserted.empty();
    if (inserts == !edit.removed.empty())
        return false;
    const std::vector<Piece> &pieces = inserts ? edit.inserted : edit.removed;
    const qint64 length = lengthOf(pieces);
    if (length <= 0 || length > 4)
        return false;
    for (const Piece &p : pieces)
        if (pieceBytes(p, 0, p.length).contains(brk))
            return false;
    return true;
}

bool PieceTable::joins(const Edit &before, const Edit &edit) const
{
    if (!edit.inserted.empty())
        return !before.inserted.empty() && before.offset + lengthOf(before.inserted) == edit.offset;
    // Backspace takes the byte before the last one taken, Delete the one
    // after (at the same place).
    return !before.removed.empty()
           && (edit.offset + lengthOf(edit.removed) == before.offset || edit.offset == before.offset);
}

void PieceTable::endGroup()
{
    if (depth <= 0 || --depth > 0)
        return;
    groupOpen = false;
    // Only the step just made, of one edit, joins the one before.
    const bool made = !done.empty() && changes != groupStart;
    const bool keystroke = made && done.back().size() == 1 && isKeystroke(done.back().front());
    if (keystroke && joinable && done.size() >= 2 && joins(done[done.size() - 2].back(), done.back().front())) {
        Edit edit = std::move(done.back().front());
        done.pop_back();
        done.back().push_back(std::move(edit));
    }
    if (made)
        joinable = keystroke;
}

qint64 PieceTable::undo()
{
    if (done.empty())
        return -1;
    recent.clear();
    Group group = std::move(done.back());
    done.pop_back();
    for (auto it = group.rbegin(); it != group.rend(); ++it)
        apply(*it, false);
    const qint64 at = group.front().offset;
    undone.push_back(std::move(group));
    groupOpen = false;
    joinable = false;
    ++changes;
    return at;
}

qint64 PieceTable::redo()
{
    if (undone.empty())
        return -1;
    recent.clear();
    Group group = std::move(undone.back());
    undone.pop_back();
    for (const Edit &e : group)
        apply(e, true);
    const qint64 at = group.back().offset + lengthOf(group.back().inserted);
    done.push_back(std::move(group));
    groupOpen = false;
    joinable = false;
    ++changes;
    return at;
}

qint64 PieceTable::breaksOf(const Piece &p) const
{
    if (p.breaks >= 0)
        return p.breaks;
    if (p.added) {
        p.breaks = std::count(add.constData() + p.start, add.constData() + p.start + p.length, brk);
        return p.breaks;
    }
    const qint64 n = source.breaksIn(p.start, p.start + p.length);
    if (!source.exact || source.exact())
        p.breaks = n;
    return n;
}

qint64 PieceTable::breaksTotal() const
{
    qint64 n = 0;
    for (const Piece &p : list)
        n += breaksOf(p);
    return n;
}

qint64 PieceTable::lineStart(qint64 line) const
{
    if (line <= 0)
        return 0;
    qint64 pos = 0, seen = 0;
    for (const Piece &p : list) {
        const qint64 b = breaksOf(p);
        if (seen + b >= line) {
            const qint64 k = line - seen;
            if (p.added) {
                const char *data = add.constData() + p.start;
                const char *at = data;
                for (qint64 i = 0; i < k; ++i)
                    at = static_cast<const char *>(std::memchr(at, brk, size_t(data + p.length - at))) + 1;
                return pos + (at - data);
            }
            // An estimate may say more breaks than there are: keep to the piece.
            return pos + qMin(p.length, source.afterBreaks(p.start, k) - p.start);
        }
        seen += b;
        pos += p.length;
    }
    return total;
}

qint64 PieceTable::lineOf(qint64 offset) const
{
    qint64 pos = 0, seen = 0;
    for (const Piece &p : list) {
        if (offset < pos + p.length) {
            const qint64 part = offset - pos;
            if (p.added)
                return seen + std::count(add.constData() + p.start, add.constData() + p.start + part, brk);
            return seen + source.breaksIn(p.start, p.start + part);
        }
        seen += breaksOf(p);
        pos += p.length;
    }
    return seen;
}
