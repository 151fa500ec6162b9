// The symbol list's cost on a 20 MB C++ document: taking the text from the
// document (on the main thread) and finding its symbols (on a thread of
// their own). Run: bench_symbols [MB [rounds]]
#include "benchsupport.h"
#include "languages.h"
#include "symbols.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextDocument>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 20;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QTextDocument document;
    document.setPlainText(BenchSupport::cppSample(megabytes * 1024 * 1024));
    QVector<double> takeMs, findMs;
    int count = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QString text = document.toPlainText();
        takeMs.append(timer.nsecsElapsed() / 1e6);
        timer.restart();
        count = Symbols::find(Languages::cpp, text).size();
        findMs.append(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%d MB C++: text taken %.1f ms (main thread), %d symbols found in %.1f ms (thread)\n", megabytes,
                BenchSupport::median(takeMs), count, BenchSupport::median(findMs));
    return 0;
}
