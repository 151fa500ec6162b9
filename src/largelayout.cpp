// The characters of a piece of a line in cells and rows, for the large-file
// view: no widget, no font, only columns.
#include "largelayout.h"

namespace LargeLayout {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// One UTF-8 character from `p` (at most `left` bytes): its code and length,
// or U+FFFD for one byte that does not start a valid sequence.
char32_t decodeUtf8(const unsigned char *p, int left, int *length)
{
    const unsigned char lead = p[0];
    *length = 1;
    if (lead < 0x80)
        return lead;
    int need;
    char32_t code;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0xFFFD;
    }
    if (left <= need)
        return 0xFFFD;
    for (int i = 1; i <= need; ++i) {
        if (!isContinuation(p[i]))
            return 0xFFFD;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not
    // characters: each of their bytes is a mark of its own.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    *length = need + 1;
    return code;
}

char32_t shown(char32_t code)
{
    if (code < 0x20)
        return 0x2400 + code;
    if (code == 0x7F)
        return 0x2421;
    return code;
}

} // namespace

int Piece::rowByte(int row) const
{
    if (row < 0)
        return 0;
    if (row >= rowStarts.size())
        return bytes;
    const int first = rowStarts.at(row);
    return first < glyphs.size() ? glyphs.at(first).byte : bytes;
}

int charWidth(char32_t c)
{
    if (c < 0x1100)
        return 1;
    if ((c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
        || (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD))
        return 2;
    return 1;
}

Piece layout(const QByteArray &bytes, const QString &decoded, Bytes kind, int tabWidth, int columns)
{
    Piece piece;
    piece.bytes = bytes.size();
    columns = qMax(1, columns);
    tabWidth = qMax(1, tabWidth);
    piece.glyphs.reserve(kind == Bytes::Utf8 ? bytes.size() : decoded.size());
    int column = 0;     // in the row
    int lineColumn = 0; // from the piece's start, for the tab stops
    auto add = [&](int byte, int length, char32_t code) {
        int width;
        if (code == '\t')
            width = tabWidth - lineColumn % tabWidth;
        else
            width = charWidth(code);
        if (column > 0 && column + (code == '\t' ? 1 : width) > columns) {
            piece.rowStarts.append(piece.glyphs.size());
            column = 0;
        }
        if (code == '\t')
            width = qMin(width, columns - column);
        Glyph glyph;
        glyph.byte = byte;
        glyph.length = length;
        glyph.column = column;
        glyph.width = width;
        glyph.code = code;
        piece.glyphs.append(glyph);
        column += width;
        lineColumn += width;
    };
    if (kind == Bytes::Utf8) {
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        const int size = bytes.size();
        for (int at = 0; at < size;) {
            int length;
            const char32_t code = decodeUtf8(data + at, size - at, &length);
            add(at, length, code);
            at += length;
        }
    } else {
        // Code points of the decoded text (surrogate pairs as one).
        QVector<char32_t> codes;
        codes.reserve(decoded.size());
        for (int i = 0; i < decoded.size(); ++i) {
            const QChar c = decoded.at(i);
            if (c.isHighSurrogate() && i + 1 < decoded.size() && decoded.at(i + 1).isLowSurrogate()) {
                codes.append(QChar::surrogateToUcs4(c, decoded.at(i + 1)));
                ++i;
            } else {
                codes.append(c.unicode());
            }
        }
        const int n = codes.size();
        for (int i = 0; i < n; ++i) {
            int byte;
            int next;
            if (kind == Bytes::Single && n == bytes.size()) {
                byte = i;
                next = i + 1;
            } else {
                byte = int(qint64(i) * bytes.size() / qMax(1, n));
                next = int(qint64(i + 1) * bytes.size() / qMax(1, n));
            }
            add(byte, qMax(1, next - byte), codes.at(i));
        }
    }
    return piece;
}

int rowOf(const Piece &piece, int byte)
{
    // The last row whose first byte is at or before `byte`.
    int low = 0;
    int high = piece.rows() - 1;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (piece.rowByte(mid) <= byte)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

int columnOf(const Piece &piece, int byte)
{
    const int row = rowOf(piece, byte);
    const int end = piece.rowEnd(row);
    int column = 0;
    for (int i = piece.rowStarts.at(row); i < end; ++i) {
        const Glyph &glyph = piece.glyphs.at(i);
        if (glyph.byte >= byte)
            return glyph.column;
        column = glyph.column + glyph.width;
    }
    return column;
}

int byteAt(const Piece &piece, int row, qreal column)
{
    row = qBound(0, row, piece.rows() - 1);
    const int end = piece.rowEnd(row);
    for (int i = piece.rowStarts.at(row); i < end; ++i) {
        const Glyph &glyph = piece.glyphs.at(i);
        if (column < glyph.column + glyph.width / 2.0)
            return glyph.byte;
    }
    if (row + 1 < piece.rows())
        return end > piece.rowStarts.at(row) ? piece.glyphs.at(end - 1).byte : piece.rowByte(row);
    return piece.bytes;
}

int utf8Length(const char *data, int size)
{
    if (size <= 0)
        return 0;
    int length;
    decodeUtf8(reinterpret_cast<const unsigned char *>(data), size, &length);
    return length;
}

int utf8Skip(const char *data, int size)
{
    int skip = 0;
    while (skip < size && skip < 3 && isContinuation(static_cast<unsigned char>(data[skip])))
        ++skip;
    return skip;
}

qint64 pieceStartFor(qint64 lineStart, qint64 offset, Bytes kind,
                     const std::function<QByteArray(qint64, int)> &peek)
{
    qint64 k = (offset - lineStart) / pieceBytes;
    while (k > 0) {
        qint64 start = lineStart + k * pieceBytes;
        if (kind == Bytes::Utf8) {
            const QByteArray head = peek(start, 3);
            start += utf8Skip(head.constData(), head.size());
        }
        if (start <= offset)
            return start;
        --k;
    }
    return lineStart;
}

QString text(const Piece &piece, int from, int to)
{
    QString out;
    out.reserve(to - from);
    for (int i = from; i < to; ++i) {
        const Glyph &glyph = piece.glyphs.at(i);
        if (glyph.code == '\t') {
            out += QString(glyph.width, QLatin1Char(' '));
            continue;
        }
        const char32_t code = shown(glyph.code);
        if (code > 0xFFFF) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
    }
    return out;
}

} // namespace LargeLayout
