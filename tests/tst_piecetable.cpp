#include "piecetable.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

// The piece table against a QByteArray doing the same edits.
class TestPieceTable : public QObject
{
    Q_OBJECT

    QByteArray original;

    PieceTable::Original over(const QByteArray *text)
    {
        PieceTable::Original o;
        o.read = [text](qint64 offset, qint64 length) { return text->mid(int(offset), int(length)); };
        o.breaksIn = [text](qint64 from, qint64 to) {
            return qint64(std::count(text->constData() + from, text->constData() + to, '\n'));
        };
        o.afterBreaks = [text](qint64 from, qint64 count) {
            qint64 at = from;
            while (count-- > 0) {
                const int i = text->indexOf('\n', int(at));
                if (i < 0)
                    return qint64(text->size());
                at = i + 1;
            }
            return at;
        };
        o.exact = [] { return true; };
        return o;
    }

    static qint64 modelLineStart(const QByteArray &text, qint64 line)
    {
        qint64 at = 0;
        while (line-- > 0) {
            const int i = text.indexOf('\n', int(at));
            if (i < 0)
                return text.size();
            at = i + 1;
        }
        return at;
    }

    void checkLines(const PieceTable &table, const QByteArray &model)
    {
        QCOMPARE(table.lineCount(), qint64(model.count('\n') + 1));
        for (qint64 line = 0; line < table.lineCount(); line += 7)
            QCOMPARE(table.lineStart(line), modelLineStart(model, line));
        for (qint64 offset = 0; offset < model.size(); offset += 13)
            QCOMPARE(table.lineOf(offset), qint64(model.left(int(offset)).count('\n')));
    }

private slots:
    void initTestCase()
    {
        for (int i = 0; i < 300; ++i)
            original += "line " + QByteArray::number(i) + (i % 5 ? "\n" : " and more text\n");
    }

    void randomEdits_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u, 7u, 42u, 99u, 1234u, 5555u, 65535u, 100000u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }

    // Edits of every size at random places, some grouped; then undo all
    // gives the original back and redo all the edited text.
    void randomEdits()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        PieceTable table;
        table.reset(over(&original), original.size());
        QByteArray model = original;
        for (int step = 0; step < 400; ++step) {
            const bool grouped = random.bounded(4) == 0;
            if (grouped)
                table.beginGroup();
            for (int k = 0, n = grouped ? 1 + random.bounded(4) : 1; k < n; ++k) {
                const qint64 at = random.bounded(model.size() + 1);
                if (random.bounded(3) == 0 && model.size() > 0) {
                    const qint64 length = 1 + random.bounded(qMin(200, int(model.size() - at) + 1));
                    table.remove(at, length);
                    model.remove(int(at), int(length));
                } else {
                    QByteArray bytes;
                    for (int i = 0, len = 1 + random.bounded(20); i < len; ++i)
                        bytes += "ab\ncd "[random.bounded(6)];
                    table.insert(at, bytes);
                    model.insert(int(at), bytes);
                }
            }
            if (grouped)
                table.endGroup();
            QCOMPARE(table.size(), qint64(model.size()));
            if (step % 50 == 0) {
                QCOMPARE(table.read(0, table.size()), model);
                checkLines(table, model);
            }
        }
        QCOMPARE(table.read(0, table.size()), model);
        const qint64 at = random.bounded(model.size());
        QCOMPARE(table.read(at, 100), model.mid(int(at), 100));
        checkLines(table, model);
        PieceTable::Snapshot snap = table.snapshot();
        QCOMPARE(PieceTable::read(snap, table.original(), 0, snap.size), model);

        int undos = 0;
        while (table.canUndo()) {
            QVERIFY(table.undo() >= 0);
            ++undos;
        }
        QCOMPARE(table.read(0, table.size()), original);
        QCOMPARE(table.undo(), qint64(-1));
        while (table.canRedo())
            table.redo();
        QCOMPARE(table.read(0, table.size()), model);
        checkLines(table, model);
    }

    // Typed bytes one after another make one piece, and each is its own step.
    void typingJoinsPieces()
    {
        PieceTable table;
        table.reset(over(&original), original.size());
        for (char c : QByteArray("hello"))
            table.insert(10 + (c == 'h' ? 0 : table.size() - original.size()), QByteArray(1, c));
        QCOMPARE(table.read(10, 5), QByteArray("hello"));
        QCOMPARE(int(table.pieces().size()), 3);
        QCOMPARE(table.undo(), qint64(14));
        QCOMPARE(table.read(10, 4), QByteArray("hell"));
    }

    void replaceAllIsOneStep()
    {
        PieceTable table;
        table.reset(over(&original), original.size());
        table.insert(0, "x");
        QByteArray model = table.read(0, table.size());
        std::vector<PieceTable::Cut> cuts;
        for (int at = model.indexOf("line"); at >= 0; at = model.indexOf("line", at + 4))
            cuts.push_back(PieceTable::Cut{at, 4, at % 3 ? "L" : "row"});
        const PieceTable::Snapshot snap = table.snapshot();
        QByteArray extra;
        std::vector<PieceTable::Piece> pieces = PieceTable::withCuts(snap, cuts, &extra);
        QVERIFY(extra.size() < 1000);
        QByteArray expected;
        int at = 0;
        for (const PieceTable::Cut &cut : cuts) {
            expected += model.mid(at, int(cut.offset) - at) + cut.with;
            at = int(cut.offset + cut.length);
        }
        expected += model.mid(at);
        QVERIFY(!table.replaceAll(pieces, extra, snap.add.size() + 1));
        QVERIFY(table.replaceAll(pieces, extra, snap.add.size()));
        QCOMPARE(table.read(0, table.size()), expected);
        checkLines(table, expected);
        QVERIFY(table.undo() >= 0);
        QCOMPARE(table.read(0, table.size()), model);
        table.redo();
        QCOMPARE(table.read(0, table.size()), expected);
    }

    void emptyOriginal()
    {
        const QByteArray empty;
        PieceTable table;
        table.reset(over(&empty), 0);
        QCOMPARE(table.lineCount(), qint64(1));
        table.insert(0, "a\nb");
        QCOMPARE(table.lineStart(1), qint64(2));
        table.remove(0, 3);
        QCOMPARE(table.size(), qint64(0));
        table.undo();
        table.undo();
        QCOMPARE(table.size(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestPieceTable)
#include "tst_piecetable.moc"
