// One document in two views of its sub-window, and finding the views of a
// sub-window whether it is split or not.
#include "splitview.h"

#include "mdichild.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

SplitView::SplitView(MdiChild *first, MdiChild *second, Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    shown[0] = first;
    shown[1] = second;
    setChildrenCollapsible(false);
    addWidget(first);
    addWidget(second);
    // The sub-window takes its title and modified mark from its widget: the
    // document's own view's, which the second view shows as well.
    setWindowTitle(first->windowTitle());
    setWindowModified(first->isWindowModified());
    second->setWindowTitle(first->windowTitle());
    for (MdiChild *view : {first, second})
        view->installEventFilter(this);
    setSizes({1, 1});
}

MdiChild *SplitView::active() const
{
    return shown[activeIndex] ? shown[activeIndex] : shown[1 - activeIndex];
}

void SplitView::switchView()
{
    if (MdiChild *other = shown[1 - activeIndex]) {
        activeIndex = 1 - activeIndex;
        other->setFocus(Qt::OtherFocusReason);
        emit activeViewChanged(other);
    }
}

bool SplitView::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<MdiChild *>(watched);
    // A view being destroyed is no MdiChild any more (its last events, such
    // as losing the focus, come from QWidget's destructor).
    if (!view)
        return QSplitter::eventFilter(watched, event);
    const int index = view == shown[0] ? 0 : 1;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (index != activeIndex) {
            activeIndex = index;
            emit activeViewChanged(view);
        }
        break;
    case QEvent::WindowTitleChange:
        if (index == 0) {
            setWindowTitle(view->windowTitle());
            if (shown[1])
                shown[1]->setWindowTitle(view->windowTitle());
        }
        break;
    case QEvent::ModifiedChange:
        if (index == 0)
            setWindowModified(view->isWindowModified());
        break;
    case QEvent::FontChange:
        // The views lay out one text, in the text's one font: the zoom of
        // one is the other's, and so are their gutters.
        if (MdiChild *other = shown[1 - index]) {
            if (other->QWidget::font() != view->QWidget::font())
                other->setFont(view->QWidget::font());
        }
        break;
    default:
        break;
    }
    return QSplitter::eventFilter(watched, event);
}

MdiChild *SplitView::activeView(const QMdiSubWindow *window)
{
    if (!window)
        return nullptr;
    if (SplitView *split = of(window))
        return split->active();
    return qobject_cast<MdiChild *>(window->widget());
}

MdiChild *SplitView::firstView(const QMdiSubWindow *window)
{
    if (!window)
        return nullptr;
    if (SplitView *split = of(window))
        return split->first();
    return qobject_cast<MdiChild *>(window->widget());
}

QList<MdiChild *> SplitView::views(const QMdiSubWindow *window)
{
    QList<MdiChild *> list;
    if (SplitView *split = of(window)) {
        for (MdiChild *view : {split->first(), split->second()}) {
            if (view)
                list.append(view);
        }
    } else if (MdiChild *view = firstView(window)) {
        list.append(view);
    }
    return list;
}

SplitView *SplitView::of(const QMdiSubWindow *window)
{
    return window ? qobject_cast<SplitView *>(window->widget()) : nullptr;
}

QMdiSubWindow *SplitView::windowOf(const QWidget *view)
{
    for (QWidget *up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *window = qobject_cast<QMdiSubWindow *>(up))
            return window;
    }
    return nullptr;
}

void SplitView::copyPlace(const MdiChild *from, MdiChild *to)
{
    to->setTextCursor(from->textCursor());
    to->horizontalScrollBar()->setValue(from->horizontalScrollBar()->value());
    to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
}

// The document is its sub-window's, deleted after the views (the window's
// children go in the order they came): it is put last again whenever a view
// comes into the window.
static void keepDocumentLast(QMdiSubWindow *window, MdiChild *view)
{
    QObject *document = view->documentModel();
    if (document && document->parent() == window) {
        document->setParent(nullptr);
        document->setParent(window);
    }
}

MdiChild *SplitView::split(QMdiSubWindow *window, Qt::Orientation orientation)
{
    if (SplitView *split = of(window)) {
        split->setOrientation(orientation);
        return nullptr;
    }
    auto *first = qobject_cast<MdiChild *>(window->widget());
    if (!first || !first->documentModel())
        return nullptr;
    const bool hadFocus = first->hasFocus();
    auto *second = new MdiChild(first->documentModel());
    second->setPalette(first->palette());
    second->setFont(first->QWidget::font());
    // Out of the sub-window first: it would otherwise take its title along.
    window->setWidget(nullptr);
    auto *split = new SplitView(first, second, orientation);
    window->setWidget(split);
    keepDocumentLast(window, first);
    first->show();
    second->show();
    copyPlace(first, second);
    if (hadFocus || window == window->mdiArea()->activeSubWindow())
        first->setFocus(Qt::OtherFocusReason);
    return second;
}

void SplitView::unsplit(QMdiSubWindow *window)
{
    SplitView *split = of(window);
    if (!split || !split->active())
        return;
    // The document's own view stays, or the one left when it went.
    MdiChild *first = split->first() ? split->first() : split->second();
    if (split->active() != first)
        copyPlace(split->active(), first);
    const int scroll = first->verticalScrollBar()->value();
    const bool hadFocus = split->isAncestorOf(window->focusWidget()) || window == window->mdiArea()->activeSubWindow();
    first->removeEventFilter(split);
    window->setWidget(nullptr);
    window->setWidget(first);
    keepDocumentLast(window, first);
    delete split;
    first->show();
    first->verticalScrollBar()->setValue(scroll);
    if (hadFocus)
        first->setFocus(Qt::OtherFocusReason);
}
