// How much colouring adds to loading a large C++ file: the time of
// setPlainText on a bare editor against the time the highlighter then takes
// over the whole document. Run: bench_highlighter [megabytes] [rounds]
#include "benchsupport.h"
#include "highlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstdio>

namespace {

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int megabytes = args.value(1, QStringLiteral("4")).toInt();
    const int rounds = args.value(2, QStringLiteral("5")).toInt();
    const QString text = BenchSupport::cppSample(megabytes * 1024 * 1024);

    QVector<double> load, color;
    for (int round = 0; round < rounds; ++round) {
        QPlainTextEdit editor;
        QElapsedTimer timer;
        timer.start();
        editor.setPlainText(text);
        load.append(timer.nsecsElapsed() / 1e6);

        timer.restart();
        auto *highlighter = new Highlighter(editor.document());
        highlighter->rehighlight();
        color.append(timer.nsecsElapsed() / 1e6);
    }
    const double loadMs = BenchSupport::median(load);
    const double colorMs = BenchSupport::median(color);
    std::printf("text_mb=%d rounds=%d set_plain_text_ms=%.1f highlight_ms=%.1f added_ratio=%.2f\n",
                megabytes, rounds, loadMs, colorMs, colorMs / loadMs);
    return 0;
}
