// Which lines of a compiler's or an interpreter's error output are location
// links, in English and in the languages the tools speak, and what they
// point at.
#include "outputlinks.h"
#include "testsupport.h"

class TestOutputLinks : public QObject
{
    Q_OBJECT

private slots:
    // The linked text of a line (empty for none) and the place it names.
    void findLink_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("linked");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("column");
        // gcc, as its message catalogues have it.
        QTest::newRow("gcc en error") << "e.c:3:5: error: 'y' undeclared" << "e.c:3:5: error:" << "e.c" << 3 << 5;
        QTest::newRow("gcc en fatal") << "i.h:1:10: fatal error: n.h: No such file" << "i.h:1:10: fatal error:"
                                      << "i.h" << 1 << 10;
        QTest::newRow("gcc zh_CN error") << "e.c:3:5: 错误：‘y’未声明(在此函数内第一次使用)"
                                         << "e.c:3:5: 错误：" << "e.c" << 3 << 5;
        QTest::newRow("gcc zh_CN fatal") << "inc.h:1:10: 致命错误：nope.h：没有那个文件或目录"
                                         << "inc.h:1:10: 致命错误：" << "inc.h" << 1 << 10;
        QTest::newRow("gcc zh_CN warning") << "e.c:2:27: 警告：在有返回值的函数中，控制流程到达函数尾"
                                           << "e.c:2:27: 警告：" << "e.c" << 2 << 27;
        QTest::newRow("gcc zh_CN note") << "e.c:1:1: 附注：在此声明" << "e.c:1:1: 附注：" << "e.c" << 1 << 1;
        QTest::newRow("gcc zh_TW") << "inc.h:1:10: 嚴重錯誤：nope.h：沒有此一檔案或目錄"
                                   << "inc.h:1:10: 嚴重錯誤：" << "inc.h" << 1 << 10;
        QTest::newRow("gcc ja") << "e.c:3:5: エラー: 'y' が宣言されていません" << "e.c:3:5: エラー:" << "e.c" << 3
                                << 5;
        QTest::newRow("gcc de") << "e.c:2:27: Warnung: Kontrollfluss erreicht Ende" << "e.c:2:27: Warnung:" << "e.c"
                                << 2 << 27;
        QTest::newRow("gcc fr") << "e.c:3:5: erreur: « y » non déclaré" << "e.c:3:5: erreur:" << "e.c" << 3 << 5;
        QTest::newRow("gcc es") << "e.c:2:27: aviso: se alcanza el final" << "e.c:2:27: aviso:" << "e.c" << 2 << 27;
        QTest::newRow("gcc ru") << "e.c:3:5: ошибка: «y» не описан" << "e.c:3:5: ошибка:" << "e.c" << 3 << 5;
        // javac names no column.
        QTest::newRow("javac en") << "JErr.java:3: error: cannot find symbol" << "JErr.java:3: error:"
                                  << "JErr.java" << 3 << 1;
        QTest::newRow("javac zh_CN error") << "JErr.java:3: 错误: 找不到符号" << "JErr.java:3: 错误:"
                                           << "JErr.java" << 3 << 1;
        QTest::newRow("javac zh_CN warning") << "W.java:5: 警告: [removal] Integer 中的 Integer(int) 已过时"
                                             << "W.java:5: 警告:" << "W.java" << 5 << 1;
        QTest::newRow("javac ja") << "JErr.java:3: エラー: シンボルを見つけられません" << "JErr.java:3: エラー:"
                                  << "JErr.java" << 3 << 1;
        // The include chain.
        QTest::newRow("included en") << "In file included from e.c:1:" << "e.c:1" << "e.c" << 1 << 1;
        QTest::newRow("included en further") << "                 from a b.h:2," << "a b.h:2" << "a b.h" << 2 << 1;
        QTest::newRow("included zh_TW") << "在從下述位置 include 的檔案： inc3.h:1," << "inc3.h:1" << "inc3.h" << 1
                                        << 1;
        QTest::newRow("included zh_TW further") << "                 來自 e2.c:1:" << "e2.c:1" << "e2.c" << 1 << 1;
        QTest::newRow("included ja") << "次のファイルから読み込み:  e.c:1:" << "e.c:1" << "e.c" << 1 << 1;
        QTest::newRow("included ja further") << "         次から読み込み:  e2.c:1:" << "e2.c:1" << "e2.c" << 1
                                             << 1;
        QTest::newRow("included de") << "In Datei, eingebunden von inc3.h:1," << "inc3.h:1" << "inc3.h" << 1 << 1;
        QTest::newRow("included de further") << "                 von e2.c:1:" << "e2.c:1" << "e2.c" << 1 << 1;
        QTest::newRow("included fr") << "Dans le fichier inclus depuis e.c:1:" << "e.c:1" << "e.c" << 1 << 1;
        QTest::newRow("included, a colon in the name") << "In file included from a:1:b.h:3:" << "a:1:b.h:3"
                                                       << "a:1:b.h" << 3 << 1;
        // Python says it in English whatever the language.
        QTest::newRow("python frame") << "  File \"/t/文件.py\", line 7, in <module>" << "File \"/t/文件.py\", line 7"
                                      << "/t/文件.py" << 7 << 1;
        // No place, or not a diagnostic.
        QTest::newRow("no place zh") << "cc1: 错误：无法识别的命令行选项" << "" << "" << 0 << 0;
        QTest::newRow("javac summary zh") << "1 个错误" << "" << "" << 0 << 0;
        QTest::newRow("a word that is not a kind") << "x.java:3: 符号: 变量 y" << "" << "" << 0 << 0;
        QTest::newRow("a kind without its colon") << "x.java:3: errors" << "" << "" << 0 << 0;
        QTest::newRow("a kind not after the place") << "x.java:3: see 错误: y" << "" << "" << 0 << 0;
        QTest::newRow("from in the middle of a line") << "taken from a.c:1," << "" << "" << 0 << 0;
    }

    void findLink()
    {
        QFETCH(QString, line);
        QFETCH(QString, linked);
        const OutputLinks::Link link = OutputLinks::findLink(line);
        if (linked.isEmpty()) {
            QCOMPARE(link.start, -1);
            return;
        }
        QVERIFY(link.start >= 0);
        QCOMPARE(line.mid(link.start, link.length), linked);
        const OutputLinks::Location location = OutputLinks::parseLocation(link.target);
        QVERIFY(location.valid);
        QTEST(location.file, "file");
        QTEST(location.line, "number");
        QTEST(location.column, "column");
    }
};

VARN_TEST_MAIN(TestOutputLinks)
#include "tst_outputlinks.moc"
