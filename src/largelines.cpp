// Lines and rows of a large document, found from the bytes around a place.
#include "largelines.h"

#include "largedocument.h"

#include <cstring>

namespace {

// How far a look for a line break reads at once.
constexpr qint64 stride = 64 * 1024;
// How many lines and pieces are kept.
constexpr int keptLines = 512;
constexpr int keptPieces = 256;

} // namespace

LargeLines::LargeLines(const LargeDocument *document) : doc(document)
{
    reset();
}

void LargeLines::reset()
{
    lines.clear();
    pieces.clear();
    const QString name = doc->encodingName();
    if (name.startsWith(QLatin1String("UTF-8"), Qt::CaseInsensitive) || name.contains(QLatin1String("ASCII")))
        bytesKind = LargeLayout::Bytes::Utf8;
    else if (doc->isReadOnly())
        bytesKind = LargeLayout::Bytes::Other;
    else
        bytesKind = LargeLayout::Bytes::Single;
}

void LargeLines::setGeometry(int columns, int tabWidth)
{
    columns = qMax(1, columns);
    tabWidth = qMax(1, tabWidth);
    if (columns == columnCount && tabWidth == tabColumns)
        return;
    columnCount = columns;
    tabColumns = tabWidth;
    pieces.clear();
}

qint64 LargeLines::textStart() const
{
    return qMin<qint64>(doc->bomLength(), doc->size());
}

qint64 LargeLines::textEnd() const
{
    return doc->size();
}

QByteArray LargeLines::peek(qint64 at, int count) const
{
    return doc->bytes(at, count);
}

void LargeLines::changed(qint64 offset, qint64 removed, qint64 added)
{
    pieces.clear();
    const qint64 delta = added - removed;
    // Whether the bytes put in hold a line break (a long paste: taken as
    // holding one).
    bool addsBreak = added > 0;
    if (added > 0 && added <= stride) {
        const QByteArray in = peek(offset, int(added));
        addsBreak = in.contains('\n') || in.contains('\r');
    }
    QMap<qint64, Line> kept;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        Line line = it.value();
        if (line.next != -1 && line.next <= offset) {
            kept.insert(line.start, line);
        } else if (line.start > offset + removed) {
            line.start += delta;
            line.end += delta;
            if (line.next != -1)
                line.next += delta;
            kept.insert(line.start, line);
        } else if (offset >= line.start && offset + removed <= line.end && !addsBreak) {
            line.end += delta;
            if (line.next != -1)
                line.next += delta;
            kept.insert(line.start, line);
        }
    }
    lines = kept;
}

qint64 LargeLines::lineStartOf(qint64 offset)
{
    const qint64 first = textStart();
    offset = qBound(first, offset, textEnd());
    // A line known already.
    auto it = lines.upperBound(offset);
    if (it != lines.begin()) {
        --it;
        const Line &known = it.value();
        if (offset <= known.end || (known.next != -1 && offset < known.next))
            return known.start;
    }
    const char breakChar = doc->lineBreak() == "\r" ? '\r' : '\n';
    qint64 to = offset;
    while (to > first) {
        const qint64 from = qMax(first, to - stride);
        const QByteArray block = peek(from, int(to - from));
        const char *data = block.constData();
        const void *found = memrchr(data, breakChar, size_t(block.size()));
        if (found)
            return from + (static_cast<const char *>(found) - data) + 1;
        to = from;
    }
    return first;
}

LargeLines::Line LargeLines::line(qint64 start)
{
    auto it = lines.constFind(start);
    if (it != lines.cend())
        return it.value();
    Line line;
    line.start = start;
    const QByteArray breakBytes = doc->lineBreak();
    const char breakChar = breakBytes == "\r" ? '\r' : '\n';
    const qint64 end = textEnd();
    qint64 at = start;
    line.end = end;
    while (at < end) {
        const QByteArray block = peek(at, int(qMin(stride, end - at)));
        if (block.isEmpty())
            break;
        const char *data = block.constData();
        const void *found = memchr(data, breakChar, size_t(block.size()));
        if (found) {
            const qint64 pos = at + (static_cast<const char *>(found) - data);
            line.end = pos;
            line.next = pos + 1;
            // A CR before the LF belongs to the break.
            if (breakChar == '\n' && pos > start && peek(pos - 1, 1) == "\r")
                line.end = pos - 1;
            break;
        }
        at += block.size();
    }
    if (lines.size() >= keptLines)
        lines.clear();
    lines.insert(start, line);
    return line;
}

qint64 LargeLines::pieceOf(const Line &line, qint64 offset)
{
    offset = qBound(line.start, offset, line.end);
    auto peekHere = [this](qint64 at, int count) { return peek(at, count); };
    qint64 start = LargeLayout::pieceStartFor(line.start, offset, bytesKind, peekHere);
    // The end of a line whose length is a whole number of pieces is the
    // end of its last piece, not an empty piece of its own.
    if (start == line.end && start > line.start)
        start = LargeLayout::pieceStartFor(line.start, offset - 1, bytesKind, peekHere);
    return start;
}

qint64 LargeLines::pieceEnd(const Line &line, qint64 piece)
{
    const qint64 index = (piece - line.start) / LargeLayout::pieceBytes;
    qint64 next = line.start + (index + 1) * LargeLayout::pieceBytes;
    if (next >= line.end)
        return line.end;
    if (bytesKind == LargeLayout::Bytes::Utf8) {
        const QByteArray head = peek(next, 3);
        next += LargeLayout::utf8Skip(head.constData(), head.size());
    }
    return qMin(next, line.end);
}

const LargeLayout::Piece &LargeLines::piece(const Line &line, qint64 piece)
{
    auto it = pieces.constFind(piece);
    if (it != pieces.cend())
        return it.value();
    if (pieces.size() >= keptPieces)
        pieces.clear();
    const qint64 end = pieceEnd(line, piece);
    const QByteArray bytes = peek(piece, int(end - piece));
    const QString decoded = bytesKind == LargeLayout::Bytes::Utf8 ? QString() : doc->decode(bytes);
    return pieces.insert(piece, LargeLayout::layout(bytes, decoded, bytesKind, tabColumns, columnCount)).value();
}

LargeLines::Row LargeLines::rowOf(qint64 offset)
{
    Row row;
    const Line l = lineOf(offset);
    row.line = l.start;
    row.piece = pieceOf(l, offset);
    row.row = LargeLayout::rowOf(piece(l, row.piece), int(qBound(row.piece, offset, l.end) - row.piece));
    return row;
}

qint64 LargeLines::rowStart(const Row &row)
{
    const Line l = line(row.line);
    return row.piece + piece(l, row.piece).rowByte(row.row);
}

bool LargeLines::nextRow(Row &row)
{
    const Line l = line(row.line);
    if (row.row + 1 < piece(l, row.piece).rows()) {
        ++row.row;
        return true;
    }
    const qint64 end = pieceEnd(l, row.piece);
    if (end < l.end) {
        row.piece = end;
        row.row = 0;
        return true;
    }
    if (l.next == -1 || l.next > textEnd())
        return false;
    row.line = row.piece = l.next;
    row.row = 0;
    return true;
}

bool LargeLines::previousRow(Row &row)
{
    if (row.row > 0) {
        --row.row;
        return true;
    }
    const Line l = line(row.line);
    if (row.piece > l.start) {
        row.piece = pieceOf(l, row.piece - 1);
        row.row = piece(l, row.piece).rows() - 1;
        return true;
    }
    if (row.line <= textStart())
        return false;
    const Line before = lineOf(row.line - 1);
    row.line = before.start;
    row.piece = pieceOf(before, before.end);
    row.row = piece(before, row.piece).rows() - 1;
    return true;
}

qint64 LargeLines::offsetAt(const Row &row, qreal column)
{
    const Line l = line(row.line);
    return row.piece + LargeLayout::byteAt(piece(l, row.piece), row.row, column);
}

int LargeLines::columnOf(qint64 offset)
{
    const Line l = lineOf(offset);
    const qint64 p = pieceOf(l, offset);
    return LargeLayout::columnOf(piece(l, p), int(qBound(p, offset, l.end) - p));
}
