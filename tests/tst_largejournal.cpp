#include "largedocument.h"
#include "largejournal.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace TestSupport;

// A large document's journal holds its edits and the file's identity; it
// replays over the unchanged file only.
class TestLargeJournal : public FolderTest
{
    Q_OBJECT

    QByteArray text;

    // Opens `path`, makes a few edits of every kind and returns the journal.
    QByteArray editAndJournal(LargeDocument &doc, const QString &path)
    {
        QString error;
        if (!doc.open(path, &error))
            return QByteArray();
        QByteArray journal = doc.journalStart();
        connect(&doc, &LargeDocument::recorded, this, [&journal](const QByteArray &r) { journal += r; });
        doc.insert(0, "first ");
        doc.beginStep();
        doc.remove(100, 50);
        doc.insert(100, "grouped\n");
        doc.endStep();
        doc.insert(doc.size(), "end");
        doc.undo();
        doc.undo();
        doc.redo();
        doc.replaceRanges({LargeDocument::Replacement{10, 2, "AB"}, LargeDocument::Replacement{500, 0, "new"}});
        doc.insert(2000, QByteArray("\xFF\x00 binary", 9));
        disconnect(&doc, &LargeDocument::recorded, this, nullptr);
        return journal;
    }

private slots:
    void initTestCase()
    {
        for (int i = 0; i < 5000; ++i)
            text += "journal line " + QByteArray::number(i) + '\n';
    }

    void encodeAndRead()
    {
        LargeJournal::Header header;
        header.path = QStringLiteral("/some/路径 file");
        header.identity.size = 1234567890123;
        header.identity.modifiedNs = 1700000000123456789;
        header.identity.digest = QByteArray(20, '\x5A');
        LargeJournal::Operation replace;
        replace.kind = LargeJournal::Kind::Replace;
        replace.cuts = {LargeJournal::Cut{5, 3, "x"}, LargeJournal::Cut{3000000000, 0, QByteArray()}};
        const QByteArray bytes = LargeJournal::start(header) + LargeJournal::insertRecord(4000000000, "abc")
                                 + LargeJournal::removeRecord(7, 8) + LargeJournal::markRecord(LargeJournal::Kind::Begin)
                                 + LargeJournal::record(replace) + LargeJournal::markRecord(LargeJournal::Kind::Undo);
        const LargeJournal::Read read = LargeJournal::read(bytes);
        QVERIFY(read.ok);
        QVERIFY(!read.damagedTail);
        QCOMPARE(read.header.path, header.path);
        QVERIFY(read.header.identity == header.identity);
        QCOMPARE(int(read.operations.size()), 5);
        QCOMPARE(read.operations[0].offset, qint64(4000000000));
        QCOMPARE(read.operations[0].bytes, QByteArray("abc"));
        QCOMPARE(read.operations[1].length, qint64(8));
        QCOMPARE(int(read.operations[3].cuts.size()), 2);
        QCOMPARE(read.operations[3].cuts[1].offset, qint64(3000000000));
        QCOMPARE(read.operations[3].cuts[0].with, QByteArray("x"));
        QVERIFY(read.operations[4].kind == LargeJournal::Kind::Undo);
        // Cut off in its last record (a crash while it was written): the
        // records before it stay; a flipped byte ends it there too.
        const LargeJournal::Read cut = LargeJournal::read(bytes.left(bytes.size() - 3));
        QVERIFY(cut.ok);
        QVERIFY(cut.damagedTail);
        QCOMPARE(int(cut.operations.size()), 4);
        QByteArray flipped = bytes;
        flipped[flipped.size() - 30] = char(flipped[flipped.size() - 30] ^ 0x10);
        QVERIFY(LargeJournal::read(flipped).damagedTail);
        QVERIFY(!LargeJournal::read("something else").ok);
    }

    // The journal replayed on the same file gives the same bytes, and the
    // same steps to undo.
    void replay()
    {
        const QString path = makeFile(QStringLiteral("replay.log"), text);
        LargeDocument edited;
        const QByteArray journal = editAndJournal(edited, path);
        QVERIFY(!journal.isEmpty());
        QVERIFY(!journal.contains(text.mid(3000, 200))); // never a copy of the file
        LargeDocument recovered;
        QString error;
        QVERIFY2(LargeJournal::replay(LargeJournal::read(journal), recovered, &error), qPrintable(error));
        QCOMPARE(recovered.bytes(0, recovered.size()), edited.bytes(0, edited.size()));
        QVERIFY(recovered.isModified());
        while (edited.canUndo()) {
            QCOMPARE(recovered.undo(), edited.undo());
            QCOMPARE(recovered.bytes(0, recovered.size()), edited.bytes(0, edited.size()));
        }
        QVERIFY(!recovered.canUndo());
        QCOMPARE(recovered.bytes(0, recovered.size()), text);
        QCOMPARE(readFile(path), text);
    }

    // A replace all, made on a thread, is journalled as one record.
    void replaceAllJournalled()
    {
        const QString path = makeFile(QStringLiteral("replaced.log"), text);
        LargeDocument edited;
        QString error;
        QVERIFY(edited.open(path, &error));
        QByteArray journal = edited.journalStart();
        connect(&edited, &LargeDocument::recorded, this, [&journal](const QByteArray &r) { journal += r; });
        QSignalSpy replaced(&edited, &LargeDocument::replaced);
        LargeDocument::FindOptions options;
        options.term = QStringLiteral("line 1");
        edited.replaceAll(options, QStringLiteral("row"));
        QVERIFY(replaced.wait(10000));
        QVERIFY(replaced.at(0).at(0).toLongLong() > 1000);
        edited.insert(3, "after");
        const LargeJournal::Read read = LargeJournal::read(journal);
        QCOMPARE(int(read.operations.size()), 2);
        LargeDocument recovered;
        QVERIFY2(LargeJournal::replay(read, recovered, &error), qPrintable(error));
        QCOMPARE(recovered.bytes(0, recovered.size()), edited.bytes(0, edited.size()));
        recovered.undo();
        recovered.undo();
        QCOMPARE(recovered.bytes(0, recovered.size()), text);
    }

    void refusedWhenChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("removed") << "removed";
        QTest::newRow("grown") << "grown";
        QTest::newRow("same size, other bytes, same time") << "bytes";
        QTest::newRow("touched") << "touched";
    }

    void refusedWhenChanged()
    {
        QFETCH(QString, change);
        const QString path = makeFile(QStringLiteral("changed-") + change, text);
        QByteArray journal;
        {
            LargeDocument edited;
            journal = editAndJournal(edited, path);
        }
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        if (change == "removed") {
            QVERIFY(QFile::remove(path));
        } else if (change == "grown") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write("more\n");
        } else if (change == "bytes") {
            QByteArray other = text;
            other[20] = 'Q';
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write(other);
            f.close();
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        } else {
            const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 5, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
        LargeDocument recovered;
        QString error;
        QVERIFY(!LargeJournal::replay(LargeJournal::read(journal), recovered, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY(error.contains(change == "removed" ? QStringLiteral("不存在") : QStringLiteral("改动")));
        QVERIFY(!recovered.isModified());
    }
};

VARN_TEST_MAIN(TestLargeJournal)
#include "tst_largejournal.moc"
