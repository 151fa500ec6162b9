// The large-file view: drawing from the top row, the gutter, scrolling, the
// mouse and the zoom. The editing keys are in largeeditor_keys.cpp.
#include "largeeditor.h"

#include "editorsettings.h"
#include "languages.h"
#include "largedocument.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtMath>
#include <cctype>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Left of the text, right of the gutter's numbers.
constexpr int textMargin = 4;
// How far before the cursor a status column is counted in characters; past
// it, in bytes.
constexpr qint64 countedColumn = 1 << 20;

} // namespace

LargeEditor::LargeEditor(QWidget *parent)
    : QAbstractScrollArea(parent)
    , settings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
    , doc(new LargeDocument(this))
    , lines(doc)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    startFont = EditorSettings::font(settings);
    setFont(startFont);
    QPalette p = palette();
    p.setColor(QPalette::Text, EditorSettings::textColor(settings));
    p.setBrush(QPalette::Base, QBrush(EditorSettings::baseColor(settings)));
    setPalette(p);
    viewport()->setAutoFillBackground(false);

    connect(doc, &LargeDocument::changed, this, &LargeEditor::documentChanged);
    connect(doc, &LargeDocument::scanProgress, this, [this] {
        updateScrollBar();
        viewport()->update();
    });
    connect(doc, &LargeDocument::indexed, this, [this] {
        if (pendingLine > 0 && cursor == pendingAt && !hasSelection())
            goToLine(pendingLine);
        pendingLine = 0;
        // The gutter takes the width of the exact line count.
        fitGeometry();
        viewport()->update();
        emit cursorMoved();
    });
    connect(doc, &LargeDocument::modifiedChanged, this, [this](bool modified) { setWindowModified(modified); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { takeScrollBarValue(); });
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this] { takeScrollBarValue(); });
}

LargeEditor::~LargeEditor()
{
    doc->cancel();
}

bool LargeEditor::openFile(const QString &path, QString *error)
{
    if (!doc->open(path, error))
        return false;
    showOpened();
    return true;
}

bool LargeEditor::recover(const LargeJournal::Read &journal, QString *error)
{
    if (!LargeJournal::replay(journal, *doc, error))
        return false;
    showOpened();
    return true;
}

void LargeEditor::showOpened()
{
    const QString path = doc->path();
    lines.reset();
    markers = Languages::commentMarkers(Languages::forFileName(path));
    cursor = anchor = lines.textStart();
    top = lines.rowOf(cursor);
    setWindowTitle(QFileInfo(path).fileName() + QLatin1String("[*]"));
    setWindowModified(doc->isModified());
    fitGeometry();
    viewport()->update();
}

QString LargeEditor::path() const
{
    return doc->path();
}

// --- Geometry and zoom -------------------------------------------------------

void LargeEditor::fitGeometry()
{
    const QFontMetricsF metrics(font());
    cellWidth = qMax<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    rowHeight = qMax(1, qCeil(metrics.height()));
    ascent = qCeil(metrics.ascent());
    const int width = viewport()->width() - gutterWidth() - textMargin;
    lines.setGeometry(qMax(8, int(width / cellWidth)), EditorSettings::tabWidth(settings));
    // The top row's place is kept through a new layout.
    top = lines.rowOf(lines.rowStart(top));
    updateScrollBar();
}

void LargeEditor::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    fitGeometry();
}

void LargeEditor::zoomBy(int steps)
{
    QFont zoomed = font();
    zoomed.setPointSizeF(qMax<qreal>(2, zoomed.pointSizeF() + steps));
    setFont(zoomed);
    fitGeometry();
    viewport()->update();
}

void LargeEditor::resetZoom()
{
    setFont(startFont);
    fitGeometry();
    viewport()->update();
}

int LargeEditor::gutterWidth() const
{
    const QFontMetricsF metrics(font());
    const int digits = QString::number(qMax<qint64>(doc->lineCount(), 9999)).size();
    return qCeil(metrics.horizontalAdvance(QLatin1Char('9')) * (digits + 1)) + 6;
}

int LargeEditor::visibleRows() const
{
    return qMax(1, viewport()->height() / rowHeight);
}

qint64 LargeEditor::topOffset()
{
    return lines.rowStart(top);
}

// --- Scrolling ---------------------------------------------------------------

bool LargeEditor::scrollsByBytes() const
{
    return !doc->isIndexed() || doc->longestLine() > 4 * LargeLayout::pieceBytes;
}

void LargeEditor::updateScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    settingScrollBar = true;
    if (scrollsByBytes()) {
        shift = 0;
        while ((doc->size() >> shift) > (1 << 30))
            ++shift;
        bar->setRange(0, int(doc->size() >> shift));
        bar->setPageStep(qMax(1, int((qint64(visibleRows()) * lines.columns()) >> shift)));
        bar->setSingleStep(qMax(1, int(qint64(lines.columns()) >> shift)));
        bar->setValue(int(lines.rowStart(top) >> shift));
    } else {
        const qint64 count = doc->lineCount();
        bar->setRange(0, int(qMin<qint64>(qMax<qint64>(0, count - 1), INT_MAX)));
        bar->setPageStep(visibleRows());
        bar->setSingleStep(1);
        bar->setValue(int(doc->lineOf(top.line)));
    }
    settingScrollBar = false;
}

void LargeEditor::takeScrollBarValue()
{
    if (settingScrollBar)
        return;
    // The action's value is the slider's next position.
    QScrollBar *bar = verticalScrollBar();
    const int value = bar->sliderPosition();
    if (scrollsByBytes())
        top = lines.rowOf(qint64(value) << shift);
    else
        top = lines.rowOf(doc->lineStart(value));
    viewport()->update();
}

void LargeEditor::scrollContentsBy(int, int)
{
    // The scroll bar moved by itself (its range changed): the top row is
    // what the view keeps; the bar follows it.
    viewport()->update();
}

void LargeEditor::scrollRows(int rows)
{
    for (; rows > 0 && lines.nextRow(top); --rows) {
    }
    for (; rows < 0 && lines.previousRow(top); ++rows) {
    }
    updateScrollBar();
    viewport()->update();
}

void LargeEditor::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (event->modifiers() & Qt::ControlModifier) {
        if (delta != 0)
            zoomBy(delta > 0 ? 1 : -1);
        event->accept();
        return;
    }
    if (delta != 0)
        scrollRows(-delta / 40);
    event->accept();
}

void LargeEditor::ensureCursorVisible()
{
    const LargeLines::Row at = lines.rowOf(cursor);
    if (lines.rowStart(at) < lines.rowStart(top)) {
        top = at;
    } else {
        LargeLines::Row row = top;
        bool shown = row == at;
        for (int i = 1; i < visibleRows() && !shown; ++i) {
            if (!lines.nextRow(row))
                break;
            shown = row == at;
        }
        if (!shown) {
            top = at;
            for (int i = 1; i < visibleRows() && lines.previousRow(top); ++i) {
            }
        }
    }
    updateScrollBar();
    viewport()->update();
}

void LargeEditor::documentChanged(qint64 offset, qint64 removed, qint64 added)
{
    const qint64 topAt = lines.rowStart(top);
    // The whole text read anew as it was (after a save): the places stay.
    if (offset == 0 && removed == added && added == doc->size()) {
        lines.reset();
        fitGeometry();
        top = lines.rowOf(topAt);
        updateScrollBar();
        viewport()->update();
        return;
    }
    lines.changed(offset, removed, added);
    auto moved = [&](qint64 at) {
        if (at < offset)
            return at;
        if (at >= offset + removed)
            return at + added - removed;
        return offset;
    };
    top = lines.rowOf(moved(topAt));
    const qint64 end = doc->size();
    cursor = qMin(cursor, end);
    anchor = qMin(anchor, end);
    updateScrollBar();
    viewport()->update();
}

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

    LargeLines::Row row = top;
    const int rows = visibleRows() + 1;
    for (int i = 0; i < rows; ++i) {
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
            int runEnd = g + 1;
            if (glyph.width == 1 && glyph.code < 0x2000) {
                while (runEnd < last) {
                    const LargeLayout::Glyph &next = piece.glyphs.at(runEnd);
                    const qint64 nextAt = row.piece + next.byte;
                    if (next.width != 1 || next.code >= 0x2000 || (nextAt >= selFrom && nextAt < selTo) != selected)
                        break;
                    ++runEnd;
                }
            }
            painter.setPen(selected ? selectedText : text);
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

// --- Cursor ------------------------------------------------------------------

void LargeEditor::setCursorPosition(qint64 offset, bool keepAnchor)
{
    cursor = qBound(lines.textStart(), offset, lines.textEnd());
    if (!keepAnchor)
        anchor = cursor;
    wantedColumn = -1;
    ensureCursorVisible();
    emit cursorMoved();
}

void LargeEditor::select(qint64 from, qint64 to)
{
    anchor = qBound(lines.textStart(), from, lines.textEnd());
    setCursorPosition(to, true);
}

void LargeEditor::goToLine(qint64 line)
{
    const qint64 wanted = qBound<qint64>(0, line - 1, qMax<qint64>(0, doc->lineCount() - 1));
    setCursorPosition(lines.lineStartOf(doc->lineStart(wanted)));
    pendingLine = doc->isIndexed() ? 0 : line;
    pendingAt = cursor;
    // The line at the top of the window, as 转到行 does elsewhere.
    top = lines.rowOf(cursor);
    updateScrollBar();
    viewport()->update();
}

qint64 LargeEditor::cursorLine(bool *exact) const
{
    const bool known = doc->isIndexed() || cursor < doc->scannedBytes();
    if (exact)
        *exact = known;
    return doc->lineOf(cursor) + 1;
}

QString LargeEditor::cursorText() const
{
    bool exact = true;
    const qint64 line = cursorLine(&exact);
    auto &self = const_cast<LargeEditor &>(*this);
    const qint64 start = self.lines.lineStartOf(cursor);
    qint64 column = cursor - start;
    if (column <= countedColumn)
        column = doc->decode(doc->bytes(start, column)).size();
    // As the other documents' cursor text, with the bytes of the file for
    // its characters (counting them would read it all) and "≈" before a
    // line the scan has not reached yet.
    return QStringLiteral("行,列: %1%2,%3  字节数: %4")
               .arg(exact ? QString() : QStringLiteral("≈"))
               .arg(line)
               .arg(column)
               .arg(doc->size());
}

// --- Input method --------------------------------------------------------------

void LargeEditor::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty())
        insertText(event->commitString());
    event->accept();
}

QVariant LargeEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) {
        auto &self = const_cast<LargeEditor &>(*this);
        int y = 0;
        LargeLines::Row row = top;
        const LargeLines::Row at = self.lines.rowOf(cursor);
        for (int i = 0; i < visibleRows() && row != at && self.lines.nextRow(row); ++i)
            y += rowHeight;
        const int x = gutterWidth() + textMargin + int(self.lines.columnOf(cursor) * cellWidth);
        return QRect(x, y, 2, rowHeight);
    }
    if (query == Qt::ImEnabled)
        return !doc->isReadOnly();
    return QAbstractScrollArea::inputMethodQuery(query);
}

bool LargeEditor::focusNextPrevChild(bool)
{
    // Tab is an editing key here.
    return false;
}
