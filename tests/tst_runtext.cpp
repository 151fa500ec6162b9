// The text side of a run: the Markdown preview, the output pane's HTML and
// the location links it holds.
#include "markdownpreview.h"
#include "outputpane.h"
#include "testsupport.h"

#include <QTextBrowser>
#include <QTextBlock>
#include <QUrl>

namespace {

// What a user reads in the pane after the pieces are inserted.
QString shown(const QStringList &pieces)
{
    QTextBrowser pane;
    QTextCursor end(pane.document());
    for (const QString &html : pieces) {
        end.movePosition(QTextCursor::End);
        end.insertHtml(html);
    }
    return pane.toPlainText();
}

// The links of an HTML piece: text => target, as the pane holds them.
QStringList links(const QString &html)
{
    QTextBrowser pane;
    pane.insertHtml(html);
    QStringList result;
    for (QTextBlock b = pane.document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor())
                result << it.fragment().text() + QStringLiteral(" => ")
                              + OutputPane::targetText(QUrl(f.anchorHref()));
        }
    }
    return result;
}

} // namespace

class TestRunText : public QObject
{
    Q_OBJECT

private slots:
    void markdown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("converted");
        QTest::newRow("worked example") << "# Title\nSome text  \n![pic](/a.png)"
                                        << "<h1> Title</h1>Some text<br></h1>![pic<img src=/home/u/doc/a.png>";
        QTest::newRow("two hashes") << "## x" << "<h1><h1> x";
        QTest::newRow("every paren") << "f(x)" << "f(x>";
        QTest::newRow("three blanks") << "a   b" << "a<br> b";
        QTest::newRow("four blanks") << "a    b" << "a<br><br>b";
        QTest::newRow("empty") << "" << "";
    }

    void markdown()
    {
        QFETCH(QString, text);
        QTEST(MarkdownPreview::convert(text, QStringLiteral("/home/u/doc")), "converted");
    }

    // Process text appears as written: markup-like text, blanks, tabs.
    void paneShowsTextAsWritten_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("text");
        QTest::newRow("angle brackets and blanks")
            << QStringList{OutputPane::errorHtml("x.cpp:1:10: fatal error: <vector>  missing\n")}
            << "x.cpp:1:10: fatal error: <vector>  missing\n";
        QTest::newRow("caret line") << QStringList{OutputPane::compilerErrorHtml("    |   ^~~\n")}
                                    << "    |   ^~~\n";
        QTest::newRow("entities stay text") << QStringList{OutputPane::outputHtml("&amp; <b>x</b>\ta")}
                                            << "&amp; <b>x</b>\ta\n";
        QTest::newRow("each output piece ends its line")
            << QStringList{OutputPane::outputHtml("one"), OutputPane::outputHtml("two\n")} << "one\ntwo\n\n";
        QTest::newRow("command line") << QStringList{OutputPane::lineHtml("g++ a b.cpp -o a b")}
                                      << "g++ a b.cpp -o a b\n";
        QTest::newRow("start failure") << QStringList{OutputPane::failedToStartHtml("nope", "No such file")}
                                       << "无法启动 nope: No such file\n";
    }

    void paneShowsTextAsWritten()
    {
        QFETCH(QStringList, pieces);
        QTEST(shown(pieces), "text");
    }

    void errorLinks_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("links");
        const QString gcc = QStringLiteral(
            "a b.cpp: In function 'int main()':\n"
            "a b.cpp:3:5: error: 'x' was not declared\n"
            "a b.cpp:4:1: warning: unused\n"
            "a b.cpp:5:2: note: here\n"
            "In file included from y.cpp:1:\n"
            "h:1.h:7:3: fatal error: z.h: No such file\n");
        QTest::newRow("gcc: only error locations")
            << OutputPane::compilerErrorHtml(gcc)
            << QStringList{"a b.cpp:3:5: error: => a b.cpp:3:5: error:",
                           "h:1.h:7:3: fatal error: => h:1.h:7:3: fatal error:"};
        QTest::newRow("javac location and other errors")
            << OutputPane::errorHtml("A.java:3: error: ';' expected\nerror: 1 error\nError: x\n")
            << QStringList{"A.java:3: error: => A.java:3: error:", "error: => "};
        QTest::newRow("two plain errors") << OutputPane::errorHtml("error: a error: b")
                                          << QStringList{"error: => ", "error: => "};
        QTest::newRow("no location") << OutputPane::compilerErrorHtml("cc1plus: error: bad option\n")
                                     << QStringList{};
        QTest::newRow("odd characters in the name")
            << OutputPane::compilerErrorHtml("#1 50%&<.c:2:3: error: x")
            << QStringList{"#1 50%&<.c:2:3: error: => #1 50%&<.c:2:3: error:"};
    }

    void errorLinks()
    {
        QFETCH(QString, html);
        QTEST(links(html), "links");
    }

    void parseLocation_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("gcc") << "main.cpp:27:24: error:" << true << "main.cpp" << 27 << 24;
        QTest::newRow("javac") << "A.java:3: error:" << true << "A.java" << 3 << 1;
        QTest::newRow("bare") << "x.c:2:9" << true << "x.c" << 2 << 9;
        QTest::newRow("colon in the name") << "a:1:b.cpp:3:5: error:" << true << "a:1:b.cpp" << 3 << 5;
        QTest::newRow("blank in the name") << "a b.cpp:3:5: error:" << true << "a b.cpp" << 3 << 5;
        QTest::newRow("two parts") << "x.c:2x" << false << "" << 0 << 0;
        QTest::newRow("no number") << "x.c:a:b" << false << "" << 0 << 0;
        QTest::newRow("empty") << "" << false << "" << 0 << 0;
    }

    void parseLocation()
    {
        QFETCH(QString, target);
        const OutputPane::Location location = OutputPane::parseLocation(target);
        QTEST(location.valid, "valid");
        if (!location.valid)
            return;
        QTEST(location.file, "file");
        QTEST(location.line, "line");
        QTEST(location.column, "column");
    }
};

VARN_TEST_MAIN(TestRunText)
#include "tst_runtext.moc"
