// The large-file mode's model on a generated log of about 100-character
// lines (default 1 GiB, in a temporary folder removed afterwards), page
// cache warm: open to the first lines, the full line index beside `wc -l`,
// a line start in the middle, one insert at the start, middle and end,
// a word on the last line found beside `grep -c`, a save after one edit
// beside `cp`, and the private memory (anonymous pages, not the page
// cache) after each.
// Run: bench_large [MiB [FOLDER]]
#include "largedocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Anonymous memory of this process in MB: what it holds beyond the
// page cache's file pages.
double privateMb()
{
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("Anonymous:"))
            return line.mid(10).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

double runMs(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    if (out)
        *out = p.readAllStandardOutput();
    return ms(t);
}

void generate(const QString &path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::exit(1);
    QByteArray block;
    qint64 n = 0;
    static const char *const words[] = {"INFO", "WARN", "DEBUG", "ERROR"};
    while (n < bytes) {
        block.clear();
        for (int i = 0; i < 10000 && n + block.size() < bytes; ++i) {
            QByteArray line = "2026-12-31T23:59:" + QByteArray::number(10 + (n / 97 + i) % 50) + " " + words[i % 4]
                              + " worker-" + QByteArray::number(i % 16) + " request " + QByteArray::number(n + i)
                              + " served in " + QByteArray::number(i % 997) + " ms from cache node ";
            line += QByteArray(qMax(0, 99 - line.size()), 'x') + '\n';
            block += line;
        }
        f.write(block);
        n += block.size();
    }
    f.write("the last line holds the word zebrafinch\n");
}

template <typename Signal>
bool waitFor(LargeDocument *doc, Signal signal, int timeout = 600000)
{
    QEventLoop loop;
    QObject::connect(doc, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    return true;
}

void row(const char *what, double ours, const char *peer = nullptr, double theirs = -1)
{
    if (peer)
        std::printf("%-40s %10.1f ms   %-12s %10.1f ms   %5.2fx   private %6.1f MB\n", what, ours, peer, theirs,
                    theirs > 0 ? ours / theirs : 0.0, privateMb());
    else
        std::printf("%-40s %10.3f ms   %-12s %10s      %5s    private %6.1f MB\n", what, ours, "", "", "",
                    privateMb());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? std::atoll(argv[1]) : 1024;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench_large-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench_large-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("big.log"));
    generate(path, mib << 20);
    // Warm the page cache, as the targets ask.
    runMs(QStringLiteral("cat"), {path, QStringLiteral("-o"), QStringLiteral("/dev/null")});
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cat '%1' > /dev/null").arg(path)});
    std::printf("file: %lld MiB of ~100-byte lines, %s\n", mib, qPrintable(path));
    row("start (nothing open)", 0);

    QElapsedTimer t;
    t.start();
    LargeDocument doc;
    QString error;
    if (!doc.open(path, &error)) {
        std::printf("open failed: %s\n", qPrintable(error));
        return 1;
    }
    QByteArray first = doc.bytes(0, doc.lineStart(60));
    const double openMs = ms(t);
    row("open to the first 60 lines", openMs);
    if (!doc.isIndexed())
        waitFor(&doc, &LargeDocument::indexed);
    const double indexMs = ms(t);
    QByteArray wcOut;
    const double wcMs = runMs(QStringLiteral("wc"), {QStringLiteral("-l"), path}, &wcOut);
    row("open to fully indexed", indexMs, "wc -l", wcMs);
    std::printf("   lines %lld, wc -l says %s", doc.lineCount(), wcOut.constData());

    t.restart();
    const qint64 middle = doc.lineCount() / 2;
    const qint64 at = doc.lineStart(middle);
    QByteArray shown = doc.bytes(at, doc.lineStart(middle + 60) - at);
    row("line start of the middle + 60 lines", ms(t));
    t.restart();
    const qint64 endLine = doc.lineStart(doc.lineCount() - 1);
    row("line start of the last line (Ctrl+End)", ms(t));
    Q_UNUSED(endLine)

    const qint64 places[] = {0, doc.size() / 2, doc.size()};
    const char *names[] = {"insert at the start + its line", "insert in the middle + its line",
                           "insert at the end + its line"};
    for (int i = 0; i < 3; ++i) {
        t.restart();
        doc.insert(places[i], "k");
        const qint64 line = doc.lineOf(places[i]);
        shown = doc.bytes(doc.lineStart(line), doc.lineEnd(line) - doc.lineStart(line));
        row(names[i], ms(t));
        doc.undo();
    }

    LargeDocument::FindOptions options;
    options.term = QStringLiteral("zebrafinch");
    options.caseSensitive = true;
    t.restart();
    doc.find(options, 0);
    waitFor(&doc, &LargeDocument::found);
    const double findMs = ms(t);
    const double grepMs = runMs(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("zebrafinch"), path});
    row("find a word on the last line", findMs, "grep -c", grepMs);
    options.caseSensitive = false;
    t.restart();
    doc.find(options, 0);
    waitFor(&doc, &LargeDocument::found);
    const double foldedMs = ms(t);
    const double grepiMs = runMs(QStringLiteral("grep"), {QStringLiteral("-ci"), QStringLiteral("zebrafinch"), path});
    row("the same, case ignored", foldedMs, "grep -ci", grepiMs);

    options.term = QStringLiteral("worker-15 ");
    options.caseSensitive = true;
    t.restart();
    doc.replaceAll(options, QStringLiteral("worker-XV "));
    waitFor(&doc, &LargeDocument::replaced);
    row("replace all of 1 line in 16", ms(t));
    t.restart();
    doc.undo();
    row("  its undo", ms(t));

    doc.insert(doc.size() / 3, "one edit ");
    t.restart();
    doc.save(path);
    waitFor(&doc, &LargeDocument::saved);
    const double saveMs = ms(t);
    row("save after one edit", saveMs);
    t.restart();
    if (!doc.isIndexed())
        waitFor(&doc, &LargeDocument::indexed);
    row("indexed again after the save", ms(t));
    const double plainCpMs = runMs(QStringLiteral("cp"), {path, path + QStringLiteral(".copy")});
    QFile::remove(path + QStringLiteral(".copy"));
    const double cpMs = runMs(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                     QStringLiteral("cp '%1' '%1.copy' && sync -f '%1.copy'").arg(path)});
    QFile::remove(path + QStringLiteral(".copy"));
    row("save after one edit (synced)", saveMs, "cp", plainCpMs);
    row("save after one edit (synced)", saveMs, "cp + sync", cpMs);

    // A keystroke's model work inside a line of 60 MB: the edit, the line
    // it is in, its bounds and the bytes around the cursor.
    const QString longPath = dir.filePath(QStringLiteral("long.txt"));
    {
        QFile f(longPath);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < 1000; ++i)
            f.write("a short line before it\n");
        const QByteArray piece(1 << 20, 'w');
        for (int i = 0; i < 60; ++i)
            f.write(piece);
        f.write("\n");
        for (int i = 0; i < 1000; ++i)
            f.write("a short line after it\n");
    }
    LargeDocument longDoc;
    longDoc.open(longPath, &error);
    if (!longDoc.isIndexed())
        waitFor(&longDoc, &LargeDocument::indexed);
    std::printf("long line: %lld bytes\n", longDoc.longestLine());
    for (int i = 0; i < 3; ++i) {
        const qint64 place = longDoc.lineStart(1000) + (qint64(30) << 20) + i;
        t.restart();
        longDoc.insert(place, "k");
        const qint64 line = longDoc.lineOf(place);
        const qint64 start = longDoc.lineStart(line), end = longDoc.lineEnd(line);
        shown = longDoc.bytes(place - 4096, 8192);
        row(i == 0 ? "keystroke in the middle of a 60 MB line" : "  again", ms(t));
        if (line != 1000 || end - start != (qint64(60) << 20) + i + 1)
            std::printf("   wrong line %lld or length %lld\n", line, end - start);
    }
    Q_UNUSED(first)
    return 0;
}
