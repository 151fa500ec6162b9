#include "largesearch.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

// The search over bytes read in pieces, against a plain search of the
// same bytes in memory.
class TestLargeSearch : public QObject
{
    Q_OBJECT

    static LargeSearch::Task taskOver(const QByteArray *text, const QString &term, bool caseSensitive)
    {
        LargeSearch::Task task;
        task.read = [text](qint64 offset, char *buffer, qint64 length) {
            const qint64 n = qMax<qint64>(0, qMin<qint64>(length, text->size() - offset));
            memcpy(buffer, text->constData() + offset, size_t(n));
            return n;
        };
        task.size = text->size();
        TextSearch::Options o;
        o.caseSensitive = caseSensitive;
        task.query = TextSearch::Query(term, o);
        return task;
    }

    static QVector<qint64> naive(const QByteArray &text, const QByteArray &term, bool caseSensitive)
    {
        const QByteArray t = caseSensitive ? text : text.toLower();
        const QByteArray p = caseSensitive ? term : term.toLower();
        QVector<qint64> out;
        for (int at = t.indexOf(p); at >= 0; at = t.indexOf(p, at + 1))
            out.append(at);
        return out;
    }

private slots:
    void everyMatch_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("caseSensitive");
        QTest::newRow("one letter") << "a" << false;
        QTest::newRow("one letter, case") << "A" << true;
        QTest::newRow("two") << "aB" << false;
        QTest::newRow("ends not letters") << "_a b_" << false;
        QTest::newRow("long") << "ab ba ab_ba AB" << false;
        QTest::newRow("long, case") << "ab Ba" << true;
        QTest::newRow("line break") << "b\na" << false;
        QTest::newRow("brackets, folding must not touch them") << "[a" << false;
    }

    // Over pieces of 64 KiB and more: every match, in order, none twice,
    // forward and backward.
    void everyMatch()
    {
        QFETCH(QString, term);
        QFETCH(bool, caseSensitive);
        QRandomGenerator random(7);
        QByteArray text;
        for (int i = 0; i < 300000; ++i)
            text += "aAbB_ \n[{"[random.bounded(i % 7 ? 7 : 9)];
        // Planted too across the edges of the 64 KiB pieces, once in the
        // other case.
        const QByteArray bytes = term.toLatin1();
        for (int at : {65536 - 3, 131072 - 1, 196608 - int(bytes.size()) + 1, 250000, int(text.size() - bytes.size())})
            text.replace(at, bytes.size(), at == 250000 ? bytes.toUpper() : bytes);
        const QVector<qint64> expected = naive(text, bytes, caseSensitive);
        QVERIFY(expected.size() > 3);
        const LargeSearch::Task task = taskOver(&text, term, caseSensitive);
        QVERIFY(LargeSearch::searchesBytes(task.query));
        QVector<qint64> forward;
        for (LargeSearch::Match m = LargeSearch::find(task, 0, false); m.offset >= 0;
             m = LargeSearch::find(task, m.offset + 1, false)) {
            QCOMPARE(m.length, qint64(term.size()));
            forward.append(m.offset);
        }
        QCOMPARE(forward, expected);
        QVector<qint64> backward;
        for (LargeSearch::Match m = LargeSearch::find(task, text.size(), true); m.offset >= 0 && backward.size() < 50;
             m = LargeSearch::find(task, m.offset, true))
            backward.prepend(m.offset);
        QCOMPARE(backward, expected.mid(expected.size() - backward.size()));
        if (caseSensitive) {
            const std::vector<LargeSearch::Match> all = LargeSearch::replacements(task, QStringLiteral("x"));
            // Replacements do not overlap.
            qint64 next = 0;
            int count = 0;
            for (qint64 at : expected) {
                if (at >= next) {
                    QCOMPARE(all[size_t(count++)].offset, at);
                    next = at + term.size();
                }
            }
            QCOMPARE(int(all.size()), count);
        }
    }

    // A line longer than the window is searched window by window; a match
    // inside one window of it is found.
    void longLineWindows()
    {
        QByteArray text(int(LargeSearch::window * 3), 'z');
        text.replace(int(LargeSearch::window * 2 + 100), 6, "needle");
        LargeSearch::Task task = taskOver(&text, QStringLiteral("ne+dle"), false);
        TextSearch::Options o;
        o.regularExpression = true;
        task.query = TextSearch::Query(QStringLiteral("ne+dle"), o);
        const LargeSearch::Match m = LargeSearch::find(task, 0, false);
        QCOMPARE(m.offset, LargeSearch::window * 2 + 100);
        QCOMPARE(m.length, qint64(6));
    }

    void cancelled()
    {
        QByteArray text(1 << 20, 'a');
        std::atomic<bool> stop{true};
        LargeSearch::Task task = taskOver(&text, QStringLiteral("b"), false);
        text[900000] = 'b';
        task.cancelled = &stop;
        QCOMPARE(LargeSearch::find(task, 0, false).offset, qint64(-1));
        stop = false;
        QCOMPARE(LargeSearch::find(task, 0, false).offset, qint64(900000));
    }
};

QTEST_GUILESS_MAIN(TestLargeSearch)
#include "tst_largesearch.moc"
