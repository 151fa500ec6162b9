// The large-file view's drawing from the top row (the gutter, the rows of
// the shown lines, the selection and the cursor) and its mouse.
#include "largeeditor.h"

#include "largecolours.h"
#include "largedocument.h"

#include <QMouseEvent>
#include <QPainter>

// --- Drawing -----------------------------------------------------------------

QString LargeEditor::lineNumberText(qint64 line) const
{
    return line < 0 ? QStringLiteral("…") : QString::number(line + 1);
}

void LargeEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QPalette p = palette();
    const QColor base = p.color(QPalette::Base);
    const QColor text = p.color(QPalette::Text);
    painter.fillRect(viewport()->rect(), base);
    const int gutter = gutterWidth();
    // The gutter: a shade between the text and its background.
    QColor gutterBack = base.lightness() < 128 ? base.lighter(160) : base.darker(108);
    if (base.lightness() == 0)
        gutterBack = QColor(40, 40, 40);
    painter.fillRect(0, 0, gutter, viewport()->height(), gutterBack);
    painter.setFont(font());

    const qint64 scanned = doc->scannedBytes();
    const bool exact = doc->isIndexed();
    // Line numbers are known up to where the scan is.
    qint64 number = exact || top.line < scanned ? doc->lineOf(top.line) : -1;
    const qint64 selFrom = selectionStart();
    const qint64 selTo = selectionEnd();
    const QColor selection = p.color(QPalette::Highlight);
    const QColor selectedText = p.color(QPalette::HighlightedText);

    const int rows = visibleRows() + 1;
    // The colours of the shown pieces, from the top one down.
    QVector<LargeLayout::Piece> shown;
    if (colours->isActive()) {
        LargeLines::Row at = top;
        for (int i = 0; i < rows; ++i) {
            if (i == 0 || at.row == 0)
                shown.append(lines.piece(lines.line(at.line), at.piece));
            if (!lines.nextRow(at))
                break;
        }
    }
    const QVector<QVector<int>> &marks = colours->colour(shown);
    const QVector<QTextCharFormat> &formats = colours->formats();
    const QFont plainFont = font();
    int shownIndex = -1;

    LargeLines::Row row = top;
    for (int i = 0; i < rows; ++i) {
        if (i == 0 || row.row == 0)
            ++shownIndex;
        const int *mark = shownIndex < marks.size() ? marks.at(shownIndex).constData() : nullptr;
        const int y = i * rowHeight;
        const LargeLines::Line line = lines.line(row.line);
        const LargeLayout::Piece &piece = lines.piece(line, row.piece);
        if (row.piece == line.start && row.row == 0) {
            painter.setPen(text.lightness() > 128 ? text.darker(150) : text.lighter(200));
            painter.drawText(QRect(0, y, gutter - 6, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                             lineNumberText(number));
        }
        const int first = piece.rowStarts.at(row.row);
        const int last = piece.rowEnd(row.row);
        const qreal x0 = gutter + textMargin;
        // The selection's background under its glyphs (and the line break).
        for (int g = first; g < last; ++g) {
            const LargeLayout::Glyph &glyph = piece.glyphs.at(g);
            const qint64 at = row.piece + glyph.byte;
            if (at >= selFrom && at < selTo)
                painter.fillRect(QRectF(x0 + glyph.column * cellWidth, y, glyph.width * cellWidth, rowHeight),
                                 selection);
        }
        const bool lastRow = row.row + 1 == piece.rows() && lines.pieceEnd(line, row.piece) == line.end;
        if (lastRow && line.end >= selFrom && line.end < selTo) {
            const int column = last > first ? piece.glyphs.at(last - 1).column + piece.glyphs.at(last - 1).width : 0;
            painter.fillRect(QRectF(x0 + column * cellWidth, y, cellWidth, rowHeight), selection);
        }
        // The glyphs: runs of narrow ones in one go, the others each in
        // its cells.
        int g = first;
        while (g < last) {
            const LargeLayout::Glyph &glyph = piece.glyphs.at(g);
            const qint64 at = row.piece + glyph.byte;
            const bool selected = at >= selFrom && at < selTo;
            const int format = mark ? mark[g] : 0;
            int runEnd = g + 1;
            if (glyph.width == 1 && glyph.code < 0x2000) {
                while (runEnd < last) {
                    const LargeLayout::Glyph &next = piece.glyphs.at(runEnd);
                    const qint64 nextAt = row.piece + next.byte;
                    if (next.width != 1 || next.code >= 0x2000 || (nextAt >= selFrom && nextAt < selTo) != selected
                        || (mark && mark[runEnd] != format))
                        break;
                    ++runEnd;
                }
            }
            QColor pen = text;
            if (format > 0) {
                const QTextCharFormat &f = formats.at(format);
                if (f.hasProperty(QTextFormat::ForegroundBrush))
                    pen = f.foreground().color();
                QFont styled = plainFont;
                styled.setBold(f.fontWeight() >= QFont::Bold);
                styled.setItalic(f.fontItalic());
                painter.setFont(styled);
            } else if (mark) {
                painter.setFont(plainFont);
            }
            painter.setPen(selected ? selectedText : pen);
            painter.drawText(QPointF(x0 + glyph.column * cellWidth, y + ascent), LargeLayout::text(piece, g, runEnd));
            g = runEnd;
        }
        // The cursor.
        const qint64 rowFrom = row.piece + piece.rowByte(row.row);
        const qint64 rowTo = row.row + 1 < piece.rows() ? row.piece + piece.rowByte(row.row + 1)
                                                        : row.piece + piece.bytes;
        const bool holdsCursor = cursor >= rowFrom && (cursor < rowTo || (cursor == rowTo && lastRow))
                                 && (cursor != rowTo || row.row + 1 == piece.rows());
        if (holdsCursor && hasFocus()) {
            const int column = LargeLayout::columnOf(piece, int(cursor - row.piece));
            painter.fillRect(QRectF(x0 + column * cellWidth, y, 2, rowHeight), text);
        }
        const qint64 lineBefore = row.line;
        if (!lines.nextRow(row))
            break;
        if (row.line != lineBefore) {
            if (number >= 0 && (exact || row.line < scanned))
                ++number;
            else
                number = -1;
        }
    }
}

// --- The mouse ---------------------------------------------------------------

LargeLines::Row LargeEditor::rowAtY(int y, bool *below)
{
    LargeLines::Row row = top;
    const int wanted = qMax(0, y / rowHeight);
    int i = 0;
    for (; i < wanted; ++i) {
        if (!lines.nextRow(row))
            break;
    }
    if (below)
        *below = i < wanted;
    return row;
}

qint64 LargeEditor::offsetAtPoint(const QPoint &point)
{
    bool below = false;
    const LargeLines::Row row = rowAtY(point.y(), &below);
    if (below)
        return lines.lineOf(lines.rowStart(row)).end;
    const qreal column = (point.x() - gutterWidth() - textMargin) / cellWidth;
    return lines.offsetAt(row, qMax<qreal>(0, column));
}

void LargeEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    dragging = true;
    setCursorPosition(offsetAtPoint(event->pos()), event->modifiers() & Qt::ShiftModifier);
}

void LargeEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging || !(event->buttons() & Qt::LeftButton))
        return;
    if (event->pos().y() < 0)
        scrollRows(-1);
    else if (event->pos().y() > viewport()->height())
        scrollRows(1);
    setCursorPosition(offsetAtPoint(event->pos()), true);
}

void LargeEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A word: the run of letters, digits and "_" around the place.
    const qint64 at = offsetAtPoint(event->pos());
    const LargeLines::Line line = lines.lineOf(at);
    const qint64 from = qMax(line.start, at - 256);
    const QByteArray around = doc->bytes(from, qMin(line.end, at + 256) - from);
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
    int start = int(at - from);
    int end = start;
    while (start > 0 && isWord(around.at(start - 1)))
        --start;
    while (end < around.size() && isWord(around.at(end)))
        ++end;
    select(from + start, from + end);
}

