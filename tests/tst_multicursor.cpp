// Where several cursors go under edits made at all of them, and the
// columns of a column selection: pure functions, as tables.
#include "columnselection.h"
#include "multicursor.h"
#include "testsupport.h"

using MultiCursor::Caret;
using MultiCursor::Change;

namespace {

// "3 5:9 12:10": cursors at 3, from 5 to 9 and from 12 back to 10
// (anchor:position).
QVector<Caret> carets(const QString &text)
{
    QVector<Caret> result;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char(':'));
        result.append(ends.size() == 1 ? MultiCursor::caret(ends[0].toInt())
                                       : MultiCursor::caret(ends[0].toInt(), ends[1].toInt()));
    }
    return result;
}

QString caretsText(const QVector<Caret> &list)
{
    QStringList parts;
    for (const Caret &c : list)
        parts.append(c.hasSelection() ? QStringLiteral("%1:%2").arg(c.anchor).arg(c.position)
                                      : QString::number(c.position));
    return parts.join(QLatin1Char(' '));
}

// "2-4=ab 7-7=x 9-12=": replacements start-end=text.
QVector<Change> changes(const QString &text)
{
    QVector<Change> result;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int dash = part.indexOf(QLatin1Char('-'));
        const int equals = part.indexOf(QLatin1Char('='));
        result.append(Change{part.left(dash).toInt(), part.mid(dash + 1, equals - dash - 1).toInt(),
                             part.mid(equals + 1)});
    }
    return result;
}

QString changesText(const QVector<Change> &list)
{
    QStringList parts;
    for (const Change &c : list)
        parts.append(QStringLiteral("%1-%2=%3").arg(c.start).arg(c.end).arg(c.text));
    return parts.join(QLatin1Char(' '));
}

// Makes the changes on a text, the last first, as the editor does.
QString applied(QString text, const QVector<Change> &list)
{
    for (int i = list.size() - 1; i >= 0; --i)
        text.replace(list[i].start, list[i].end - list[i].start, list[i].text);
    return text;
}

} // namespace

class TestMultiCursor : public QObject
{
    Q_OBJECT

private slots:
    void normalizedCarets_data();
    void normalizedCarets();
    void normalizedChanges_data();
    void normalizedChanges();
    void mapped_data();
    void mapped();
    void typingAtEveryCursor_data();
    void typingAtEveryCursor();
    void pastedTexts_data();
    void pastedTexts();
    void columns_data();
    void columns();
    void spans_data();
    void spans();
};

void TestMultiCursor::normalizedCarets_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("primary");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedPrimary");
    QTest::newRow("sorted") << "9 2 5" << 0 << "2 5 9" << 2;
    QTest::newRow("same place is one") << "4 4 7" << 1 << "4 7" << 0;
    QTest::newRow("overlapping selections") << "2:6 4:9" << 1 << "2:9" << 0;
    QTest::newRow("backward selection keeps its way") << "6:2 4:9" << 0 << "9:2" << 0;
    QTest::newRow("touching selections stay apart") << "2:4 4:6" << 1 << "2:4 4:6" << 1;
    QTest::newRow("cursor at a selection's end is taken in") << "2:4 4" << 1 << "2:4" << 0;
    QTest::newRow("cursor at a selection's start is taken in") << "4 4:8" << 0 << "4:8" << 0;
    QTest::newRow("cursor inside a selection") << "1:10 5 12" << 2 << "1:10 12" << 1;
    QTest::newRow("one") << "3" << 0 << "3" << 0;
    QTest::newRow("none") << "" << 0 << "" << 0;
}

void TestMultiCursor::normalizedCarets()
{
    QFETCH(QString, given);
    QFETCH(int, primary);
    QFETCH(QString, expected);
    QFETCH(int, expectedPrimary);
    int index = primary;
    QCOMPARE(caretsText(MultiCursor::normalized(carets(given), &index)), expected);
    if (!expected.isEmpty())
        QCOMPARE(index, expectedPrimary);
}

void TestMultiCursor::normalizedChanges_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sorted") << "7-8= 1-2=" << "1-2= 7-8=";
    QTest::newRow("touching stay apart") << "1-3= 3-5=" << "1-3= 3-5=";
    QTest::newRow("overlapping made one") << "1-4=a 3-6=b" << "1-6=ab";
    QTest::newRow("insertions at one place stay apart") << "2-2=a 2-2=b" << "2-2=a 2-2=b";
}

void TestMultiCursor::normalizedChanges()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QCOMPARE(changesText(MultiCursor::normalized(changes(given))), expected);
}

void TestMultiCursor::mapped_data()
{
    QTest::addColumn<QString>("edits");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expected");
    QTest::newRow("before an edit") << "5-7=abc" << 3 << 3;
    QTest::newRow("after a longer text") << "5-7=abcd" << 9 << 11;
    QTest::newRow("after a deletion") << "2-6=" << 10 << 6;
    QTest::newRow("inside a replaced range") << "2-6=xy" << 4 << 4;
    QTest::newRow("at a replaced range's end") << "2-6=xy" << 6 << 4;
    QTest::newRow("pushed by an insertion at it") << "3-3=ab" << 3 << 5;
    QTest::newRow("after two edits") << "1-1=a 4-6=" << 8 << 7;
    QTest::newRow("between two edits") << "1-1=ab 6-6=x" << 4 << 6;
}

void TestMultiCursor::mapped()
{
    QFETCH(QString, edits);
    QFETCH(int, position);
    QFETCH(int, expected);
    QCOMPARE(MultiCursor::mapped(position, changes(edits)), expected);
}

// Typing at every cursor: the text that results, and the cursors, each
// after what it typed; every cursor stands where the text it was typed in
// says.
void TestMultiCursor::typingAtEveryCursor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cursors");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedCursors");
    QTest::newRow("three cursors") << "ab\ncd\nef" << "0 3 6" << "X" << "Xab\nXcd\nXef" << "1 5 9";
    QTest::newRow("three selections replaced") << "foo foo foo" << "0:3 4:7 8:11" << "bar"
                                               << "bar bar bar" << "3 7 11";
    QTest::newRow("selections replaced by a shorter text") << "foo foo foo" << "0:3 4:7 8:11" << "x"
                                                           << "x x x" << "1 3 5";
    QTest::newRow("deleted") << "foo foo foo" << "0:3 8:11" << "" << " foo " << "0 5";
    QTest::newRow("backward selections") << "abcabc" << "3:0 6:3" << "z" << "zz" << "1 2";
    QTest::newRow("line break at each") << "ab" << "1 2" << "\n" << "a\nb\n" << "2 4";
    QTest::newRow("overlapping made one first") << "abcdef" << "1:4 3:5" << "-" << "a-f" << "2";
}

void TestMultiCursor::typingAtEveryCursor()
{
    QFETCH(QString, text);
    QFETCH(QString, cursors);
    QFETCH(QString, typed);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedCursors);
    const QVector<Change> edits = MultiCursor::replaceSelections(MultiCursor::normalized(carets(cursors)), typed);
    QCOMPARE(applied(text, edits), expectedText);
    const QVector<Caret> after = MultiCursor::caretsAfter(edits);
    QCOMPARE(caretsText(after), expectedCursors);
    // The start of each cursor's selection is mapped to where caretsAfter
    // puts the cursor: after what it typed.
    const QVector<Caret> before = MultiCursor::normalized(carets(cursors));
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(MultiCursor::mapped(before[i].start(), edits), after[i].position);
}

void TestMultiCursor::pastedTexts_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a line at each") << "a\nb\nc" << 3 << QStringList{"a", "b", "c"};
    QTest::newRow("final line break") << "a\nb\n" << 2 << QStringList{"a", "b"};
    QTest::newRow("other count: all at each") << "a\nb" << 3 << QStringList{"a\nb", "a\nb", "a\nb"};
    QTest::newRow("one line at each") << "x" << 2 << QStringList{"x", "x"};
    QTest::newRow("one cursor") << "a\nb" << 1 << QStringList{"a\nb"};
}

void TestMultiCursor::pastedTexts()
{
    QFETCH(QString, clipboard);
    QFETCH(int, count);
    QFETCH(QStringList, expected);
    QCOMPARE(MultiCursor::pastedTexts(clipboard, count), expected);
}

// Screen columns with tabs of width 4, both ways.
void TestMultiCursor::columns_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("backToIndex");
    QTest::newRow("plain") << "abcdef" << 3 << 3 << 3;
    QTest::newRow("after a tab") << "\tab" << 1 << 4 << 1;
    QTest::newRow("tab after text") << "ab\tc" << 3 << 4 << 3;
    QTest::newRow("two tabs") << "\t\tx" << 2 << 8 << 2;
    QTest::newRow("tab at a stop") << "abcd\tx" << 5 << 8 << 5;
    QTest::newRow("end of line") << "ab" << 2 << 2 << 2;
    QTest::newRow("surrogate pair is one column") << QString::fromUtf8("\xF0\x9F\x98\x80x") << 2 << 1 << 2;
}

void TestMultiCursor::columns()
{
    QFETCH(QString, line);
    QFETCH(int, index);
    QFETCH(int, column);
    QFETCH(int, backToIndex);
    QCOMPARE(ColumnSelection::columnAt(line, index, 4), column);
    QCOMPARE(ColumnSelection::indexAt(line, column, 4), backToIndex);
}

void TestMultiCursor::spans_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("padding");
    QTest::newRow("inside the line") << "abcdefgh" << 2 << 5 << 2 << 5 << 0;
    QTest::newRow("line ends inside") << "abc" << 2 << 6 << 2 << 3 << 0;
    QTest::newRow("short line padded") << "ab" << 5 << 7 << 2 << 2 << 3;
    QTest::newRow("line ends at the left edge") << "abc" << 3 << 3 << 3 << 3 << 0;
    QTest::newRow("empty line") << "" << 4 << 4 << 0 << 0 << 4;
    QTest::newRow("tab counted by its width") << "\tab" << 4 << 5 << 1 << 2 << 0;
    QTest::newRow("column inside a tab passes it") << "\tab" << 2 << 5 << 1 << 2 << 0;
    QTest::newRow("short line of a tab") << "\t" << 6 << 6 << 1 << 1 << 2;
}

void TestMultiCursor::spans()
{
    QFETCH(QString, line);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, padding);
    const ColumnSelection::Span span = ColumnSelection::span(line, left, right, 4);
    QCOMPARE(span.start, start);
    QCOMPARE(span.end, end);
    QCOMPARE(span.padding, padding);
}

VARN_TEST_MAIN(TestMultiCursor)
#include "tst_multicursor.moc"
