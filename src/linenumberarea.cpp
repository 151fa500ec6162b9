#include "linenumberarea.h"

#include "mdichild.h"

LineNumberArea::LineNumberArea(MdiChild *editor)
    : QWidget(editor)
    , mdiChild(editor)
{
}

QSize LineNumberArea::sizeHint() const
{
    return QSize(mdiChild->lineNumberAreaWidth(), 0);
}

void LineNumberArea::paintEvent(QPaintEvent *event)
{
    mdiChild->lineNumberAreaPaintEvent(event);
}
