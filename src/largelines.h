#ifndef LARGELINES_H
#define LARGELINES_H

#include <QHash>
#include <QMap>

#include "largelayout.h"

class LargeDocument;

// The lines and screen rows of a large document, for its view: where a
// line starts and ends (found from the bytes around a place, so that a
// place the line scan has not reached yet works as well), its pieces laid
// out in rows, and stepping from row to row. The lines and pieces seen
// lately are kept, and kept right through edits.
class LargeLines
{
public:
    struct Line
    {
        qint64 start = 0;
        qint64 end = 0;   // where its line break starts (or the text's end)
        qint64 next = -1; // the next line's start; -1 for the last line
    };
    // A row on screen: the row of a piece of a line.
    struct Row
    {
        qint64 line = 0;
        qint64 piece = 0;
        int row = 0;
        bool operator==(const Row &o) const { return line == o.line && piece == o.piece && row == o.row; }
        bool operator!=(const Row &o) const { return !(*this == o); }
    };

    explicit LargeLines(const LargeDocument *document);

    // Rows of `columns` cells, tabs every `tabWidth` columns.
    void setGeometry(int columns, int tabWidth);
    int columns() const { return columnCount; }
    int tabWidth() const { return tabColumns; }
    // The text changed: `removed` bytes at `offset` became `added` bytes.
    void changed(qint64 offset, qint64 removed, qint64 added);
    // Everything forgotten (the file was read anew).
    void reset();

    // Where the text starts (after a byte-order mark) and ends.
    qint64 textStart() const;
    qint64 textEnd() const;

    qint64 lineStartOf(qint64 offset);
    Line line(qint64 start);
    Line lineOf(qint64 offset) { return line(lineStartOf(offset)); }
    // The piece of `line` that holds `offset`, and where it ends.
    qint64 pieceOf(const Line &line, qint64 offset);
    qint64 pieceEnd(const Line &line, qint64 piece);
    const LargeLayout::Piece &piece(const Line &line, qint64 piece);
    LargeLayout::Bytes kind() const { return bytesKind; }

    Row rowOf(qint64 offset);
    // The offset where a row starts.
    qint64 rowStart(const Row &row);
    // False at the first or last row.
    bool nextRow(Row &row);
    bool previousRow(Row &row);
    // The offset in `row` nearest to the cell column `column`.
    qint64 offsetAt(const Row &row, qreal column);
    // The cell column of `offset` in its row.
    int columnOf(qint64 offset);

private:
    QByteArray peek(qint64 at, int count) const;

    const LargeDocument *doc;
    LargeLayout::Bytes bytesKind = LargeLayout::Bytes::Utf8;
    int columnCount = 80;
    int tabColumns = 4;
    // Lines by their start.
    QMap<qint64, Line> lines;
    // Pieces by their start.
    QHash<qint64, LargeLayout::Piece> pieces;
};

#endif
