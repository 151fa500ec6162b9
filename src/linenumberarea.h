#ifndef LINENUMBERAREA_H
#define LINENUMBERAREA_H

#include <QWidget>

class MdiChild;

// The line-number gutter over the editor's left margin. The editor sizes it
// and paints it; this widget only forwards.
class LineNumberArea : public QWidget
{
public:
    explicit LineNumberArea(MdiChild *editor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MdiChild *mdiChild;
};

#endif
