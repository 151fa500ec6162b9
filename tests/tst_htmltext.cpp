// The HTML tag rewrites and the exported page, on their own.
#include "htmlexport.h"
#include "htmltags.h"
#include "testsupport.h"

#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocument>

// Checks the tag rewrites and the exported page as pure string functions, without a window. Qt
// Test runs each private slot once per row of its "_data" namesake, so a case is added as a row,
// not as code. One table of rewrites feeds two tests: one calls the functions directly, the other
// finds them by action name. The page is checked twice as well, as exact text and then as what an
// HTML reader makes of it.
class TestHtmlText : public QObject
{
    Q_OBJECT

private slots:
    // The "attributes" column means different things by tool: the tag name for "h", the source
    // file for "img", raw tag text for "div" and "a". Tools that take none leave it empty.
    void tags_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("result");
        auto row = [](const char *name, const char *tool, const char *selected, const char *attributes,
                      const char *result) {
            QTest::newRow(name) << QString::fromLatin1(tool) << QString::fromUtf8(selected)
                                << QString::fromUtf8(attributes) << QString::fromUtf8(result);
        };
        row("p: empty line vanishes", "p", "a\n\nb", "", "<p>a</p>\n<p>b</p>");
        // The empty piece after a final break yields no paragraph, but the break itself survives,
        // unlike the empty line in the middle of the row above.
        row("p: trailing break kept", "p", "a\nb\n", "", "<p>a</p>\n<p>b</p>\n");
        row("p: br splits", "p", "one<br>two", "", "<p>one</p>\n<p>two</p>");
        // A line counts as empty by its length, not by its look: two blanks still get their tags.
        row("p: blanks are a line", "p", "  ", "", "<p>  </p>");
        row("p: nothing selected", "p", "", "", "");
        row("h2", "h", "a\nb", "h2", "<h2>a</h2>\n<h2>b</h2>");
        row("tr", "tr", "x", "", "<tr>x</tr>");
        row("td", "td", "x\ny", "", "<td>x</td>\n<td>y</td>");
        // The attribute text is put straight after "div", so the caller supplies the separating
        // blank. For "a" the rewrite adds that blank itself, which is why empty attributes there
        // give "<a >".
        row("div: attributes follow directly", "div", "x", " class='c'", "<div class='c'>x</div>");
        row("div: no attributes", "div", "x", "", "<div>x</div>");
        row("b: whole selection", "b", "a\nb", "", "<b>a\nb</b>");
        row("b: nothing selected", "b", "", "", "<b></b>");
        row("a: wraps lines", "a", "x\ny", "href='u'", "<a href='u'>x</a>\n<a href='u'>y</a>");
        row("a: empty attributes", "a", "x", "", "<a >x</a>");
        row("a: unwraps a link", "a", "see <a href='u'>here</a>!", "", "see here!");
        // Unwrapping takes away the first opening tag and the last closing tag of the line, so
        // with two links the inner "</a>" and "<a href=2>" remain.
        row("a: two links on a line", "a", "<a href=1>x</a> and <a href=2>y</a>", "",
            "x</a> and <a href=2>y");
        // Without a closing tag there is no link to unwrap, so given attributes wrap the line as
        // it stands.
        row("a: opening tag only wraps again", "a", "<a href=1>x", "h", "<a h><a href=1>x</a>");
        row("a: <a> without </a> unchanged", "a", "<a>x", "", "<a>x");
        row("img: reduced to src", "img", "pic: <img alt='a' src=p.png width=3>", "",
            "<img src=p.png>");
        row("img: no src unchanged", "img", "<img alt=x>", "", "<img alt=x>");
        // With a source given, the selection is dropped. With none, as in the rows above, the
        // selection is searched for an existing src.
        row("img: new tag replaces selection", "img", "lost text", "p.png", "<img src=\"p.png\">");
        row("deleteTag", "deleteTag", "<p>a <b>bold</b> word</p>", "", "a bold word");
        // The break is removed, not turned into a blank. A blank appears at the join just when the
        // text already had one, as in the next row.
        row("deleteBR: joined", "deleteBR", "a\nb", "", "ab");
        row("deleteBR: blank at the join", "deleteBR", "a \nb", "", "a b");
        row("deleteBR: simplified", "deleteBR", "  a\t\t b  ", "", "a b");
    }

    // The last branch takes any tool name not matched before it as "deleteBR", so a new tool in
    // the table needs a branch of its own here.
    void tags()
    {
        QFETCH(QString, tool);
        QFETCH(QString, selected);
        QFETCH(QString, attributes);
        QString result;
        if (tool == "p")
            result = HtmlTags::paragraphs(selected);
        else if (tool == "h")
            result = HtmlTags::heading(selected, attributes);
        else if (tool == "tr")
            result = HtmlTags::tableRows(selected);
        else if (tool == "td")
            result = HtmlTags::tableCells(selected);
        else if (tool == "div")
            result = HtmlTags::divs(selected, attributes);
        else if (tool == "b")
            result = HtmlTags::bold(selected);
        else if (tool == "a")
            result = HtmlTags::links(selected, attributes);
        else if (tool == "img")
            result = HtmlTags::image(selected, attributes);
        else if (tool == "deleteTag")
            result = HtmlTags::withoutTags(selected);
        else
            result = HtmlTags::withoutLineBreaks(selected);
        QTEST(result, "result");
    }

    // The tools' table gives each action the rewrite it is named for, the
    // heading box's row included.
    void toolTable_data() { tags_data(); }

    void toolTable()
    {
        QFETCH(QString, tool);
        QFETCH(QString, selected);
        QFETCH(QString, attributes);
        // The heading comes from a combo box rather than an action, so its key has no "action_"
        // prefix: "h" becomes "heading", while "td" becomes "action_td".
        const QString action = tool == "h" ? QStringLiteral("heading") : "action_" + tool;
        const HtmlTags::Rewrite rewrite = HtmlTags::rewriteFor(action);
        // QVERIFY2 leaves the function on failure, so an empty rewrite is reported by its key
        // instead of being called below.
        QVERIFY2(rewrite, qPrintable(action));
        QTEST(rewrite(selected, attributes), "result");
    }

    void toolTableHasOnlyTheTools()
    {
        // The break ignores both the selection and the attributes. It has no row in the shared
        // table because tags() has no branch for it.
        QCOMPARE(HtmlTags::rewriteFor("action_br")("x\ny", "id=1"), QStringLiteral("<br>"));
        QVERIFY(!HtmlTags::rewriteFor("action_open"));
        // Keys are whole action names; the bare tool name finds nothing.
        QVERIFY(!HtmlTags::rewriteFor("p"));
        QVERIFY(!HtmlTags::rewriteFor(QString()));
    }

    void page_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QTest::newRow("empty") << "" << "\n<h1></h1>";
        QTest::newRow("one line") << "Title" << "\n<h1>Title</h1>";
        // The text is split at each break: "T", "", "x" and "" give one heading and three
        // paragraphs, the last of them for the empty piece after the final break.
        QTest::newRow("empty lines after the first") << "T\n\nx\n" << "\n<h1>T</h1>\n<p></p>\n<p>x</p>\n<p></p>";
        QTest::newRow("first line empty") << "\nx" << "\n<h1></h1>\n<p>x</p>";
        QTest::newRow("markup is escaped") << "a <b>&</b>" << "\n<h1>a &lt;b&gt;&amp;&lt;/b&gt;</h1>";
        QTest::newRow("quotes are escaped") << "x\nsay \"hi\" & 'bye'"
                                            << "\n<h1>x</h1>\n<p>say &quot;hi&quot; &amp; &#39;bye&#39;</p>";
        QTest::newRow("blanks and tabs as written") << "x\n\t  y" << "\n<h1>x</h1>\n<p>\t  y</p>";
    }

    void page()
    {
        QFETCH(QString, text);
        QFETCH(QString, body);
        // The page is compared character for character, so a change to the style sheet or the head
        // has to be repeated here. Each expected body starts with its own break, since this part
        // stops right at "<body>".
        const QString expected =
            "<!DOCTYPE html>\n<head>\n<meta charset='utf-8'>\n"
            "<meta name='viewport' content='width=device-width, initial-scale=1.0'>\n"
            "<title>notes</title>\n<style>\nh1, h2 { text-align:center; }\n"
            "p { text-indent:2em; font-size:1.2em; }\nh1, p { white-space:pre-wrap; }\n</style>\n</head>\n<body>"
            + body + "\n</body>\n</html>";
        QCOMPARE(HtmlExport::page(text, "notes"), expected);
    }

    // What a reader of the page sees is the text itself, line by line: no
    // markup of the text's own takes effect, blanks at the start of a line
    // stay, and so does a title with markup characters.
    void pageShowsTheText_data()
    {
        // There is no result column: the text is its own expected result once the page has been
        // read back.
        QTest::addColumn<QString>("text");
        QTest::newRow("include") << "#include <stdio.h>\nint main();";
        QTest::newRow("not bold") << "x\na<b>c";
        QTest::newRow("script is text") << "x\n// <script>document.write(\"X\")</script>";
        // Written out unescaped, "&amp;" would be read back as a plain "&" and the comparison
        // would fail.
        QTest::newRow("entity stays text") << "&amp; &lt;\n&#39;";
        QTest::newRow("leading blanks and tabs") << "h\n    four\n\ttab\n \t mixed";
        QTest::newRow("non-ASCII") << QString::fromUtf8("标题\ncafé 中文 €");
    }

    void pageShowsTheText()
    {
        QFETCH(QString, text);
        const QString title = QStringLiteral("a<b>&c");
        QTextDocument shown;
        // Read the bytes as a browser would, by the character set the page names.
        const QByteArray bytes = HtmlExport::pageBytes(text, title);
        QVERIFY(bytes.contains("<meta charset='utf-8'>"));
        // codecForHtml looks for the character set in the bytes and falls back to the codec passed
        // in. With Latin-1 as fallback, a page that failed to name UTF-8 would show garbled
        // characters in the non-ASCII row.
        shown.setHtml(QTextCodec::codecForHtml(bytes, QTextCodec::codecForName("ISO-8859-1"))->toUnicode(bytes));
        // Qt's reader, unlike a browser, keeps the break before "</body>" as a blank.
        QString plain = shown.toPlainText();
        if (plain.endsWith(QLatin1Char(' ')))
            plain.chop(1);
        QCOMPARE(plain, text);
        QCOMPARE(shown.metaInformation(QTextDocument::DocumentTitle), title);
        // A tag that took effect would show as a bold fragment, for example the "c" of "a<b>c".
        // The first block is exempt because Qt shows the heading bold anyway.
        for (QTextBlock b = shown.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                QVERIFY2(it.fragment().charFormat().fontWeight() <= QFont::Normal || b == shown.begin(),
                         qPrintable(it.fragment().text()));
    }

    void proposedName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("untitled") << "" << QString::fromUtf8("./未命名.htm");
        // Everything from the first dot of the file name on is replaced, not just the last suffix.
        QTest::newRow("two dots") << "/d/notes.old.txt" << "/d/notes.htm";
        QTest::newRow("no suffix") << "/d/README" << "/d/README.htm";
        // "index.htm" would map to itself, so "-export" is added. The comparison minds case:
        // "index.HTM" in the next row gets the plain name.
        QTest::newRow("never the document itself") << "/d/index.htm" << "/d/index-export.htm";
        QTest::newRow("other case is another file") << "/d/index.HTM" << "/d/index.htm";
        QTest::newRow("longer suffix") << "/d/index.html" << "/d/index.htm";
    }

    void proposedName()
    {
        QFETCH(QString, path);
        QTEST(HtmlExport::proposedName(path), "proposed");
    }
};

// The class with Q_OBJECT lives in a source file, so its moc output is included after it, below.
VARN_TEST_MAIN(TestHtmlText)
#include "tst_htmltext.moc"
