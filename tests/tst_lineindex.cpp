#include "filebytes.h"
#include "lineindex.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

// The line scan over block and chunk boundaries, against `wc -l`.
class TestLineIndex : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    int made = 0;

    QString write(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("f%1").arg(made++));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static qint64 wcLines(const QString &path)
    {
        QProcess wc;
        wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
        wc.waitForFinished();
        return wc.readAllStandardOutput().split(' ').first().toLongLong();
    }

private slots:
    void counts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<char>("breakByte");
        QTest::addColumn<QByteArray>("lineBreak");
        QTest::addColumn<qint64>("longest");
        const qint64 block = LineIndex::blockSize;
        QTest::newRow("empty") << QByteArray() << '\n' << QByteArray("\n") << qint64(0);
        QTest::newRow("no final newline") << QByteArray("a\nbb\nccc") << '\n' << QByteArray("\n") << qint64(3);
        QTest::newRow("final newline") << QByteArray("a\nbb\n") << '\n' << QByteArray("\n") << qint64(2);
        QByteArray split(int(block - 1), 'x');
        split += "\r\nnext\r\n";
        QTest::newRow("CRLF split across a block") << split << '\n' << QByteArray("\r\n") << block;
        QByteArray huge(int(block * 2 + 100), 'h');
        QTest::newRow("one huge line") << huge << '\n' << QByteArray("\n") << qint64(huge.size());
        QByteArray cr = "one\rtwo\rthree";
        QTest::newRow("CR alone") << cr << '\r' << QByteArray("\r") << qint64(5);
        QByteArray many;
        for (int i = 0; i < 200000; ++i)
            many += QByteArray(i % 97, 'y') + '\n';
        QTest::newRow("many lines over blocks") << many << '\n' << QByteArray("\n") << qint64(96);
        QByteArray mixed;
        for (int i = 0; i < 300; ++i) {
            const int length = i % 50 == 7 ? int(LineIndex::longLine) + i * 1000 : i % 13 == 0 ? 70 : 3;
            mixed += QByteArray(length, char('a' + i % 26)) + '\n';
        }
        mixed += QByteArray(int(block) + 77, 'L') + "\nshort\n" + QByteArray(int(LineIndex::longLine) + 1, 'M');
        QTest::newRow("long lines among short ones") << mixed << '\n' << QByteArray("\n") << qint64(block + 77);
        QByteArray breaksOnly(int(block + 5), '\n');
        QTest::newRow("only breaks") << breaksOnly << '\n' << QByteArray("\n") << qint64(0);
    }

    void counts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(char, breakByte);
        QFETCH(QByteArray, lineBreak);
        QFETCH(qint64, longest);
        const QString path = write(bytes);
        FileBytes file;
        QVERIFY(file.open(path, nullptr));
        QByteArray found;
        QCOMPARE(LineIndex::breakByteOf(bytes, &found), breakByte);
        QCOMPARE(found, lineBreak);
        LineIndex index(file);
        std::atomic<bool> finished{false};
        index.start(breakByte, [&](qint64, qint64, bool done) {
            if (done)
                finished = true;
        });
        QTRY_VERIFY(finished.load());
        QVERIFY(index.isDone());
        // wc -l counts LF; a last line without one is a line too.
        qint64 expected = bytes.count(breakByte) + 1;
        if (breakByte == '\n')
            QCOMPARE(expected - 1, wcLines(path));
        QCOMPARE(index.lineCount(), expected);
        QCOMPARE(index.longestLine(), longest);
        QCOMPARE(index.scannedBytes(), qint64(bytes.size()));
        // Every line start and the line of every start, against the bytes.
        qint64 at = 0;
        const qint64 step = qMax<qint64>(1, expected / 3000);
        for (qint64 line = 0; line < expected; ++line) {
            const int next = bytes.indexOf(breakByte, int(at));
            if (line % step == 0 || line == expected - 1) {
                QCOMPARE(index.lineStart(line), at);
                QCOMPARE(index.lineOf(at), line);
                // The middle of the line and its break belong to it too.
                const qint64 end = next < 0 ? bytes.size() : next;
                QCOMPARE(index.lineOf((at + end) / 2), line);
                QCOMPARE(index.lineOf(end), line);
                QCOMPARE(index.afterBreaks(at, 1), next < 0 ? qint64(bytes.size()) : qint64(next + 1));
            }
            at = next < 0 ? bytes.size() : next + 1;
        }
        QCOMPARE(index.lineStart(expected + 5), qint64(bytes.size()));
        QCOMPARE(index.breaksIn(0, bytes.size()), expected - 1);
    }

    // Before the scan ends, line starts are estimates but real line starts.
    void estimateIsALineStart()
    {
        QByteArray bytes;
        for (int i = 0; i < 400000; ++i)
            bytes += "0123456789 " + QByteArray::number(i) + '\n';
        const QString path = write(bytes);
        FileBytes file;
        QVERIFY(file.open(path, nullptr));
        LineIndex index(file);
        QCOMPARE(index.lineCount(), qint64(bytes.size() / 100 + 1));
        const qint64 guess = index.lineStart(300000);
        QVERIFY(guess > 0 && guess < bytes.size());
        QCOMPARE(bytes.at(int(guess - 1)), '\n');
        QCOMPARE(index.lineOf(guess) > 0, true);
        index.scanNow('\n');
        QCOMPARE(index.lineCount(), qint64(400001));
    }

    // Started again over another file, nothing of the first is told.
    void startedAgain()
    {
        FileBytes file;
        QVERIFY(file.open(write(QByteArray("a\nb\nc\n")), nullptr));
        LineIndex index(file);
        index.scanNow('\n');
        QCOMPARE(index.lineCount(), qint64(4));
        QByteArray many;
        for (int i = 0; i < 300000; ++i)
            many += "some line\n";
        QVERIFY(file.open(write(many), nullptr));
        index.start('\n');
        QVERIFY(!index.isDone() || index.lineCount() == 300001);
        QVERIFY(index.scannedBytes() < many.size() || index.isDone());
        QTRY_VERIFY(index.isDone());
        QCOMPARE(index.lineCount(), qint64(300001));
    }

    // A file cut short while open reads short and says so; nothing crashes.
    void truncatedWhileOpen()
    {
        QByteArray bytes(3 << 20, 'z');
        const QString path = write(bytes);
        FileBytes file;
        QVERIFY(file.open(path, nullptr));
        QVERIFY(!file.truncated());
        QVERIFY(QFile::resize(path, 1000));
        QCOMPARE(file.cached(2 << 20, 100), QByteArray());
        QVERIFY(file.truncated());
        LineIndex index(file);
        index.scanNow('\n');
        QVERIFY(index.isDone());
        QCOMPARE(index.lineCount(), qint64(1));
    }

    void identity()
    {
        const QString path = write(QByteArray(3 << 20, 'a'));
        FileBytes file;
        QVERIFY(file.open(path, nullptr));
        const FileBytes::Identity before = file.identity();
        QCOMPARE(FileBytes::identityOf(path), before);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek((3 << 20) - 10);
        f.write("b");
        // The same size and time: only the digest tells.
        f.setFileTime(QDateTime::fromMSecsSinceEpoch(qint64(before.modifiedNs / 1000000)),
                      QFileDevice::FileModificationTime);
        f.close();
        const FileBytes::Identity after = FileBytes::identityOf(path);
        QVERIFY(after != before);
        QVERIFY(after.digest != before.digest);
        QCOMPARE(FileBytes::identityOf(dir.filePath("missing")).size, qint64(-1));
        QString error;
        QVERIFY(!file.open(dir.filePath("missing/x"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!file.open(dir.path(), &error));
    }
};

QTEST_GUILESS_MAIN(TestLineIndex)
#include "tst_lineindex.moc"
