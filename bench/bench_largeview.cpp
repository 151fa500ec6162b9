// The large-file view on a generated log of about 100-byte lines (size in MiB
// from the command line, 1024 by default) and on a file with a 60 MB line:
// the first screen after the open, Ctrl+End and 转到行 to the middle once
// the lines are known, and a keystroke with its repaint at the start, the
// middle, the end and inside the long line; private memory at each point.
// Run by hand: bench_largeview [MiB].
#include "benchsupport.h"

#include "largedocument.h"
#include "largeeditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextStream>

#include <cstdio>

namespace {

// Anonymous (private) memory of the process, in MB.
long privateMb()
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith("Anonymous:"))
            return line.mid(10).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

void writeLog(const QString &path, qint64 bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block;
    qint64 written = 0;
    for (qint64 i = 0; written < bytes; ++i) {
        block += "2026-12-31 23:59:59 INFO worker-" + QByteArray::number(i % 97) + " request "
                 + QByteArray::number(i).rightJustified(9, '0') + " handled in 12 ms, status 200, path /api/items\n";
        if (block.size() > (4 << 20) || written + block.size() >= bytes) {
            file.write(block);
            written += block.size();
            block.clear();
        }
    }
}

// One keystroke and the repaint it causes, median of `n`, in ms.
double keystroke(LargeEditor &editor, int n = 21)
{
    QVector<double> times;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(&editor, Qt::Key_A);
        editor.viewport()->repaint();
        times << BenchSupport::ms(t);
    }
    return BenchSupport::median(times);
}

void row(const char *what, double ms, const QString &note = QString())
{
    std::printf("%-44s %10.2f ms   private %4ld MB  %s\n", what, ms, privateMb(), qPrintable(note));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    QApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("big.log"));
    writeLog(log, mib << 20);
    std::printf("log of %lld MiB in %s\n", mib, qPrintable(log));

    {
        LargeEditor editor;
        editor.resize(1200, 900);
        editor.show();
        QElapsedTimer t;
        t.start();
        QString error;
        editor.openFile(log, &error);
        editor.viewport()->repaint();
        row("open to the first screen", BenchSupport::ms(t));
        while (!editor.document()->isIndexed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        row("lines indexed (from the open)", BenchSupport::ms(t),
            QStringLiteral("%1 lines").arg(editor.document()->lineCount()));
        t.restart();
        QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
        editor.viewport()->repaint();
        row("Ctrl+End", BenchSupport::ms(t));
        t.restart();
        const qint64 middle = editor.document()->lineStart(editor.document()->lineCount() / 2);
        row("the model's start of the middle line", BenchSupport::ms(t), QString::number(middle));
        t.restart();
        editor.goToLine(editor.document()->lineCount() / 2 + 10);
        editor.viewport()->repaint();
        row("go to the middle line", BenchSupport::ms(t));
        row("keystroke in the middle", keystroke(editor));
        editor.setCursorPosition(0);
        row("keystroke at the start", keystroke(editor));
        editor.setCursorPosition(editor.document()->size());
        row("keystroke at the end", keystroke(editor));
        t.restart();
        for (int i = 0; i < 50; ++i) {
            QTest::keyClick(&editor, Qt::Key_PageUp);
            editor.viewport()->repaint();
        }
        row("page up and repaint (each of 50)", BenchSupport::ms(t) / 50);
    }
    QFile::remove(log);

    // A C file of 70 MB: the shown lines are coloured.
    const QString source = dir.filePath(QStringLiteral("big.c"));
    {
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        QByteArray block;
        for (int i = 0; block.size() < (1 << 20); ++i)
            block += "static int f" + QByteArray::number(i) + "(void) { /* note */ return g(\"s\", " + QByteArray::number(i) + "); } // end\n";
        for (int i = 0; i < 70; ++i)
            file.write(block);
    }
    {
        LargeEditor editor;
        editor.resize(1200, 900);
        editor.show();
        QString error;
        if (!editor.openFile(source, &error))
            std::printf("%s\n", qPrintable(error));
        editor.viewport()->repaint();
        while (!editor.document()->isIndexed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        editor.setCursorPosition(editor.document()->size() / 2);
        row("C file: keystroke in the middle (coloured)", keystroke(editor));
    }
    QFile::remove(source);

    // One line of 60 MB in the middle of a small file.
    const QString longLine = dir.filePath(QStringLiteral("line.txt"));
    {
        QFile file(longLine);
        file.open(QIODevice::WriteOnly);
        file.write("first line\n");
        const QByteArray piece = QByteArray("0123456789abcdefghij, ").repeated(1 << 16);
        for (qint64 written = 0; written < qint64(60) << 20; written += piece.size())
            file.write(piece);
        file.write("\nlast line\n");
    }
    {
        LargeEditor editor;
        editor.resize(1200, 900);
        editor.show();
        QElapsedTimer t;
        t.start();
        QString error;
        editor.openFile(longLine, &error);
        editor.viewport()->repaint();
        row("60 MB line: open to the first screen", BenchSupport::ms(t));
        editor.setCursorPosition(30 << 20);
        editor.viewport()->repaint();
        row("60 MB line: keystroke inside it", keystroke(editor));
        t.restart();
        for (int i = 0; i < 50; ++i) {
            QTest::keyClick(&editor, Qt::Key_PageDown);
            editor.viewport()->repaint();
        }
        row("60 MB line: page down and repaint (each)", BenchSupport::ms(t) / 50);
        t.restart();
        QTest::keyClick(&editor, Qt::Key_End);
        editor.viewport()->repaint();
        row("60 MB line: End (to the line's end)", BenchSupport::ms(t));
        t.restart();
        QTest::keyClick(&editor, Qt::Key_Home);
        editor.viewport()->repaint();
        row("60 MB line: Home (to the line's start)", BenchSupport::ms(t));
    }
    return 0;
}
