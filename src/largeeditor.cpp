// The large-file view: scrolling, the zoom, the cursor and the input method.
// Drawing and the mouse are in largeeditor_paint.cpp, the editing keys in
// largeeditor_keys.cpp.
#include "largeeditor.h"

#include "editorsettings.h"
#include "languages.h"
#include "largecolours.h"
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

// How far before the cursor a status column is counted in characters; past
// it, in bytes.
constexpr qint64 countedColumn = 1 << 20;

} // namespace

LargeEditor::LargeEditor(QWidget *parent)
    : QAbstractScrollArea(parent)
    , settings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
    , doc(new LargeDocument(this))
    , lines(doc)
    , colours(new LargeColours)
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
    delete colours;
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
    colours->setLanguage(Languages::forFileName(path));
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
