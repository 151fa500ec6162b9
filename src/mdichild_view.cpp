// How a document's text is shown: word wrap, blanks and tabs made visible,
// the tab width, and the indentation its editing keys write.
#include "mdichild.h"

#include "foldcolumn.h"
#include "whitespacepainter.h"

#include <QPaintEvent>
#include <QTextBlock>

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
        WhitespacePainter::paint(viewport(), palette().color(QPalette::Text), QWidget::font(), firstVisibleBlock(),
                                 contentOffset(), e->rect());
    FoldColumn::paintFoldedEnds(viewport(), palette().color(QPalette::Text), firstVisibleBlock(), contentOffset(),
                                e->rect());
    cursors.paint(e);
}
