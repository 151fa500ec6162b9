// A large document's work on its thread, waited for with a progress bar.
#include "largetask.h"

#include "largedocument.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

LargeTask::LargeTask(LargeDocument *document, QWidget *window) : doc(document)
{
    connect(doc, &LargeDocument::found, this, [this](qint64 offset, qint64 length) {
        foundOffset = offset;
        foundLength = length;
        finish(End::Found);
    });
    connect(doc, &LargeDocument::notFound, this, [this] { finish(cancelled ? End::Cancelled : End::NotFound); });
    connect(doc, &LargeDocument::replaced, this, [this](qint64 count) {
        replacedCount = count;
        finish(cancelled ? End::Cancelled : End::Replaced);
    });
    connect(doc, &LargeDocument::saved, this, [this](bool ok, const QString &why) {
        error = why;
        finish(ok ? End::Saved : cancelled ? End::Cancelled : End::Failed);
    });
    statusBar = window ? window->findChild<QStatusBar *>() : nullptr;
    if (statusBar) {
        bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("largeProgress"));
        bar->setRange(0, 100);
        bar->setMaximumWidth(160);
        label = new QLabel(QStringLiteral("Esc 取消"));
        statusBar->addPermanentWidget(label);
        statusBar->addPermanentWidget(bar);
        connect(doc, &LargeDocument::progress, bar, [this](int percent, const QString &what) {
            bar->setValue(percent);
            label->setText(what + QStringLiteral("（Esc 取消）"));
        });
    }
    qApp->installEventFilter(this);
}

LargeTask::~LargeTask()
{
    qApp->removeEventFilter(this);
    if (statusBar) {
        statusBar->removeWidget(bar);
        statusBar->removeWidget(label);
    }
    delete bar;
    delete label;
}

void LargeTask::finish(End how)
{
    if (ended)
        return;
    ended = true;
    result = how;
    loop.quit();
}

LargeTask::End LargeTask::wait()
{
    // The document may be done before anything runs, or end without a
    // word when cancelled: it is asked now and then as well.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [this] {
        if (!doc) {
            finish(End::Failed);
        } else if (!doc->isBusy()) {
            // Its last signal is queued before it stops being busy.
            QTimer::singleShot(0, this, [this] { finish(cancelled ? End::Cancelled : End::Failed); });
        }
    });
    poll.start(100);
    if (!ended)
        loop.exec();
    return result;
}

// While it runs, Esc cancels it and the rest of the keyboard and mouse
// wait: no edit may reach the document meanwhile.
bool LargeTask::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancelled = true;
            if (doc)
                doc->cancel();
        }
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
