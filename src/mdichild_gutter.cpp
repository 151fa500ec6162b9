// The line-number gutter of a document and the zoom of its text: the
// gutter takes its width and its numbers' font from the text's font, which
// Ctrl+wheel and the zoom commands change.
#include "mdichild.h"

#include "foldcolumn.h"
#include "formatzoom.h"
#include "gutterzoom.h"
#include "plaintextlayout.h"

#include <QDebug>
#include <QGuiApplication>
#include <QTextBlock>

#include <algorithm>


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
    if (FormatZoom::hasOwnFontSizes(document())) {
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

// The new size is a format change of the whole document, which Qt counts
// as a modification; the text itself stays as it was, and so does the mark.
void MdiChild::zoomTextFormats(int delta)
{
    const bool wasModified = hasUnsavedChanges();
    // Taken after the change, so that the gutter shows the new size at once.
    font = FormatZoom::step(this, delta);
    doc->setModified(wasModified);
    gutterFollowsText();
}

void MdiChild::setTextFormatsSize(qreal size)
{
    const bool wasModified = hasUnsavedChanges();
    FormatZoom::setSize(this, size);
    doc->setModified(wasModified);
}

void MdiChild::resetZoom()
{
    QFont start = QWidget::font();
    if (startFont.pointSizeF() > 0)
        start.setPointSizeF(startFont.pointSizeF());
    else
        start.setPixelSize(startFont.pixelSize());
    if (FormatZoom::hasOwnFontSizes(document()))
        setTextFormatsSize(start.pointSizeF() > 0 ? start.pointSizeF() : QFontInfo(start).pointSizeF());
    setFont(start);
    // The gutter follows the text even where only the formats changed.
    font = QWidget::font();
    gutterFollowsText();
}

// The widget's font is the text's (Ctrl+wheel, the zoom commands): the
// gutter follows it.
void MdiChild::changeEvent(QEvent *e)
{
    if (e->type() != QEvent::FontChange) {
        QPlainTextEdit::changeEvent(e);
        return;
    }
    // A tab stays as many blanks wide in the new size; the text is laid out
    // again once for both.
    PlainTextLayout::changeTogether(document(), [this, e] {
        // The other view of the text (拆分视图) may have given the text this
        // font already: another pass over every line would change nothing.
        if (document()->defaultFont() == QWidget::font())
            QAbstractScrollArea::changeEvent(e);
        else
            QPlainTextEdit::changeEvent(e);
        updateTabStops();
    });
    if (lineNumberArea) {
        font = QWidget::font();
        gutterFollowsText();
    }
}

// A step of a zoom holds the gutter's width, and so the view's: a new width
// of the view would lay out every line again, at each step. The numbers are
// drawn to fit meanwhile; the width follows once the steps stop. Another
// font takes its width at once.
void MdiChild::gutterFollowsText()
{
    if (!GutterZoom::isZoom(gutterFont, font)) {
        gutterSettle.stop();
        gutterFont = GutterZoom::widthFont(gutterFont, font, qMax(blockCount(), linesComing));
        refreshLineNumberArea();
        return;
    }
    gutterSettle.start();
    lineNumberArea->update();
    if (foldColumn)
        foldColumn->update();
}

// Back at the size it started in, the text has the gutter it started with.
void MdiChild::settleGutter()
{
    if (font.pointSizeF() == startFont.pointSizeF())
        gutterFont = GutterZoom::openingFont(font);
    else
        gutterFont = GutterZoom::widthFont(gutterFont, font, qMax(blockCount(), linesComing));
    refreshLineNumberArea();
}

void MdiChild::refreshLineNumberArea()
{
    updateLineNumberAreaWidth(0);
    lineNumberArea->update();
    if (foldColumn)
        foldColumn->update();
}

// --- Line-number gutter -----------------------------------------------------

int MdiChild::lineNumberAreaWidth()
{
    return gutterWidthFor(qMax(blockCount(), linesComing));
}

int MdiChild::gutterWidthFor(int lines) const
{
    return LineNumberArea::widthFor(gutterFont, lines);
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
    const int whole = width + foldColumnWidth();
    if (whole == viewportMargins().left() && lineNumberArea->width() == width)
        return;
    setViewportMargins(whole, 0, 0, 0);
    // The gutter grows with the margin; otherwise a new digit would be drawn
    // outside it until the next resize of the editor.
    placeLineNumberArea();
}

void MdiChild::updateLineNumberArea(const QRect &rect, int dy)
{
    colorShownBlocks();
    if (dy) {
        lineNumberArea->scroll(0, dy);
        if (foldColumn)
            foldColumn->scroll(0, dy);
    } else {
        lineNumberArea->update(0, rect.y(), lineNumberArea->width(), rect.height());
        if (foldColumn)
            foldColumn->update(0, rect.y(), foldColumn->width(), rect.height());
    }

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
    const int numbers = lineNumberAreaWidth();
    lineNumberArea->setGeometry(QRect(cr.left(), cr.top(), numbers, cr.height()));
    if (foldColumn)
        foldColumn->setGeometry(QRect(cr.left() + numbers, cr.top(), foldColumnWidth(), cr.height()));
}

void MdiChild::lineNumberAreaPaintEvent(QPaintEvent *event)
{
    const QFont numbers = GutterZoom::numbersFont(font, lineNumberArea->width(), qMax(blockCount(), linesComing));
    lineNumberArea->paintNumbers(event, numbers, firstVisibleBlock(), contentOffset());
}
