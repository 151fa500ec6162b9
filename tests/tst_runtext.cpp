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
        auto row = [](const char *name, const char *text, const char *converted) {
            QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(converted);
        };
        row("heading, hard break, image", "# Title\nSome text  \n![pic](a.png)",
            "<h1>Title</h1>\n<p>Some text<br>\n<img src=\"a.png\" alt=\"pic\"></p>\n");
        row("two hashes", "## x", "<h2>x</h2>\n");
        row("parentheses stay", "f(x) and [l](http://e.org/a_(b))",
            "<p>f(x) and <a href=\"http://e.org/a_(b)\">l</a></p>\n");
        row("image paths as written", "![a](img/a.png) ![b](../b.png) ![c](/c.png)",
            "<p><img src=\"img/a.png\" alt=\"a\"> <img src=\"../b.png\" alt=\"b\"> "
            "<img src=\"/c.png\" alt=\"c\"></p>\n");
        row("blanks inside a line", "a   b", "<p>a   b</p>\n");
        row("code is escaped", "`a<b> & c`", "<p><code>a&lt;b&gt; &amp; c</code></p>\n");
        row("table", "| a | b |\n|---|:-:|\n| 1 | 2 |",
            "<table>\n<thead>\n<tr>\n<th>a</th>\n<th align=\"center\">b</th>\n</tr>\n</thead>\n"
            "<tbody>\n<tr>\n<td>1</td>\n<td align=\"center\">2</td>\n</tr>\n</tbody>\n</table>\n");
        row("strikethrough", "~~gone~~ kept", "<p><del>gone</del> kept</p>\n");
        row("list", "- one\n- two", "<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n");
        row("not ASCII", "# 标题\n中文 café", "<h1>标题</h1>\n<p>中文 café</p>\n");
        row("empty", "", "");
    }

    void markdown()
    {
        QFETCH(QString, text);
        QTEST(MarkdownPreview::convert(text), "converted");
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
