#ifndef FOLDCOLUMN_H
#define FOLDCOLUMN_H

#include <QVector>
#include <QWidget>

#include <functional>

#include "codefolding.h"

class QPlainTextEdit;
class QTextBlock;

// The narrow column right of the line numbers with a marker beside every
// line that begins a region that folds: an open triangle, or a closed one
// where the region is folded. A click on a marker folds or unfolds its
// region. The editor places the column and has it paint the shown blocks.
class FoldColumn : public QWidget
{
    Q_OBJECT

public:
    FoldColumn(QWidget *editor, std::function<void(QPaintEvent *)> paint);

    // The column's width for text in `font`.
    static int widthFor(const QFont &font);
    // The markers of the blocks from `firstVisible` on, placed by the
    // editor's content offset, for `folding`'s regions.
    void paintMarkers(QPaintEvent *event, const CodeFolding &folding, const QTextBlock &firstVisible,
                      const QPointF &offset);

    // The "…" after the text of every folded line shown in `viewport`.
    static void paintFoldedEnds(QWidget *viewport, const QColor &color, const QTextBlock &firstVisible,
                                const QPointF &offset, const QRect &area);

signals:
    // A marker was clicked: the region of that block number is to fold or
    // unfold.
    void markerClicked(int blockNumber);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Row
    {
        int top;
        int bottom;
        int blockNumber;
    };
    std::function<void(QPaintEvent *)> paintWith;
    // The rows with markers as last painted, which clicks are looked up in.
    QVector<Row> markedRows;
};

#endif
