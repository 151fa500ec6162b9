#include "linenumberarea.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextDocument>

namespace {
const QColor gutterBackground(33, 33, 33, 255);
// Dark gutter between the numbers and the text.
const int numberMargin = 6;
}

LineNumberArea::LineNumberArea(QWidget *editor, std::function<int()> width, std::function<void(QPaintEvent *)> paint)
    : QWidget(editor)
    , wantedWidth(std::move(width))
    , paintWith(std::move(paint))
{
}

QSize LineNumberArea::sizeHint() const
{
    return QSize(wantedWidth(), 0);
}

void LineNumberArea::paintEvent(QPaintEvent *event)
{
    paintWith(event);
}

int LineNumberArea::widthFor(const QFont &font, int lines)
{
    int max = qMax(1, lines);
    int digits = 1;
    while (max >= 10) {
        max /= 10;
        ++digits;
    }
    // 5 spare pixels left of the widest number, the margin right of it.
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('9')) * digits + 5 + numberMargin;
}

void LineNumberArea::paintNumbers(QPaintEvent *event, const QFont &font, const QTextBlock &firstVisible,
                                  const QPointF &offset)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QBrush(gutterBackground, Qt::SolidPattern));
    painter.setPen(Qt::white);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    // As the plain-text editor places the blocks.
    const QAbstractTextDocumentLayout *layout = firstVisible.document()->documentLayout();
    QTextBlock block = firstVisible;
    int number = block.blockNumber();
    int top = int(layout->blockBoundingRect(block).translated(offset).top());
    int bottom = top + int(layout->blockBoundingRect(block).height());

    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            const QString text = QString::number(number + 1);
            painter.drawText(0, top, width() - numberMargin, metrics.boundingRect(text).height(),
                             Qt::AlignRight, text);
            if (markPainter)
                markPainter(painter, number, QRect(0, top, width(), bottom - top));
        }
        block = block.next();
        top = bottom;
        bottom = top + int(layout->blockBoundingRect(block).height());
        ++number;
    }
}
