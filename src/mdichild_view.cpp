// How a document's text is shown: word wrap, blanks and tabs made visible,
// the tab width, and the indentation its editing keys write.
#include "mdichild.h"

#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextLayout>

void MdiChild::setWordWrap(bool on)
{
    // The wrap mode (anywhere for a huge line, at word boundaries otherwise)
    // is the read's; this only says whether lines wrap at all.
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool MdiChild::wordWrap() const
{
    return lineWrapMode() != QPlainTextEdit::NoWrap;
}

void MdiChild::setShowWhitespace(bool on)
{
    if (on == whitespaceShown)
        return;
    whitespaceShown = on;
    viewport()->update();
}

void MdiChild::setTabWidth(int columns)
{
    editingKeys.setTabWidth(columns);
    updateTabStops();
}

// Setting the distance lays out the whole text again: done only when it
// changed.
void MdiChild::updateTabStops()
{
    const qreal distance = tabWidth() * QFontMetricsF(QWidget::font()).horizontalAdvance(QLatin1Char(' '));
    if (!qFuzzyCompare(distance, tabStopDistance()))
        setTabStopDistance(distance);
}

void MdiChild::paintEvent(QPaintEvent *e)
{
    QPlainTextEdit::paintEvent(e);
    if (whitespaceShown)
        paintWhitespace(e->rect());
}

// Over the text as Qt drew it, in its colour at a third of its strength: a
// dot in the middle of every blank (a ring for a no-break space), an arrow
// across every tab, "¶" after every line that ends with a line break. Only
// the lines and, in a long line, the characters within `area` are looked at.
void MdiChild::paintWhitespace(const QRect &area)
{
    QColor faint = palette().color(QPalette::Text);
    faint.setAlphaF(0.35);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen pen(faint, 1);
    painter.setPen(pen);
    painter.setFont(QWidget::font());
    const QFontMetricsF metrics(QWidget::font());
    const qreal dot = qMax<qreal>(1.0, metrics.height() / 12);

    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF blockRect = blockBoundingGeometry(block).translated(offset);
        if (blockRect.top() > area.bottom())
            break;
        if (!block.isVisible() || blockRect.bottom() < area.top())
            continue;
        const QTextLayout *layout = block.layout();
        const QString text = block.text();
        const QPointF origin = blockRect.topLeft();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF lineRect = line.rect().translated(origin);
            if (lineRect.bottom() < area.top())
                continue;
            if (lineRect.top() > area.bottom())
                break;
            int from = line.textStart();
            int to = from + line.textLength();
            if (line.textLength() > 1000) {
                from = qMax(from, line.xToCursor(area.left() - origin.x()) - 1);
                to = qMin(to, line.xToCursor(area.right() - origin.x()) + 1);
            }
            const qreal middle = lineRect.top() + lineRect.height() / 2;
            for (int at = from; at < to; ++at) {
                const QChar c = text.at(at);
                if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QChar::Nbsp)
                    continue;
                const qreal left = origin.x() + line.cursorToX(at);
                const qreal right = origin.x() + line.cursorToX(at + 1);
                if (c == QLatin1Char('\t')) {
                    const qreal margin = qMin<qreal>(2, (right - left) / 4);
                    const QPointF tip(right - margin, middle);
                    // One outline, so that the strokes do not add up where they meet.
                    QPainterPath arrow(QPointF(left + margin, middle));
                    arrow.lineTo(tip);
                    arrow.moveTo(tip + QPointF(-dot * 2, -dot * 2));
                    arrow.lineTo(tip);
                    arrow.lineTo(tip + QPointF(-dot * 2, dot * 2));
                    QPainterPathStroker stroker;
                    stroker.setWidth(pen.widthF());
                    painter.fillPath(stroker.createStroke(arrow).simplified(), faint);
                } else if (c == QChar::Nbsp) {
                    painter.setBrush(Qt::NoBrush);
                    painter.drawEllipse(QPointF((left + right) / 2, middle), dot * 1.5, dot * 1.5);
                } else {
                    // Filled only: a pen over the fill would double its strength.
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(faint);
                    painter.drawEllipse(QPointF((left + right) / 2, middle), dot, dot);
                    painter.setPen(pen);
                }
            }
            if (i == layout->lineCount() - 1 && block.next().isValid()) {
                const qreal end = origin.x() + line.cursorToX(text.size()) + dot;
                if (end <= area.right())
                    painter.drawText(QPointF(end, lineRect.top() + line.ascent()), QStringLiteral("¶"));
            }
        }
    }
}
