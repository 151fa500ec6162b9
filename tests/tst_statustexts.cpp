// The status bar's texts on their own: the cursor, and the notices about
// a document's file.
#include "cursorstatus.h"
#include "filenotices.h"
#include "testsupport.h"

class TestStatusTexts : public QObject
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

    void withNotices_data()
    {
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<QString>("lineEndings");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << false << "" << "打开 /t/a.txt";
        QTest::newRow("unwritable") << true << ""
                                    << "打开 /t/a.txt  （只读文件，不能写入：请用“另存为”保存修改）";
        QTest::newRow("line endings") << false << "混合换行符" << "打开 /t/a.txt  （混合换行符）";
        QTest::newRow("both") << true << "混合换行符"
                              << "打开 /t/a.txt  （只读文件，不能写入：请用“另存为”保存修改；混合换行符）";
    }

    void withNotices()
    {
        QFETCH(bool, unwritable);
        QFETCH(QString, lineEndings);
        QFETCH(QString, expected);
        QCOMPARE(FileNotices::withNotices(QStringLiteral("打开 /t/a.txt"), unwritable, lineEndings), expected);
    }

    // A missing file is told before an unwritable one.
    void tabTip()
    {
        QCOMPARE(FileNotices::tabTip(false, false), QString());
        QCOMPARE(FileNotices::tabTip(true, true), FileNotices::missingOnDisk());
        QCOMPARE(FileNotices::tabTip(false, true), FileNotices::unwritableFile());
        QCOMPARE(FileNotices::missingMessage(QStringLiteral("/t/a.txt")),
                 QStringLiteral("文件已在磁盘上被删除或改名，保存时将重新创建：/t/a.txt"));
    }
};

VARN_TEST_MAIN(TestStatusTexts)
#include "tst_statustexts.moc"
