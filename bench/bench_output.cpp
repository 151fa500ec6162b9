// A program writing 50 MB of lines, run by the run command (F5) in a shown
// main window: the program's own time (the pane's end line) against its
// time with its output to /dev/null, the delay of keystrokes posted to the
// document every 20 ms meanwhile (from the moment they are posted until the
// editor has handled them), the growth of the editor's memory and the time
// until the pane has taken in everything it keeps.
// Run: bench_output [MB] [rounds]
// Targets: at most 2 times the /dev/null time, keystrokes at most 50 ms,
// memory growth at most 50 MB.
#include "benchsupport.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "outputwriter.h"
#include "processrunner.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

QElapsedTimer clock0;

// Handles the keystrokes the poster thread sends (their timestamp is the
// time they were posted) and records how long each took to be handled.
class KeyTimer : public QObject
{
public:
    explicit KeyTimer(QWidget *editor)
        : editor(editor)
    {
    }
    QVector<double> delays;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != editor || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->timestamp() == 0)
            return false;
        const ulong posted = key->timestamp();
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(editor, &copy);
        delays.append(double(clock0.elapsed()) - double(posted));
        return true;
    }

private:
    QWidget *editor;
};

// Runs the event loop (without QTest::qWaitFor's sleeps between turns)
// until `done` holds or `timeoutMs` passed.
template<typename Done>
bool waitUntil(Done done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QElapsedTimer t;
    t.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(5);
    loop.exec();
    return done();
}

double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(qMin(values.size() - 1, int(values.size() * p)));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 50;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    int appArgc = 1;
    QApplication app(appArgc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QCoreApplication::setOrganizationName(QStringLiteral("Varn"));
    QCoreApplication::setApplicationName(QStringLiteral("VarnEdit"));
    clock0.start();

    // 100-byte lines, written with stdio as most programs write.
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("writer.c"));
    TestSupport::writeFile(source, QStringLiteral("#include <stdio.h>\n"
                                                  "int main(void) {\n"
                                                  "    for (long i = 0; i < %1L; ++i)\n"
                                                  "        printf(\"line %09ld: the quick brown fox jumps over the lazy dog, "
                                                  "again and again and again ......\\n\", i);\n"
                                                  "    return 0;\n"
                                                  "}\n")
                                       .arg(qint64(megabytes) * 1024 * 1024 / 100)
                                       .toUtf8());
    const QString program = work.filePath(QStringLiteral("writer"));
    if (QProcess::execute(QStringLiteral("gcc"), {QStringLiteral("-O2"), source, QStringLiteral("-o"), program}) != 0)
        return 1;

    QVector<double> devNull, inEditor, drained, keyMedian, keyWorst, growth;
    for (int round = 0; round < rounds; ++round) {
        {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer t;
            t.start();
            p.start(program, QStringList());
            p.waitForFinished(-1);
            devNull.append(t.nsecsElapsed() / 1e6);
        }

        MainWindow w;
        w.resize(1000, 800);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return (std::fprintf(stderr, "failed at %d\n", __LINE__), 1);
        TestSupport::dropFile(w, source);
        MdiChild *editor = TestSupport::activeDocument(w);
        KeyTimer keys(editor);
        editor->installEventFilter(&keys);
        auto *runner = w.findChild<ProcessRunner *>();
        auto *writer = w.findChild<OutputWriter *>();
        QCoreApplication::processEvents();
        const long rssBefore = rssKb();

        // The compile stage first: the keystrokes start with the program.
        w.ui->action_run->trigger();
        if (!waitUntil([&] { return w.ui->textBrowser->toPlainText().contains(QStringLiteral("./writer")); },
                             120000))
            return (std::fprintf(stderr, "failed at %d\n", __LINE__), 1);
        std::atomic<bool> running{true};
        std::atomic<long> rssPeak{0};
        std::thread poster([&] {
            while (running) {
                auto *event = new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
                event->setTimestamp(ulong(clock0.elapsed()));
                QCoreApplication::postEvent(editor, event);
                rssPeak = std::max(rssPeak.load(), rssKb());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        // The event loop's longest turns: gaps between the ticks of a 1 ms timer.
        QVector<double> turns;
        QElapsedTimer turn;
        turn.start();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            turns.append(turn.nsecsElapsed() / 1e6);
            if (turns.last() > 40 && qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                std::fprintf(stderr, "turn of %.0f ms at %lld ms\n", turns.last(), clock0.elapsed());
            turn.restart();
        });
        ticker.start(1);
        QElapsedTimer untilDrained;
        untilDrained.start();
        const bool ended = waitUntil([&] { return !runner->isBusy() && !writer->hasPending(); }, 600000);
        drained.append(untilDrained.nsecsElapsed() / 1e6);
        ticker.stop();
        running = false;
        poster.join();
        if (!ended)
            return (std::fprintf(stderr, "failed at %d\n", __LINE__), 1);
        QCoreApplication::processEvents();

        const QString pane = w.ui->textBrowser->toPlainText();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("用时 (\\d+\\.\\d+) 秒")).match(pane.right(200));
        inEditor.append(m.captured(1).toDouble() * 1000);
        keyMedian.append(percentile(keys.delays, 0.5));
        keyWorst.append(percentile(keys.delays, 1.0));
        growth.append((rssPeak - rssBefore) / 1024.0);
        std::printf("round %d: /dev/null %.0f ms, in the editor %.0f ms (pane drained after %.0f ms, %d characters), "
                    "%d keystrokes: median %.1f ms, 95%% %.1f ms, worst %.1f ms; RSS +%.1f MB; "
                    "longest event loop turn %.0f ms\n",
                    round + 1, devNull.last(), inEditor.last(), drained.last(), w.ui->textBrowser->document()->characterCount(),
                    keys.delays.size(), keyMedian.last(), percentile(keys.delays, 0.95), keyWorst.last(),
                    growth.last(), percentile(turns, 1.0));
        std::fflush(stdout);
        // The document was typed into: closing must not ask.
        editor->document()->setModified(false);
        editor->setWindowModified(false);
    }
    const double ratio = BenchSupport::median(inEditor) / BenchSupport::median(devNull);
    std::printf("median: %d MB written in %.0f ms in the editor against %.0f ms to /dev/null: %.2f times "
                "(target at most 2); keystrokes median %.1f ms, worst %.1f ms (target at most 50); "
                "RSS growth %.1f MB (target at most 50)\n",
                megabytes, BenchSupport::median(inEditor), BenchSupport::median(devNull), ratio,
                BenchSupport::median(keyMedian), *std::max_element(keyWorst.begin(), keyWorst.end()),
                *std::max_element(growth.begin(), growth.end()));
    return 0;
}
