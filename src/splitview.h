#ifndef SPLITVIEW_H
#define SPLITVIEW_H

#include <QPointer>
#include <QSplitter>

class MdiChild;
class QMdiSubWindow;

// One document shown twice in its sub-window: the document's own view and a
// second one side by side or one above the other, each with its cursor and
// scroll place, both on the one text (an edit, the undo history and the
// modified mark are the document's). The sub-window's widget is the view
// itself while the document is shown once, this splitter while twice; the
// static functions find the views either way.
class SplitView : public QSplitter
{
    Q_OBJECT

public:
    SplitView(MdiChild *first, MdiChild *second, Qt::Orientation orientation, QWidget *parent = nullptr);

    // The document's own view, which stays when the split ends.
    MdiChild *first() const { return shown[0]; }
    MdiChild *second() const { return shown[1]; }
    // The view the user was last in.
    MdiChild *active() const;
    // The other view takes the focus.
    void switchView();

    // The view of `window` the commands act on: its one view, or the one
    // the user was last in.
    static MdiChild *activeView(const QMdiSubWindow *window);
    // The document's own view of `window`.
    static MdiChild *firstView(const QMdiSubWindow *window);
    // Every view `window` shows.
    static QList<MdiChild *> views(const QMdiSubWindow *window);
    // The split of `window`, or none.
    static SplitView *of(const QMdiSubWindow *window);
    // The sub-window a view is shown in.
    static QMdiSubWindow *windowOf(const QWidget *view);

    // Shows the document of `window` twice (or turns the split there is);
    // returns the new view, null when there was one already.
    static MdiChild *split(QMdiSubWindow *window, Qt::Orientation orientation);
    // Back to the document's own view, at the place of the view the user
    // was in; the second view goes.
    static void unsplit(QMdiSubWindow *window);

signals:
    void activeViewChanged(MdiChild *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void copyPlace(const MdiChild *from, MdiChild *to);

    QPointer<MdiChild> shown[2];
    int activeIndex = 0;
};

#endif
