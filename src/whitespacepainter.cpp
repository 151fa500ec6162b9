// Blanks, tabs and line ends drawn faintly over a plain-text editor's text.
#include "whitespacepainter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

// Over the text as Qt drew it, in its colour at a third of its strength: a
// dot in the middle of every blank (a ring for a no-break space), an arrow
// across every tab, "¶" after every line that ends with a line break. Only
// the lines and, in a long line, the characters within `area` are looked at.
void WhitespacePainter::paint(QWidget *viewport, const QColor &textColor, const QFont &font,
                              const QTextBlock &firstVisible, const QPointF &offset, const QRect &area)
{
    QColor faint = textColor;
    faint.setAlphaF(0.35);
    QPainter painter(viewport);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen pen(faint, 1);
    painter.setPen(pen);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal dot = qMax<qreal>(1.0, metrics.height() / 12);

    for (QTextBlock block = firstVisible; block.isValid(); block = block.next()) {
        // As the plain-text editor places it.
        const QRectF blockRect = block.document()->documentLayout()->blockBoundingRect(block).translated(offset);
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
