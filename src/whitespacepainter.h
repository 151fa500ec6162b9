#ifndef WHITESPACEPAINTER_H
#define WHITESPACEPAINTER_H

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRect>

class QTextBlock;
class QWidget;

namespace WhitespacePainter {
// Paints over `viewport`, whose text starts at `firstVisible` shifted by
// `offset` (the editor's content offset), what of `area` is blank.
void paint(QWidget *viewport, const QColor &textColor, const QFont &font, const QTextBlock &firstVisible,
           const QPointF &offset, const QRect &area);
}

#endif
