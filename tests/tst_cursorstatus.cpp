// The status bar's cursor text, on its own.
#include "cursorstatus.h"
#include "testsupport.h"

class TestCursorStatus : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("characters");
        QTest::addColumn<QString>("expected");
        QTest::newRow("start of an empty document") << 1 << 0 << 0 << "行,列: 1,0  字符数: 0";
        QTest::newRow("two lines") << 2 << 1 << 4 << "行,列: 2,1  字符数: 4";
        QTest::newRow("no fill") << 12345 << 67 << 1000000 << "行,列: 12345,67  字符数: 1000000";
    }

    void text()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, characters);
        QFETCH(QString, expected);
        QCOMPARE(CursorStatus::text(line, column, characters), expected);
    }

    // Before the first cursor move: a full-width colon and no count.
    void atStart()
    {
        QCOMPARE(CursorStatus::atStart(CursorStatus::Start::NewDocument), QStringLiteral("行,列：1,0"));
        QCOMPARE(CursorStatus::atStart(CursorStatus::Start::Preview), QStringLiteral("行,列：1,0 "));
    }
};

VARN_TEST_MAIN(TestCursorStatus)
#include "tst_cursorstatus.moc"
