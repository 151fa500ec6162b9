#include "foldcolumn.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPolygonF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {
// The line numbers' dark grey, which the column continues.
const QColor columnBackground(33, 33, 33, 255);
const QColor markerColor(150, 150, 150);
const QColor foldedMarkerColor(220, 220, 220);
} // namespace

FoldColumn::FoldColumn(QWidget *editor, std::function<void(QPaintEvent *)> paint)
    : QWidget(editor)
    , paintWith(std::move(paint))
{
    setCursor(Qt::PointingHandCursor);
}

// As wide as a digit and some: it changes exactly when the line numbers'
// width does, as a new margin lays out every line again.
int FoldColumn::widthFor(const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('9')) + 6;
}

void FoldColumn::paintEvent(QPaintEvent *event)
{
    paintWith(event);
}

void FoldColumn::paintMarkers(QPaintEvent *event, const CodeFolding &folding, const QTextBlock &firstVisible,
                              const QPointF &offset)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), columnBackground);
    markedRows.clear();
    painter.setRenderHint(QPainter::Antialiasing);
    const QAbstractTextDocumentLayout *layout = firstVisible.document()->documentLayout();
    const int lineHeight = QFontMetrics(font()).height();
    const qreal size = qMin(width() - 4, lineHeight) * 0.5;
    // As the plain-text editor places the blocks: each below the one before.
    // The rows of the whole column are noted for clicks, also when only a
    // part of it is painted (a cursor's blink).
    qreal top = offset.y();
    for (QTextBlock block = firstVisible; block.isValid(); block = block.next()) {
        if (top > height())
            break;
        const QRectF rect(offset.x(), top, width(), layout->blockBoundingRect(block).height());
        top = rect.bottom();
        if (!block.isVisible())
            continue;
        const bool folded = CodeFolding::isFolded(block);
        if (!folded && !folding.startsRegion(block))
            continue;
        markedRows.append({int(rect.top()), int(rect.bottom()), block.blockNumber()});
        if (rect.bottom() < event->rect().top() || rect.top() > event->rect().bottom())
            continue;
        // Centred on the block's first line.
        const qreal firstLine = block.layout()->lineCount() > 0 ? block.layout()->lineAt(0).height() : rect.height();
        const QPointF centre(width() / 2.0, rect.top() + firstLine / 2.0);
        QPolygonF triangle;
        if (folded) // pointing right: the region is folded
            triangle << centre + QPointF(-size / 2, -size * 0.6) << centre + QPointF(size / 2, 0)
                     << centre + QPointF(-size / 2, size * 0.6);
        else // pointing down: open
            triangle << centre + QPointF(-size * 0.6, -size / 2) << centre + QPointF(size * 0.6, -size / 2)
                     << centre + QPointF(0, size / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(folded ? foldedMarkerColor : markerColor);
        painter.drawPolygon(triangle);
    }
}

void FoldColumn::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    for (const Row &row : qAsConst(markedRows)) {
        if (event->pos().y() >= row.top && event->pos().y() <= row.bottom) {
            emit markerClicked(row.blockNumber);
            return;
        }
    }
}

void FoldColumn::paintFoldedEnds(QWidget *viewport, const QColor &color, const QTextBlock &firstVisible,
                                 const QPointF &offset, const QRect &area)
{
    if (!firstVisible.isValid())
        return;
    const QAbstractTextDocumentLayout *layout = firstVisible.document()->documentLayout();
    QPainter painter(viewport);
    const QFontMetrics metrics(firstVisible.document()->defaultFont());
    const QString ellipsis(QChar(0x2026));
    qreal top = offset.y();
    for (QTextBlock block = firstVisible; block.isValid(); block = block.next()) {
        if (top > area.bottom())
            break;
        const QRectF rect(offset.x(), top, viewport->width(), layout->blockBoundingRect(block).height());
        top = rect.bottom();
        if (!CodeFolding::isFolded(block) || rect.bottom() < area.top())
            continue;
        const QTextLayout *text = block.layout();
        if (text->lineCount() == 0)
            continue;
        const QTextLine last = text->lineAt(text->lineCount() - 1);
        const QRectF box(rect.left() + text->position().x() + last.naturalTextWidth() + metrics.horizontalAdvance(QLatin1Char(' ')),
                         rect.top() + last.y() + 1, metrics.horizontalAdvance(ellipsis) + 6, last.height() - 2);
        painter.setPen(color);
        painter.drawRoundedRect(box, 3, 3);
        painter.drawText(box, Qt::AlignCenter, ellipsis);
    }
}
