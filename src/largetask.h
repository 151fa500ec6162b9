#ifndef LARGETASK_H
#define LARGETASK_H

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>

class LargeDocument;
class QLabel;
class QProgressBar;
class QStatusBar;
class QWidget;

// Waits for what a large document does on its thread (find, replace all,
// save): its progress in a bar in the status bar of `window`, Esc cancels.
// Connect before the document starts, then wait():
//     LargeTask task(document, window);
//     document->save(path);
//     if (task.wait() == LargeTask::End::Saved) ...
class LargeTask : public QObject
{
    Q_OBJECT

public:
    enum class End { Found, NotFound, Replaced, Saved, Failed, Cancelled };

    LargeTask(LargeDocument *document, QWidget *window);
    ~LargeTask() override;

    End wait();

    qint64 foundOffset = -1;
    qint64 foundLength = 0;
    qint64 replacedCount = 0;
    QString error;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finish(End how);

    QPointer<LargeDocument> doc;
    QPointer<QStatusBar> statusBar;
    QProgressBar *bar = nullptr;
    QLabel *label = nullptr;
    QEventLoop loop;
    bool ended = false;
    bool cancelled = false;
    End result = End::Failed;
};

#endif
