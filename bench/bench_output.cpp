// Programs writing 50 MB of lines, run by the run command (F5) in a shown
// main window: 100-byte lines as most programs write them, and a flood of
// 2-byte lines (as `yes` writes). For each: the program's own time (the
// pane's end line) and the time until the pane has taken in everything it
// keeps, against the same program's time with its output to /dev/null; the
// delay of keystrokes posted to the document every 20 ms meanwhile (from
// the moment they are posted until the editor has handled them), the
// growth of the editor's memory and the longest turn of the event loop.
// Run: bench_output [MB] [rounds] [100|2|both]
// Targets: the run done (end line in the pane) within 2 times the
// /dev/null time, keystrokes at most 50 ms (100 ms in the flood), memory
// growth at most 50 MB.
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
#include <QFileInfo>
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

// One kind of writer: its source in `work`, built by F5 as the user would.
struct Writer
{
    QString label;
    QString source;
    QString program;
    double keyTarget;
};

struct Figures
{
    QVector<double> devNull, inEditor, drained, keyMedian, keyWorst, growth, longestTurn;
};

// Runs `writer` `rounds` times to /dev/null and by F5; false when a run
// failed or did not end within `timeoutMs`.
bool measure(const Writer &writer, int rounds, int timeoutMs, Figures &f)
{
    for (int round = 0; round < rounds; ++round) {
        {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer t;
            t.start();
            p.start(writer.program, QStringList());
            p.waitForFinished(-1);
            f.devNull.append(t.nsecsElapsed() / 1e6);
        }

        MainWindow w;
        w.resize(1000, 800);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return (std::fprintf(stderr, "failed at %d\n", __LINE__), false);
        TestSupport::dropFile(w, writer.source);
        MdiChild *editor = TestSupport::activeDocument(w);
        KeyTimer keys(editor);
        editor->installEventFilter(&keys);
        auto *runner = w.findChild<ProcessRunner *>();
        auto *output = w.findChild<OutputWriter *>();
        QCoreApplication::processEvents();
        const long rssBefore = rssKb();

        // The compile stage first: the keystrokes start with the program.
        w.ui->action_run->trigger();
        const QString started = QStringLiteral("./") + QFileInfo(writer.program).fileName();
        if (!waitUntil([&] { return w.ui->textBrowser->toPlainText().contains(started); }, 120000))
            return (std::fprintf(stderr, "failed at %d\n", __LINE__), false);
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
        const bool ended = waitUntil([&] { return !runner->isBusy() && !output->hasPending(); }, timeoutMs);
        f.drained.append(untilDrained.nsecsElapsed() / 1e6);
        ticker.stop();
        running = false;
        poster.join();
        if (!ended) {
            std::printf("%s, round %d: not done after %.0f s (%d characters in the pane, program %s); "
                        "%d keystrokes handled, longest event loop turn %.0f ms, RSS +%.1f MB\n",
                        qPrintable(writer.label), round + 1, f.drained.last() / 1000,
                        w.ui->textBrowser->document()->characterCount(), runner->isBusy() ? "running" : "ended",
                        keys.delays.size(), percentile(turns, 1.0), (rssPeak - rssBefore) / 1024.0);
            std::fflush(stdout);
            // Closing would wait for the pane as well: leave at once.
            std::_Exit(2);
        }
        QCoreApplication::processEvents();

        const QString pane = w.ui->textBrowser->toPlainText();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("用时 (\\d+\\.\\d+) 秒")).match(pane.right(200));
        f.inEditor.append(m.hasMatch() ? m.captured(1).toDouble() * 1000 : -1);
        f.keyMedian.append(percentile(keys.delays, 0.5));
        f.keyWorst.append(percentile(keys.delays, 1.0));
        f.growth.append((rssPeak - rssBefore) / 1024.0);
        f.longestTurn.append(percentile(turns, 1.0));
        std::printf("%s, round %d: /dev/null %.0f ms, in the editor %.0f ms, done (end line in the pane, all "
                    "taken in) after %.0f ms, %d characters in %d lines; %d keystrokes: median %.1f ms, 95%% %.1f "
                    "ms, worst %.1f ms; RSS +%.1f MB; longest event loop turn %.0f ms%s\n",
                    qPrintable(writer.label), round + 1, f.devNull.last(), f.inEditor.last(), f.drained.last(),
                    w.ui->textBrowser->document()->characterCount(), int(pane.count(QLatin1Char('\n'))),
                    keys.delays.size(), f.keyMedian.last(), percentile(keys.delays, 0.95), f.keyWorst.last(),
                    f.growth.last(), f.longestTurn.last(), m.hasMatch() ? "" : " (NO END LINE)");
        std::fflush(stdout);
        // The document was typed into: closing must not ask.
        editor->document()->setModified(false);
        editor->setWindowModified(false);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 50;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const QByteArray kinds = argc > 3 ? QByteArray(argv[3]) : QByteArray("both");
    const int timeoutMs = qEnvironmentVariableIsSet("BENCH_TIMEOUT_S") ? qEnvironmentVariableIntValue("BENCH_TIMEOUT_S") * 1000
                                                                       : 600000;
    int appArgc = 1;
    QApplication app(appArgc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QCoreApplication::setOrganizationName(QStringLiteral("Varn"));
    QCoreApplication::setApplicationName(QStringLiteral("VarnEdit"));
    clock0.start();

    QTemporaryDir work;
    const qint64 bytes = qint64(megabytes) * 1024 * 1024;
    QVector<Writer> writers;
    // 100-byte lines, written with stdio as most programs write.
    if (kinds == "100" || kinds == "both") {
        writers.append({QStringLiteral("100-byte lines"), work.filePath(QStringLiteral("writer.c")),
                        work.filePath(QStringLiteral("writer")), 50});
        TestSupport::writeFile(writers.last().source,
                               QStringLiteral("#include <stdio.h>\n"
                                              "int main(void) {\n"
                                              "    for (long i = 0; i < %1L; ++i)\n"
                                              "        printf(\"line %09ld: the quick brown fox jumps over the lazy dog, "
                                              "again and again and again ......\\n\", i);\n"
                                              "    return 0;\n"
                                              "}\n")
                                   .arg(bytes / 100)
                                   .toUtf8());
    }
    // A flood of 2-byte lines, as `yes` writes them.
    if (kinds == "2" || kinds == "both") {
        writers.append({QStringLiteral("2-byte lines"), work.filePath(QStringLiteral("flood.c")),
                        work.filePath(QStringLiteral("flood")), 100});
        TestSupport::writeFile(writers.last().source, QStringLiteral("#include <stdio.h>\n"
                                                                     "int main(void) {\n"
                                                                     "    for (long i = 0; i < %1L; ++i)\n"
                                                                     "        fputs(\"y\\n\", stdout);\n"
                                                                     "    return 0;\n"
                                                                     "}\n")
                                                          .arg(bytes / 2)
                                                          .toUtf8());
    }
    for (const Writer &writer : writers)
        if (QProcess::execute(QStringLiteral("gcc"), {QStringLiteral("-O2"), writer.source, QStringLiteral("-o"), writer.program}) != 0)
            return 1;

    QVector<Figures> figures(writers.size());
    for (int i = 0; i < writers.size(); ++i)
        if (!measure(writers.at(i), rounds, timeoutMs, figures[i]))
            return 1;
    for (int i = 0; i < writers.size(); ++i) {
        const Figures &f = figures.at(i);
        const double devNull = BenchSupport::median(f.devNull);
        std::printf("median, %s: %d MB written in %.0f ms in the editor, done after %.0f ms, against %.0f ms to "
                    "/dev/null: %.2f times, done %.2f times (target at most 2); keystrokes median %.1f ms, worst "
                    "%.1f ms (target at most %.0f); longest event loop turn %.0f ms; RSS growth %.1f MB (target "
                    "at most 50)\n",
                    qPrintable(writers.at(i).label), megabytes, BenchSupport::median(f.inEditor),
                    BenchSupport::median(f.drained), devNull, BenchSupport::median(f.inEditor) / devNull,
                    BenchSupport::median(f.drained) / devNull, BenchSupport::median(f.keyMedian),
                    *std::max_element(f.keyWorst.begin(), f.keyWorst.end()), writers.at(i).keyTarget,
                    *std::max_element(f.longestTurn.begin(), f.longestTurn.end()),
                    *std::max_element(f.growth.begin(), f.growth.end()));
    }
    return 0;
}
