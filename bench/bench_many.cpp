// Several copies of one long file given on the command line at once, in a
// shown main window: the time the window's construction takes (it opens
// them), and from its start until the
// editor settles (the last time any document changed: a piece went in or a
// block was coloured; then nothing for a second), the RSS then and at its
// peak, and afterwards how long turning to each of the other documents
// takes until its whole text is in.
// Run: bench_many FILE [copies]   (bench/run_peers.sh makes the inputs)
#include "benchsupport.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTextBlock>
#include <cstdio>
#include <cstdlib>

namespace {

using BenchSupport::ms;
using BenchSupport::rssMb;

QList<MdiChild *> documents(MainWindow &w)
{
    QList<MdiChild *> children;
    for (QMdiSubWindow *window : w.ui->mdiArea->subWindowList())
        children.append(qobject_cast<MdiChild *>(window->widget()));
    return children;
}

// What changes while the editor works: lines going in, blocks coloured.
qint64 progress(MainWindow &w)
{
    qint64 sum = 0;
    for (MdiChild *child : documents(w)) {
        sum += child->blockCount();
        for (QTextBlock block = child->document()->lastBlock(); block.isValid() && block.userState() == -1;
             block = block.previous())
            --sum;
    }
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_many FILE [copies]\n");
        return 2;
    }
    QTemporaryDir home;
    BenchSupport::isolate(home);
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int copies = argc > 2 ? std::atoi(argv[2]) : 5;
    // The program's own command line: the copies to open.
    QList<QByteArray> args{"varnedit"};
    for (int i = 1; i <= copies; ++i) {
        const QString copy = home.filePath(QStringLiteral("copy%1-").arg(i) + QFileInfo(file).fileName());
        QFile::copy(file, copy);
        args.append(QFile::encodeName(copy));
    }
    QVector<char *> appArgv;
    for (QByteArray &arg : args)
        appArgv.append(arg.data());
    appArgv.append(nullptr);
    int appArgc = args.size();
    QApplication app(appArgc, appArgv.data());
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    QElapsedTimer t;
    t.start();
    MainWindow w;
    const double constructed = ms(t);
    w.resize(1000, 700);
    w.show();
    double settled = 0;
    qint64 last = -1;
    while (ms(t) < settled + 1000) {
        QApplication::processEvents();
        const qint64 now = progress(w);
        if (now != last) {
            last = now;
            settled = ms(t);
        }
    }
    const long rssSettled = rssMb("VmRSS:");
    int loading = 0;
    for (MdiChild *child : documents(w))
        loading += child->isLoading();

    QVector<double> turnTo;
    for (MdiChild *child : documents(w)) {
        if (child == qobject_cast<MdiChild *>(w.ui->mdiArea->currentSubWindow()->widget()))
            continue;
        QElapsedTimer turn;
        turn.start();
        w.ui->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(child->parentWidget()));
        while (child->isLoading())
            QApplication::processEvents();
        turnTo.append(ms(turn));
    }
    std::printf("file=%s copies=%d opened_ms=%.0f settle_ms=%.0f rss_settled_mb=%ld still_loading=%d turn_to_other_ms=%.0f "
                "rss_all_shown_mb=%ld peak_rss_mb=%ld\n",
                qPrintable(QFileInfo(file).fileName()), copies, constructed, settled, rssSettled, loading,
                turnTo.isEmpty() ? 0.0 : BenchSupport::median(turnTo), rssMb("VmRSS:"), rssMb("VmHWM:"));
    return 0;
}
