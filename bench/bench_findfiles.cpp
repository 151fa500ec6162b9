// Find in files against grep -rn over the same tree in the same run: each
// case is timed for both (the median of the rounds, after a first round that
// warms the page cache), and the line counts are printed beside each other.
// Target: the editor's search within 2 × grep's time.
// Run: bench_findfiles [folder [rounds]]   (folder: /usr/include)
#include "benchsupport.h"
#include "findinfiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

struct Case
{
    const char *name;
    const char *term;
    bool caseSensitive;
    bool wholeWords;
    bool regularExpression;
    QStringList grepOptions;
};

// grep's time and its count of lines.
double timeGrep(const QString &folder, const Case &c, qint64 *lines)
{
    QProcess grep;
    QStringList args{QStringLiteral("-rn")};
    args += c.grepOptions;
    args << QStringLiteral("-e") << QString::fromLatin1(c.term) << folder;
    QElapsedTimer timer;
    timer.start();
    grep.start(QStringLiteral("grep"), args);
    grep.waitForStarted();
    qint64 count = 0;
    while (grep.state() != QProcess::NotRunning || grep.bytesAvailable() > 0) {
        if (!grep.waitForReadyRead(100) && grep.state() == QProcess::NotRunning && grep.bytesAvailable() == 0)
            break;
        count += grep.readAll().count('\n');
    }
    grep.waitForFinished(-1);
    count += grep.readAll().count('\n');
    *lines = count;
    return timer.nsecsElapsed() / 1e6;
}

double timeEditor(const QString &folder, const Case &c, qint64 *lines)
{
    TextSearch::Options options;
    options.caseSensitive = c.caseSensitive;
    options.wholeWords = c.wholeWords;
    options.regularExpression = c.regularExpression;
    FindInFiles::Request request;
    request.folder = folder;
    request.query = TextSearch::Query(QString::fromLatin1(c.term), options);
    FindInFiles finder;
    QEventLoop loop;
    FindInFiles::Summary summary;
    QObject::connect(&finder, &FindInFiles::finished, &loop, [&](const FindInFiles::Summary &s) {
        summary = s;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    finder.start(request);
    loop.exec();
    *lines = summary.lines;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/include");
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const Case cases[] = {
        {"plain", "QString", true, false, false, {}},
        {"ignoring_case", "qstring", false, false, false, {QStringLiteral("-i")}},
        {"whole_word", "size_t", true, true, false, {QStringLiteral("-w")}},
        {"rare", "varnNoSuchWord", true, false, false, {}},
        {"common", "int", true, false, false, {}},
        {"regex", "std::[a-z_]+_t", true, false, true, {QStringLiteral("-P")}},
    };
    std::printf("%-14s %10s %10s %8s %10s %10s\n", "case", "grep ms", "editor ms", "ratio", "grep lines",
                "our lines");
    bool ok = true;
    for (const Case &c : cases) {
        QVector<double> grepMs, ourMs;
        qint64 grepLines = 0, ourLines = 0;
        for (int round = 0; round <= rounds; ++round) {
            const double g = timeGrep(folder, c, &grepLines);
            const double e = timeEditor(folder, c, &ourLines);
            if (round > 0) {
                grepMs.append(g);
                ourMs.append(e);
            }
        }
        const double ratio = BenchSupport::median(ourMs) / BenchSupport::median(grepMs);
        // The plain cases are held to the target; an expression is shown.
        const bool held = !c.regularExpression;
        if (held && ratio > 2.0)
            ok = false;
        std::printf("%-14s %10.1f %10.1f %7.2fx %10lld %10lld%s\n", c.name, BenchSupport::median(grepMs),
                    BenchSupport::median(ourMs), ratio, grepLines, ourLines, held && ratio > 2.0 ? "  OVER" : "");
    }
    std::printf("%s\n", ok ? "within 2 x grep -rn" : "SLOWER than 2 x grep -rn");
    return ok ? 0 : 1;
}
