// The text side of a run: the Markdown preview, the output pane's HTML and
// the location links it holds.
#include "inputline.h"
#include <QClipboard>
#include <QGuiApplication>
#include "markdownpreview.h"
#include "outputformat.h"
#include "outputwriter.h"
#include "testsupport.h"

#include <QKeyEvent>
#include <QTextBrowser>
#include <QTextBlock>
#include <QUrl>

using Pieces = QVector<QPair<OutputFormat::Channel, QString>>;
Q_DECLARE_METATYPE(Pieces)

namespace {

using OutputFormat::Channel;

// The runs of pieces that arrive one after the other, each channel with a
// formatter of its own, as a run formats them.
QVector<OutputFormat::Run> runsOf(const Pieces &pieces)
{
    QMap<Channel, OutputFormat::Formatter> formatters;
    QVector<OutputFormat::Run> runs;
    for (const auto &piece : pieces) {
        if (!formatters.contains(piece.first))
            formatters.insert(piece.first, OutputFormat::Formatter(piece.first));
        runs += formatters[piece.first].format(piece.second);
    }
    return runs;
}

QString textOf(const QVector<OutputFormat::Run> &runs)
{
    QString text;
    for (const OutputFormat::Run &run : runs)
        text += run.text;
    return text;
}

// The links: text => target, neighbouring runs of one link as one.
QStringList linksOf(const QVector<OutputFormat::Run> &runs)
{
    QStringList result;
    QString previous;
    for (const OutputFormat::Run &run : runs) {
        if (run.href.isEmpty()) {
            previous.clear();
            continue;
        }
        const QString target = OutputLinks::targetText(QUrl(run.href));
        if (run.href == previous)
            result.last().replace(result.last().indexOf(QLatin1String(" => ")), 0, run.text);
        else
            result << run.text + QStringLiteral(" => ") + target;
        previous = run.href;
    }
    return result;
}

Pieces error(const QString &text)
{
    return {{Channel::Error, text}};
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

    // Process text appears as written: markup-like text, blanks, tabs;
    // escape sequences and control characters never show raw.
    void paneShowsTextAsWritten_data()
    {
        QTest::addColumn<Pieces>("pieces");
        QTest::addColumn<QString>("text");
        QTest::newRow("angle brackets and blanks")
            << error("x.cpp:1:10: fatal error: <vector>  missing\n") << "x.cpp:1:10: fatal error: <vector>  missing\n";
        QTest::newRow("caret line") << error("    |   ^~~\n") << "    |   ^~~\n";
        QTest::newRow("entities stay text") << Pieces{{Channel::Output, "&amp; <b>x</b>\ta"}} << "&amp; <b>x</b>\ta";
        QTest::newRow("pieces of a line stay one line")
            << Pieces{{Channel::Output, "one"}, {Channel::Output, "two\n"}, {Channel::Output, "three\n"}}
            << "onetwo\nthree\n";
        QTest::newRow("gcc colours")
            << error("\x1b[01m\x1b[Kt.c:2:17:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: \x1b[m\x1b[Kbad\n")
            << "t.c:2:17: error: bad\n";
        QTest::newRow("escape split between pieces")
            << Pieces{{Channel::Output, "a\x1b"}, {Channel::Output, "[3"}, {Channel::Output, "1mb\x1b[0m\n"}} << "ab\n";
        QTest::newRow("other escapes") << Pieces{{Channel::Output, "\x1b]0;title\x07x\x1b[2Ky\x1b" "7z"}} << "xyz";
        QTest::newRow("CRLF, also split") << Pieces{{Channel::Output, "a\r\nb\r"}, {Channel::Output, "\nc"}}
                                          << "a\nb\nc";
        QTest::newRow("lone CR starts a line") << Pieces{{Channel::Output, "10%\r20%\n"}} << "10%\n20%\n";
        QTest::newRow("control characters") << Pieces{{Channel::Output, "a\x07" "b\bc\x01"}} << "abc";
        QTest::newRow("non-ASCII") << Pieces{{Channel::Output, QString::fromUtf8("é 你好\n")}}
                                   << QString::fromUtf8("é 你好\n");
    }

    void paneShowsTextAsWritten()
    {
        QFETCH(Pieces, pieces);
        QTEST(textOf(runsOf(pieces)), "text");
    }

    void sgrStyles()
    {
        const QVector<OutputFormat::Run> runs = runsOf(
            {{Channel::Output, "\x1b[1;31mred\x1b[0m plain \x1b[38;5;196mx\x1b[38;2;1;2;3;4my\x1b[39;42mz\x1b[m"}});
        QCOMPARE(runs.size(), 5);
        QCOMPARE(runs[0].text, QStringLiteral("red"));
        QCOMPARE(runs[0].foreground, 0xcd0000);
        QVERIFY(runs[0].bold);
        QCOMPARE(runs[1].text, QStringLiteral(" plain "));
        QCOMPARE(runs[1].foreground, -1);
        QVERIFY(!runs[1].bold);
        QCOMPARE(runs[2].foreground, 0xff0000);
        QCOMPARE(runs[3].foreground, 0x010203);
        QCOMPARE(runs[3].underline, true);
        QCOMPARE(runs[4].foreground, -1);
        QCOMPARE(runs[4].background, 0x00cd00);
        for (const OutputFormat::Run &run : runs)
            QCOMPARE(run.channel, Channel::Output);
    }

    // Which keys pressed in the program's input line still reach the
    // window: the function keys and the commands that change no text.
    void inputLineKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("window");
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << true;
        QTest::newRow("F12") << int(Qt::Key_F12) << int(Qt::NoModifier) << true;
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << true;
        QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << true;
        QTest::newRow("a") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+/") << int(Qt::Key_Slash) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+Shift+D") << int(Qt::Key_D) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+D") << int(Qt::Key_D) << int(Qt::ControlModifier) << false;
    }

    void inputLineKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QKeyEvent event(QEvent::ShortcutOverride, key, Qt::KeyboardModifiers(modifiers));
        QTEST(InputLineKeys::isWindowKey(&event), "window");
    }

    void errorLinks_data()
    {
        QTest::addColumn<Pieces>("pieces");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("gcc: every location")
            << error("In file included from y.cpp:1:\n"
                     "                 from z.h:2,\n"
                     "a b.cpp: In function 'int main()':\n"
                     "a b.cpp:3:5: error: 'x' was not declared\n"
                     "a b.cpp:4:1: warning: unused\n"
                     "a b.cpp:5:2: note: here\n"
                     "a b.cpp:9:2:   required from here\n"
                     "h:1.h:7:3: fatal error: z.h: No such file\n")
            << QStringList{"y.cpp:1 => y.cpp:1",
                           "z.h:2 => z.h:2",
                           "a b.cpp:3:5: error: => a b.cpp:3:5: error:",
                           "a b.cpp:4:1: warning: => a b.cpp:4:1: warning:",
                           "a b.cpp:5:2: note: => a b.cpp:5:2: note:",
                           "a b.cpp:9:2: => a b.cpp:9:2:",
                           "h:1.h:7:3: fatal error: => h:1.h:7:3: fatal error:"};
        QTest::newRow("gcc in colour")
            << error("\x1b[01m\x1b[Kt.c:2:17:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: \x1b[m\x1b[Kbad\n")
            << QStringList{"t.c:2:17: error: => t.c:2:17: error:"};
        QTest::newRow("javac, and no link for other errors")
            << error("A.java:3: error: ';' expected\nA.java:5: warning: [removal] x\nerror: 1 error\nError: x\n")
            << QStringList{"A.java:3: error: => A.java:3: error:", "A.java:5: warning: => A.java:5: warning:"};
        QTest::newRow("python traceback")
            << error("Traceback (most recent call last):\n"
                     "  File \"/t/x y.py\", line 3, in <module>\n"
                     "    f()\n"
                     "  File \"x.py\", line 2, in f\n"
                     "ZeroDivisionError: division by zero\n")
            << QStringList{"File \"/t/x y.py\", line 3 => /t/x y.py:3", "File \"x.py\", line 2 => x.py:2"};
        QTest::newRow("a line split between pieces")
            << Pieces{{Channel::Error, "a.c:1:2: err"}, {Channel::Error, "or: x\nb.c:3:4: error: y\n"}}
            << QStringList{"a.c:1:2: => a.c:1:2:", "b.c:3:4: error: => b.c:3:4: error:"};
        QTest::newRow("only at the start of a line")
            << Pieces{{Channel::Error, "so "}, {Channel::Error, "a.c:1:2: error: x\n"}} << QStringList{};
        QTest::newRow("standard output is not linked")
            << Pieces{{Channel::Output, "a.c:1:2: error: x\n"}} << QStringList{};
        QTest::newRow("no location") << error("cc1plus: error: bad option\n") << QStringList{};
        QTest::newRow("odd characters in the name")
            << error("#1 50%&<.c:2:3: error: x") << QStringList{"#1 50%&<.c:2:3: error: => #1 50%&<.c:2:3: error:"};
    }

    void errorLinks()
    {
        QFETCH(Pieces, pieces);
        QTEST(linksOf(runsOf(pieces)), "links");
    }

    // A link's href is its target, percent-encoded, as the pane hands it on.
    void linkTargetsSurviveTheUrl()
    {
        for (const QString &target : {QStringLiteral("a b.cpp:3:5: error:"), QStringLiteral("#1 50%&<.c:2:3:"),
                                      QStringLiteral("/t/x.py:3"), QString::fromUtf8("文件.c:1:1:")})
            QCOMPARE(OutputLinks::targetText(QUrl(OutputLinks::hrefFor(target))), target);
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
        QTest::newRow("python frame") << "/t/x.py:3" << true << "/t/x.py" << 3 << 1;
        QTest::newRow("colon in the name") << "a:1:b.cpp:3:5: error:" << true << "a:1:b.cpp" << 3 << 5;
        QTest::newRow("blank in the name") << "a b.cpp:3:5: error:" << true << "a b.cpp" << 3 << 5;
        QTest::newRow("two parts") << "x.c:2x" << false << "" << 0 << 0;
        QTest::newRow("no number") << "x.c:a:b" << false << "" << 0 << 0;
        QTest::newRow("empty") << "" << false << "" << 0 << 0;
    }

    void parseLocation()
    {
        QFETCH(QString, target);
        const OutputLinks::Location location = OutputLinks::parseLocation(target);
        QTEST(location.valid, "valid");
        if (!location.valid)
            return;
        QTEST(location.file, "file");
        QTEST(location.line, "line");
        QTEST(location.column, "column");
    }

    // gcc counts display columns: a tab reaches the next multiple of 8, a
    // CJK character takes two.
    void indexOfColumn_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("index");
        QTest::newRow("plain") << "    x = 1;" << 5 << 4;
        QTest::newRow("first") << "x" << 1 << 0;
        QTest::newRow("tab") << "\tint x = y;" << 17 << 9;
        QTest::newRow("two tabs") << "\t\tint x = y;" << 25 << 10;
        QTest::newRow("inside a tab") << "\tx" << 4 << 0;
        QTest::newRow("wide character") << QString::fromUtf8("  /*你*/ int x = y;") << 18 << 16;
        QTest::newRow("past the end") << "ab" << 9 << 2;
        QTest::newRow("empty line") << "" << 3 << 0;
    }

    void indexOfColumn()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        QTEST(OutputFormat::indexOfColumn(line, column), "index");
    }

    void endLine_data()
    {
        QTest::addColumn<bool>("build");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("line");
        QTest::newRow("success") << false << false << 0 << false << "—— 程序结束，退出码 0，用时 1.25 秒";
        QTest::newRow("exit code") << false << false << 3 << false << "—— 程序结束，退出码 3，用时 1.25 秒";
        QTest::newRow("crash") << false << true << 11 << false << "—— 程序被信号 SIGSEGV 终止，用时 1.25 秒";
        QTest::newRow("stopped") << false << true << 15 << true << "—— 已停止：程序被信号 SIGTERM 终止，用时 1.25 秒";
        QTest::newRow("failed build") << true << false << 1 << false << "—— 编译失败，退出码 1，用时 1.25 秒；没有运行";
        QTest::newRow("stopped build")
            << true << true << 9 << true << "—— 已停止：编译被信号 SIGKILL 终止，用时 1.25 秒；没有运行";
    }

    void endLine()
    {
        OutputFormat::Ending ending;
        QFETCH(bool, build);
        QFETCH(bool, crashed);
        QFETCH(int, code);
        QFETCH(bool, stopped);
        ending.build = build;
        ending.crashed = crashed;
        ending.exitCode = code;
        ending.stopped = stopped;
        ending.milliseconds = 1250;
        QTEST(OutputFormat::endLine(ending), "line");
        QCOMPARE(OutputFormat::signalName(6), QStringLiteral("SIGABRT"));
    }

    // The pane keeps the last megabytes, with a first line about the rest;
    // the colours after a cut are those the skipped text set.
    void writerKeepsTheLastMegabytes()
    {
        QTextBrowser pane;
        OutputWriter writer(&pane);
        writer.setLimitMB(1);
        writer.addLine(QStringLiteral("cmd"));
        const QString line = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxy\n");
        QString block;
        for (int i = 0; i < 1024; ++i)
            block += line;
        writer.add(Channel::Output, QStringLiteral("\x1b[32m"));
        for (int i = 0; i < 40; ++i) // 40 pieces of 74 KB: 2.9 MB
            writer.add(Channel::Output, block);
        writer.add(Channel::Output, QStringLiteral("last"));
        writer.addLine(QStringLiteral("end"));
        QVERIFY(writer.hasPending());
        writer.flush();
        QVERIFY(!writer.hasPending());
        const QString text = pane.toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("…… 共略去约 1.")), qPrintable(text.left(80)));
        QVERIFY(text.endsWith(QStringLiteral("\n") + line + QStringLiteral("last\nend\n")));
        QVERIFY(pane.document()->characterCount() <= 1024 * 1024 * 9 / 8 + 200);
        QVERIFY(pane.document()->characterCount() >= 1024 * 1024);
        // Whole lines after the cut.
        QCOMPARE(pane.document()->findBlockByNumber(1).text(), line.trimmed());
        // Short lines share a paragraph: "last" and "end" the last one.
        const QTextBlock last = pane.document()->lastBlock();
        QCOMPARE(last.text(), QStringLiteral("last") + QChar(QChar::LineSeparator) + QStringLiteral("end")
                                  + QChar(QChar::LineSeparator));
        QCOMPARE(last.begin().fragment().charFormat().foreground().color(), QColor(0x00, 0xcd, 0x00));
        QVERIFY(!pane.document()->isUndoAvailable());
    }

    // Short lines are bounded by their count as well as their bytes, in what
    // waits and in what the pane keeps; the end line always comes.
    void writerKeepsTheLastLines_data()
    {
        QTest::addColumn<int>("pieceLines");
        QTest::addColumn<bool>("flushEveryPiece");
        QTest::newRow("many waiting") << 4096 << false;
        QTest::newRow("trimmed from the pane") << 4096 << true;
        QTest::newRow("one big piece") << 200000 << false;
    }
    void writerKeepsTheLastLines()
    {
        QFETCH(int, pieceLines);
        QFETCH(bool, flushEveryPiece);
        QTextBrowser pane;
        OutputWriter writer(&pane);
        writer.setLimitMB(1);
        QCOMPARE(writer.limitLines(), 16000);
        writer.addLine(QStringLiteral("cmd"));
        QByteArray piece;
        for (int i = 0; i < pieceLines; ++i)
            piece += "y\n";
        for (int lines = 0; lines < 200000; lines += pieceLines) {
            writer.add(Channel::Output, piece);
            if (flushEveryPiece)
                writer.flush();
        }
        writer.add(Channel::Output, QByteArray("last\n"));
        writer.addLine(QStringLiteral("end"));
        writer.flush();
        QVERIFY(!writer.hasPending());
        const QString text = pane.toPlainText();
        const int lines = text.count(QLatin1Char('\n'));
        // (Cut in whole paragraphs: up to one paragraph's lines fewer.)
        QVERIFY2(lines >= 16000 - 64 && lines <= 16000 * 9 / 8 + 4, qPrintable(QString::number(lines)));
        // Short lines share paragraphs.
        QVERIFY(pane.document()->blockCount() < lines / 16);
        QVERIFY2(text.startsWith(QStringLiteral("…… 共略去约 0.")), qPrintable(text.left(80)));
        QVERIFY(text.section('\n', 0, 0).endsWith(QStringLiteral("只保留最后 1 MB 或 16000 行，可在“运行命令”中设置）")));
        QVERIFY(text.endsWith(QStringLiteral("y\nlast\nend\n")));
        QCOMPARE(text.count(QStringLiteral("y\n")), lines - 3);
        // What is copied has its line breaks.
        pane.selectAll();
        pane.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // Far behind a program that still writes, the pane shows its latest
    // output with a line where some was left out, and counts it in all.
    void writerCatchesUpWithAFastProgram()
    {
        QTextBrowser pane;
        OutputWriter writer(&pane);
        writer.setStreaming(true);
        QString lines;
        for (int i = 0; i < 20000; ++i)
            lines += QStringLiteral("line %1\n").arg(i, 6, 10, QLatin1Char('0'));
        writer.add(Channel::Output, lines);
        writer.flush();
        const QString text = pane.toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("…… 程序输出太快，此处略去约 0.")), qPrintable(text.left(80)));
        QVERIFY(text.endsWith(QStringLiteral("line 019999\n")));
        QVERIFY(!text.contains(QStringLiteral("line 000000")));
        // Whole lines after the gap.
        QVERIFY(pane.document()->findBlockByNumber(1).text().section(QChar::LineSeparator, 0, 0).contains(
            QRegularExpression("^line \\d{6}$")));
        writer.setStreaming(false);
        QVERIFY(writer.hasPending());
        writer.flush();
        QVERIFY(pane.toPlainText().startsWith(QStringLiteral("…… 共略去约 0.")));
    }
};

VARN_TEST_MAIN(TestRunText)
#include "tst_runtext.moc"
