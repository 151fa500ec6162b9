// The line-number gutter of a document and the zoom of its text: the
// gutter takes its width and its numbers' font from the text's font, which
// Ctrl+wheel and the zoom commands change.
#include "mdichild.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>

namespace {
const QColor gutterBackground(33, 33, 33, 255);
// Dark gutter between the numbers and the text.
const int numberMargin = 6;
}

// --- Wheel zoom -------------------------------------------------------------

void MdiChild::wheelEvent(QWheelEvent *e)
{
    if (QGuiApplication::keyboardModifiers() != Qt::ControlModifier) {
        QPlainTextEdit::wheelEvent(e);
        return;
    }
    const QPoint angle = e->angleDelta();
    zoomText(angle.y() != 0 ? angle.y() : angle.x());
}

void MdiChild::zoomText(int delta)
{
    if (hasOwnFontSizes()) {
        zoomTextFormats(delta);
        return;
    }
    const qreal size = QWidget::font().pointSizeF();
    qDebug() << size;
    if (delta > 0 || size > 1) {
        QFont zoomed = QWidget::font();
        zoomed.setPointSizeF(delta > 0 ? size + 1 : size - 1);
        setFont(zoomed);
    }
}

// Text given a font of its own (the font command on a selection) keeps its
// size through a change of the default font; the zoom then sets one size for
// the whole text in its formats, the slow way.
bool MdiChild::hasOwnFontSizes() const
{
    const QVector<QTextFormat> formats = document()->allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        return format.isCharFormat()
            && (format.hasProperty(QTextFormat::FontPointSize) || format.hasProperty(QTextFormat::FontPixelSize));
    });
}

void MdiChild::zoomTextFormats(int delta)
{
    // The new size is a format change of the whole document, which Qt counts
    // as a modification; the text itself stays as it was, and so does the mark.
    const bool wasModified = hasUnsavedChanges();
    const QTextCursor kept = textCursor();
    selectAll();
    const qreal size = textCursor().charFormat().font().resolve(QWidget::font()).pointSizeF();
    qDebug() << size;
    if (delta > 0 || size > 1) {
        QTextCharFormat format;
        format.setFontPointSize(delta > 0 ? size + 1 : size - 1);
        mergeCurrentCharFormat(format);
    }
    // Taken after the change, so that the gutter shows the new size at once.
    font = currentCharFormat().font().resolve(QWidget::font());
    setTextCursor(kept);
    doc->setModified(wasModified);
    refreshLineNumberArea();
}

// One size for the whole text in its formats; like a zoom step, no change
// of the text.
void MdiChild::setTextFormatsSize(qreal size)
{
    const bool wasModified = hasUnsavedChanges();
    const QTextCursor kept = textCursor();
    selectAll();
    QTextCharFormat format;
    format.setFontPointSize(size);
    mergeCurrentCharFormat(format);
    setTextCursor(kept);
    doc->setModified(wasModified);
}

void MdiChild::resetZoom()
{
    QFont start = QWidget::font();
    if (startFont.pointSizeF() > 0)
        start.setPointSizeF(startFont.pointSizeF());
    else
        start.setPixelSize(startFont.pixelSize());
    if (hasOwnFontSizes())
        setTextFormatsSize(start.pointSizeF() > 0 ? start.pointSizeF() : QFontInfo(start).pointSizeF());
    setFont(start);
    // The gutter follows the text even where only the formats changed.
    font = QWidget::font();
    refreshLineNumberArea();
}

// The widget's font is the text's (Ctrl+wheel, the zoom commands): the
// gutter follows it.
void MdiChild::changeEvent(QEvent *e)
{
    QPlainTextEdit::changeEvent(e);
    if (e->type() != QEvent::FontChange)
        return;
    // A tab stays as many blanks wide in the new size.
    updateTabStops();
    if (lineNumberArea) {
        font = QWidget::font();
        refreshLineNumberArea();
    }
}

void MdiChild::refreshLineNumberArea()
{
    updateLineNumberAreaWidth(0);
    lineNumberArea->update();
}

// --- Line-number gutter -----------------------------------------------------

int MdiChild::lineNumberAreaWidth()
{
    return gutterWidthFor(qMax(blockCount(), linesComing));
}

int MdiChild::gutterWidthFor(int lines) const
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

void MdiChild::updateLineNumberAreaWidth(int /*newBlockCount*/)
{
    fitGutterTo(qMax(blockCount(), linesComing));
}

// Called for every change of the text; setting the margins lays out the
// whole editor again, so it is done only when the width changed.
void MdiChild::fitGutterTo(int lines)
{
    const int width = gutterWidthFor(lines);
    if (width == viewportMargins().left() && lineNumberArea->width() == width)
        return;
    setViewportMargins(width, 0, 0, 0);
    // The gutter grows with the margin; otherwise a new digit would be drawn
    // outside it until the next resize of the editor.
    placeLineNumberArea();
}

void MdiChild::updateLineNumberArea(const QRect &rect, int dy)
{
    colorShownBlocks();
    if (dy)
        lineNumberArea->scroll(0, dy);
    else
        lineNumberArea->update(0, rect.y(), lineNumberArea->width(), rect.height());

    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void MdiChild::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    placeLineNumberArea();
}

void MdiChild::placeLineNumberArea()
{
    const QRect cr = contentsRect();
    lineNumberArea->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void MdiChild::lineNumberAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(lineNumberArea);
    painter.fillRect(event->rect(), QBrush(gutterBackground, Qt::SolidPattern));
    painter.setPen(Qt::white);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());

    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            const QString text = QString::number(number + 1);
            painter.drawText(0, top, lineNumberArea->width() - numberMargin, metrics.boundingRect(text).height(),
                             Qt::AlignRight, text);
        }
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++number;
    }
}
