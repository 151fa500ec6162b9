// The large-file view's cells and rows of a piece of a line, without widgets.
#include "largelayout.h"
#include "testsupport.h"

using LargeLayout::Bytes;

namespace {

// The rows as "|"-separated byte offsets of their first glyphs, for a table.
QString rowsOf(const LargeLayout::Piece &piece)
{
    QStringList rows;
    for (int row = 0; row < piece.rows(); ++row)
        rows << QString::number(piece.rowByte(row));
    return rows.join(QLatin1Char('|'));
}

} // namespace

class TestLargeLayout : public QObject
{
    Q_OBJECT

private slots:
    // Where rows wrap and which byte each starts at: tabs, wide characters,
    // multi-byte UTF-8 and bytes that are not UTF-8.
    void rows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("glyphs");
        QTest::newRow("empty") << QByteArray() << 10 << "0" << 0;
        QTest::newRow("fits") << QByteArray("abcdefghij") << 10 << "0" << 10;
        QTest::newRow("wraps") << QByteArray("abcdefghijk") << 5 << "0|5|10" << 11;
        // A tab takes the columns to the next stop of 4.
        QTest::newRow("tab") << QByteArray("a\tbcdef") << 6 << "0|4" << 7;
        // Two wide characters of three bytes each: two cells each, the
        // third does not fit a row of 5 after two.
        QTest::newRow("wide") << QByteArray("中文字") << 5 << "0|6" << 3;
        // é is two bytes, one cell.
        QTest::newRow("two-byte") << QByteArray("ééé") << 2 << "0|4" << 3;
        // A lone continuation byte and a cut sequence: one mark per byte.
        QTest::newRow("invalid") << QByteArray("a\x80\xE4\xB8z") << 10 << "0" << 5;
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << 10 << "0" << 2;
        QTest::newRow("4-byte") << QByteArray("\xF0\x9F\x98\x80x") << 10 << "0" << 2;
    }
    void rows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, columns);
        const LargeLayout::Piece piece = LargeLayout::layout(bytes, QString(), Bytes::Utf8, 4, columns);
        QFETCH(QString, rows);
        QFETCH(int, glyphs);
        QCOMPARE(rowsOf(piece), rows);
        QCOMPARE(piece.glyphs.size(), glyphs);
        // Every byte is in exactly one glyph, in order.
        int next = 0;
        for (const LargeLayout::Glyph &glyph : piece.glyphs) {
            QCOMPARE(glyph.byte, next);
            QVERIFY(glyph.column + glyph.width <= qMax(columns, glyph.width));
            next += glyph.length;
        }
        QCOMPARE(next, bytes.size());
    }

    // A click's column to the byte the cursor goes to, and back.
    void xToByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("row");
        QTest::addColumn<qreal>("column");
        QTest::addColumn<int>("byte");
        QTest::newRow("start") << QByteArray("abc") << 10 << 0 << 0.0 << 0;
        QTest::newRow("left half") << QByteArray("abc") << 10 << 0 << 1.4 << 1;
        QTest::newRow("right half") << QByteArray("abc") << 10 << 0 << 1.6 << 2;
        QTest::newRow("past end") << QByteArray("abc") << 10 << 0 << 9.0 << 3;
        // Inside a tab (columns 1-3): its first half before it, else after.
        QTest::newRow("tab before") << QByteArray("a\tb") << 10 << 0 << 2.0 << 1;
        QTest::newRow("tab after") << QByteArray("a\tb") << 10 << 0 << 3.0 << 2;
        // Wide characters: byte offsets of 3-byte characters.
        QTest::newRow("wide") << QByteArray("中文字") << 10 << 0 << 2.2 << 3;
        QTest::newRow("wide half") << QByteArray("中文字") << 10 << 0 << 3.1 << 6;
        // A wrapped row: past its end stays on it (before its last glyph).
        QTest::newRow("wrapped past end") << QByteArray("abcdefg") << 3 << 0 << 8.0 << 2;
        QTest::newRow("second row") << QByteArray("abcdefg") << 3 << 1 << 1.0 << 4;
        QTest::newRow("last row end") << QByteArray("abcdefg") << 3 << 2 << 5.0 << 7;
    }
    void xToByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, columns);
        QFETCH(int, row);
        QFETCH(qreal, column);
        QFETCH(int, byte);
        const LargeLayout::Piece piece = LargeLayout::layout(bytes, QString(), Bytes::Utf8, 4, columns);
        QCOMPARE(LargeLayout::byteAt(piece, row, column), byte);
        QCOMPARE(LargeLayout::rowOf(piece, byte), row);
        // The place found is never right of the click by more than a cell.
        QVERIFY(LargeLayout::columnOf(piece, byte) <= column + 1);
    }

    // A single-byte encoding: one glyph per byte whatever the byte.
    void singleByte()
    {
        const QByteArray bytes("\xE9t\xE9");
        const LargeLayout::Piece piece
            = LargeLayout::layout(bytes, QString::fromLatin1(bytes), Bytes::Single, 4, 80);
        QCOMPARE(piece.glyphs.size(), 3);
        QCOMPARE(piece.glyphs.at(2).byte, 2);
        QCOMPARE(LargeLayout::text(piece, 0, 3), QStringLiteral("été"));
    }

    // Tabs drawn as blanks, controls as their pictures.
    void drawnText()
    {
        const LargeLayout::Piece piece
            = LargeLayout::layout(QByteArray("a\tb\x01"), QString(), Bytes::Utf8, 4, 80);
        QCOMPARE(LargeLayout::text(piece, 0, piece.glyphs.size()), QString::fromUtf8("a   b\u2401"));
    }

    // The pieces of a long line start every pieceBytes bytes, moved past
    // continuation bytes, and the piece of an offset holds it.
    void pieceStarts_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("start");
        const int n = LargeLayout::pieceBytes;
        QTest::newRow("first") << 5 << 0;
        QTest::newRow("second exact") << n + 1 << n + 1;
        // The boundary n falls inside the character at n-2: the second
        // piece starts after it.
        QTest::newRow("inside char") << n << 0;
        QTest::newRow("after char") << n + 5 << n + 1;
    }
    void pieceStarts()
    {
        QFETCH(int, offset);
        // A line of ASCII with one 3-byte character over the boundary (its
        // bytes at n-2, n-1, n).
        const int n = LargeLayout::pieceBytes;
        QByteArray line(3 * n, 'x');
        line.replace(n - 2, 3, "中");
        auto peek = [&line](qint64 at, int count) { return line.mid(int(at), count); };
        QFETCH(int, start);
        QCOMPARE(LargeLayout::pieceStartFor(0, offset, Bytes::Utf8, peek), qint64(start));
        QCOMPARE(LargeLayout::pieceStartFor(0, offset, Bytes::Single, peek), qint64(offset / n * n));
    }
};

VARN_TEST_MAIN(TestLargeLayout)
#include "tst_largelayout.moc"
