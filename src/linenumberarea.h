#ifndef LINENUMBERAREA_H
#define LINENUMBERAREA_H

#include <QWidget>

#include <functional>

class QPainter;
class QTextBlock;

// The line-number gutter over the editor's left margin. The editor sizes it
// and paints it; this widget only forwards.
class LineNumberArea : public QWidget
{
public:
    LineNumberArea(QWidget *editor, std::function<int()> width, std::function<void(QPaintEvent *)> paint);

    QSize sizeHint() const override;
    // The width of a gutter for `lines` lines in `font`, its margin included.
    static int widthFor(const QFont &font, int lines);
    // The numbers of the blocks from `firstVisible` on, placed by the
    // editor's content offset.
    void paintNumbers(QPaintEvent *event, const QFont &font, const QTextBlock &firstVisible, const QPointF &offset);
    // Draws a line's marks (diagnostics) over its part of the gutter,
    // after its number.
    using MarkPainter = std::function<void(QPainter &painter, int line, const QRect &rect)>;
    void setMarkPainter(MarkPainter painter) { markPainter = std::move(painter); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<int()> wantedWidth;
    std::function<void(QPaintEvent *)> paintWith;
    MarkPainter markPainter;
};

#endif
