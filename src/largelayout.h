#ifndef LARGELAYOUT_H
#define LARGELAYOUT_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

// How the large-file view lays out a piece of a line, without widgets: the
// characters of the piece's bytes, each in columns of a fixed cell width
// (a tab to the next stop, East Asian wide characters two cells), wrapped
// into rows of a given number of columns. A long line is laid out in
// pieces of at most `pieceBytes` bytes, each starting a row of its own, so
// that no more of a huge line than the shown piece is ever decoded.
namespace LargeLayout {

// The most bytes of a line laid out at once.
constexpr int pieceBytes = 16 * 1024;

// How the bytes map to characters.
enum class Bytes {
    Utf8,   // invalid bytes shown one replacement mark each
    Single, // one byte, one character (the decoded text has as many)
    Other,  // a multi-byte encoding shown read-only: decoded text spread over the bytes
};

struct Glyph
{
    int byte = 0;        // offset in the piece
    int length = 1;      // its bytes
    int column = 0;      // first column in its row
    int width = 1;       // columns it takes
    char32_t code = ' '; // what is drawn (a tab is drawn as nothing)
};

struct Piece
{
    QVector<Glyph> glyphs;
    // The index of the first glyph of each row; at least one row.
    QVector<int> rowStarts{0};
    int bytes = 0;

    int rows() const { return rowStarts.size(); }
    int rowEnd(int row) const { return row + 1 < rowStarts.size() ? rowStarts.at(row + 1) : glyphs.size(); }
    // The byte offset where a row starts (the piece's end for none).
    int rowByte(int row) const;
};

// The columns a character takes: 2 for East Asian wide ones, else 1.
int charWidth(char32_t code);

// Lays out `bytes` (a piece of a line without its line break). `decoded`
// is the piece as text for Bytes::Single and Bytes::Other, unused for
// UTF-8. Tabs stop every `tabWidth` columns, counted from the piece's start;
// rows wrap after `columns` columns (at least 1).
Piece layout(const QByteArray &bytes, const QString &decoded, Bytes kind, int tabWidth, int columns);

// The row that holds the byte offset `byte` (the end of the piece: the
// last row).
int rowOf(const Piece &piece, int byte);
// The column of the byte offset in its row.
int columnOf(const Piece &piece, int byte);
// The byte offset in `row` nearest to `column` (a click's x in cells):
// past the middle of a glyph counts as after it. Past the row's end: the
// row's end (for the last row, the piece's end; for others, the offset of
// the last glyph, which keeps the cursor on that row).
int byteAt(const Piece &piece, int row, qreal column);

// The bytes of the UTF-8 character at `data` (1 for a byte that starts no
// valid sequence); `size` bytes are there.
int utf8Length(const char *data, int size);
// How many bytes to step over from `at` to the start of the next
// character in UTF-8: continuation bytes are not starts. `data` holds
// `size` bytes.
int utf8Skip(const char *data, int size);
// The start of the piece that holds `offset` of a line starting at
// `lineStart`: every `pieceBytes` bytes, moved forward past UTF-8
// continuation bytes for UTF-8 (`peek(at, n)` gives n bytes from a place).
qint64 pieceStartFor(qint64 lineStart, qint64 offset, Bytes kind,
                     const std::function<QByteArray(qint64, int)> &peek);

// The text of a glyph range for drawing (tabs as blanks, controls as
// their pictures).
QString text(const Piece &piece, int from, int to);

} // namespace LargeLayout

#endif
