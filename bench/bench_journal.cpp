// The recovery journal's start in a long document: one keystroke into a
// loaded, unmodified file of 20 MB and of 100 MB (generated C++), and what
// it costs until its journal is on disk: the time until the journal file is
// there (-1: not within 4 s), the key itself, the main thread's CPU and the
// whole process's CPU (the journal's own thread too) over the four seconds
// after the key, beside the same over four idle seconds before it.
// Run: bench_journal [rounds [MB...]]   (default: 3 rounds of 20 and 100)
#include "benchsupport.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "recovery.h"
#include "session.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

namespace {

using BenchSupport::ms;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

bool journalThere()
{
    const QFileInfoList journals
        = QDir(Recovery::folder()).entryInfoList({QStringLiteral("*.journal")}, QDir::Files);
    return !journals.isEmpty() && journals.first().size() > 0;
}

void settle(int msecs)
{
    QEventLoop wait;
    QTimer::singleShot(msecs, &wait, &QEventLoop::quit);
    wait.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    QVector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.append(std::atoi(argv[i]));
    if (sizes.isEmpty())
        sizes = {20, 100};
    int appArgc = 1;
    QApplication app(appArgc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Each round opens its file itself: the last round's is not brought back.
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    Session::setRestoreOnStart(settings, false);

    for (const int mb : sizes) {
        const QString file = home.filePath(QStringLiteral("long-%1.cpp").arg(mb));
        TestSupport::writeFile(file, BenchSupport::cppSample(mb * 1024 * 1024).toUtf8());
        QVector<double> journalMs, mainCpu, processCpu, idleMain, idleProcess, keyMs;
        for (int round = 0; round < rounds; ++round) {
            MainWindow w;
            w.resize(1000, 700);
            w.show();
            QApplication::processEvents();
            // Over the large-file size: the question is answered.
            if (mb * 1024 * 1024 > DocumentFile::largeFileBytes)
                TestSupport::whenModal([](QWidget *box) { TestSupport::pressButton(box, QStringLiteral("是")); });
            TestSupport::dropFile(w, file);
            auto *child = qobject_cast<MdiChild *>(w.ui->mdiArea->currentSubWindow()->widget());
            while (child->isLoading())
                QApplication::processEvents();
            // The load's own late work (its digest, colouring) out of the way,
            // then four idle seconds as they cost without a key.
            settle(3000);
            const double idleMain0 = threadCpuMs();
            const double idleProcess0 = processCpuMs();
            settle(4000);
            idleMain.append(threadCpuMs() - idleMain0);
            idleProcess.append(processCpuMs() - idleProcess0);
            const double main0 = threadCpuMs();
            const double process0 = processCpuMs();
            QElapsedTimer t;
            t.start();
            QTest::keyClick(child, Qt::Key_X);
            keyMs.append(ms(t));
            // An event loop that sleeps while there is nothing to do, looking
            // for the journal every 5 ms.
            double there = -1;
            QEventLoop wait;
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, [&] {
                if (there < 0 && journalThere())
                    there = ms(t);
            });
            look.start(5);
            QTimer::singleShot(4000, &wait, &QEventLoop::quit);
            wait.exec();
            journalMs.append(there);
            mainCpu.append(threadCpuMs() - main0);
            processCpu.append(processCpuMs() - process0);
            // Back to the file's text: nothing to ask on closing.
            child->undo();
            QApplication::processEvents();
            w.close();
        }
        std::printf("%d MB: journal_on_disk_ms=%.0f key_ms=%.1f main_thread_cpu_ms=%.0f process_cpu_ms=%.0f "
                    "(4 s after the key) idle_main_cpu_ms=%.0f idle_process_cpu_ms=%.0f (4 s without a key); "
                    "median of %d\n",
                    mb, BenchSupport::median(journalMs), BenchSupport::median(keyMs), BenchSupport::median(mainCpu),
                    BenchSupport::median(processCpu), BenchSupport::median(idleMain),
                    BenchSupport::median(idleProcess), rounds);
        std::fflush(stdout);
    }
    return 0;
}
