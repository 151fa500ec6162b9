// The colouring of every language: which language a file is given, the
// colours of its comments and strings, the 语言 menu, and the rules all
// highlighters share (formats for shown blocks only, every block its state,
// progressive loads coloured as one pass).
#include "highlighter.h"
#include "languagehighlighter.h"
#include "languages.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "testsupport.h"
#include "textloader.h"
#include "ui_mainwindow.h"

#include <QMdiSubWindow>
#include <QPlainTextDocumentLayout>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

namespace {

const QString commentColor = QStringLiteral("#86897c");
const QString stringColor = QStringLiteral("#ffff00");

// The format the highlighter gave the character at `position`.
QTextCharFormat formatAt(QTextDocument *doc, int position)
{
    const QTextBlock block = doc->findBlock(position);
    const int at = position - block.position();
    QTextCharFormat found;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (at >= range.start && at < range.start + range.length)
            found = range.format;
    }
    return found;
}

QString colorAt(QTextDocument *doc, int position)
{
    const QTextCharFormat f = formatAt(doc, position);
    return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString();
}

// Every block's formats and state, to compare two colourings. The states
// of a language definition are kept in the blocks; their numbers only mark
// a change, and so depend on what came before: of those, only whether a
// block has one.
QString colouring(QTextDocument *doc, int first = 0, int last = INT_MAX, bool numbers = true)
{
    QString result;
    int n = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++n) {
        const int state = block.userState();
        result += QString::number(numbers || state < 0 ? state : 0) + QLatin1Char(':');
        if (n >= first && n <= last) {
            for (const QTextLayout::FormatRange &range : block.layout()->formats())
                result += QStringLiteral("%1+%2 %3 %4%5;")
                              .arg(range.start)
                              .arg(range.length)
                              .arg(range.format.foreground().color().name())
                              .arg(range.format.fontWeight())
                              .arg(range.format.fontItalic() ? QStringLiteral("i") : QString());
        }
        result += QLatin1Char('\n');
    }
    return result;
}

void givePlainLayout(QTextDocument *doc)
{
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
}

QString pythonSource(int units)
{
    const QString unit = QStringLiteral(
        "# A comment with \"quotes\" in it\n"
        "def f(x):\n"
        "    '''A docstring\n"
        "    over lines'''\n"
        "    return x + 1  # the next\n"
        "s = \"a string\" + 'another'\n"
        "t = \"\"\"open\n"
        "still open\n"
        "closed\"\"\"\n");
    QString text;
    for (int i = 0; i < units; ++i)
        text += unit;
    return text;
}

MdiChild *documentAt(MainWindow &w, int index)
{
    return qobject_cast<MdiChild *>(w.ui->mdiArea->subWindowList().at(index)->widget());
}

} // namespace

class TestLanguages : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    // A table of small files: the language each is given by its name, and
    // the colour of a comment and of a string in it; `plain` is a part the
    // C/C++ rules would colour wrongly (as a comment, a string or a bold
    // keyword), which stays in the text colour or at least not so.
    void languageAndColors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("string");
        QTest::addColumn<QString>("plain");
        QTest::newRow("py") << "x.py" << QByteArray("# it's a comment\nprint(\"a string\")\n") << "Python"
                            << "# it's" << "\"a string\"" << "";
        QTest::newRow("sh") << "x.sh" << QByteArray("#!/bin/sh\n# a comment\necho \"a string\"\n") << "Bash"
                            << "# a comment" << "\"a string\"" << "";
        QTest::newRow("java") << "X.java"
                              << QByteArray("// a comment\nclass X { String s = \"a string\"; }\n") << "Java"
                              << "// a comment" << "\"a string\"" << "";
        QTest::newRow("md") << "x.md" << QByteArray("# Title\n\n<!-- a comment -->\n\nSee (http://x.y). \"q\"\n")
                            << "Markdown" << "<!-- a comment" << "" << "//x.y";
        QTest::newRow("html") << "x.html"
                              << QByteArray("<!-- a comment -->\n<p class=\"a string\">x</p>\n") << "HTML"
                              << "<!-- a comment" << "\"a string\"" << "class";
        QTest::newRow("css") << "x.css" << QByteArray("/* a comment */\np { content: \"a string\"; }\n") << "CSS"
                             << "/* a comment" << "\"a string\"" << "";
        QTest::newRow("js") << "x.js" << QByteArray("// a comment\nvar s = \"a string\";\n") << "JavaScript"
                            << "// a comment" << "\"a string\"" << "";
        // JSON has no comments.
        QTest::newRow("json") << "x.json" << QByteArray("{\"k\": \"a string\"}\n") << "JSON"
                              << "" << "\"a string\"" << "";
        QTest::newRow("cmake") << "CMakeLists.txt" << QByteArray("# a comment\nset(A \"a string\")\n") << "CMake"
                               << "# a comment" << "\"a string\"" << "";
        QTest::newRow("Makefile") << "Makefile" << QByteArray("# a comment\nA = \"a string\"\n") << "Makefile"
                                  << "# a comment" << "\"a string\"" << "";
        QTest::newRow("xml") << "x.xml" << QByteArray("<!-- a comment -->\n<a b=\"a string\"/>\n") << "XML"
                             << "<!-- a comment" << "\"a string\"" << "";
        QTest::newRow("yaml") << "x.yaml" << QByteArray("# a comment\na: \"a string\"\n") << "YAML"
                              << "# a comment" << "\"a string\"" << "";
        QTest::newRow("cpp") << "x.cpp" << QByteArray("// a comment\nconst char *s = \"a string\";\n")
                             << Languages::cpp << "// a comment" << "\"a string\"" << "";
    }

    void languageAndColors()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, language);
        QFETCH(QString, comment);
        QFETCH(QString, string);
        QFETCH(QString, plain);
        MdiChild child;
        QVERIFY(child.loadFile(makeFile(name, content)));
        QCOMPARE(child.language(), language);
        QTextDocument *doc = child.document();
        const QString text = doc->toPlainText();
        QTRY_VERIFY(!doc->firstBlock().layout()->formats().isEmpty());
        for (int i = 0; i < comment.size(); ++i)
            QCOMPARE(colorAt(doc, text.indexOf(comment) + i), commentColor);
        QTRY_VERIFY(doc->lastBlock().userState() >= 0);
        if (!string.isEmpty()) {
            for (int i = 0; i < string.size(); ++i)
                QCOMPARE(colorAt(doc, text.indexOf(string) + i), stringColor);
        }
        if (!plain.isEmpty()) {
            const int at = text.indexOf(plain);
            QVERIFY(at >= 0);
            for (int i = 0; i < plain.size(); ++i) {
                const QTextCharFormat f = formatAt(doc, at + i);
                QVERIFY2(f.fontWeight() != QFont::Bold, qPrintable(plain));
                if (f.hasProperty(QTextFormat::ForegroundBrush)) {
                    QVERIFY2(f.foreground().color().name() != commentColor, qPrintable(plain));
                    QVERIFY2(f.foreground().color().name() != stringColor, qPrintable(plain));
                }
            }
        }
    }

    // C and C++ files, and files no definition claims, keep the editor's own
    // highlighter: the same formats and states as it gives a document.
    void cAndUnknownFilesKeepTheOwnHighlighter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("c") << "x.c";
        QTest::newRow("cpp") << "x.cpp";
        QTest::newRow("header") << "x.h";
        QTest::newRow("unknown") << "notes.varn-unknown";
    }

    void cAndUnknownFilesKeepTheOwnHighlighter()
    {
        QFETCH(QString, name);
        const QByteArray content("/* open\nstill */ int f(QString s); // \"x\"\nchar *p = \"a\" + \"b\";\n");
        MdiChild child;
        QVERIFY(child.loadFile(makeFile(name, content)));
        QCOMPARE(child.language(), Languages::cpp);
        QCOMPARE(child.document()->findChildren<LanguageHighlighter *>().size(), 0);
        QCOMPARE(child.document()->findChildren<Highlighter *>().size(), 1);
        QTRY_VERIFY(!child.document()->firstBlock().layout()->formats().isEmpty());

        QTextDocument plain(QString::fromUtf8(content));
        givePlainLayout(&plain);
        new Highlighter(&plain);
        QCoreApplication::processEvents();
        QCOMPARE(colouring(child.document()), colouring(&plain));
    }

    // Ctrl+/ writes the comment of the file's language: on the cursor's
    // line, and on all lines selected. C, C++ and a new document of no
    // language keep "//".
    void commentsOfTheLanguage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lineStart");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("commented");
        auto row = [](const char *name, const char *start, const char *end, const char *content,
                      const char *commented) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(start) << QString::fromLatin1(end)
                                << QString::fromLatin1(content) << QString::fromLatin1(commented);
        };
        row("new_script.sh", "#", "", "NAME=\"world\"\necho $NAME\n", "#NAME=\"world\"\n#echo $NAME\n");
        row("x.py", "#", "", "if x:\n    y()\n", "#if x:\n#    y()\n");
        row("x.yaml", "#", "", "a: 1\n", "#a: 1\n");
        row("Makefile", "#", "", "all:\n\tcc x.c\n", "#all:\n#\tcc x.c\n");
        row("q.sql", "--", "", "SELECT 1;\n", "--SELECT 1;\n");
        row("x.lua", "--", "", "print(1)\n", "--print(1)\n");
        row("x.html", "<!--", "-->", "<p>a</p>\n<br>\n", "<!-- <p>a</p> -->\n<!-- <br> -->\n");
        row("x.xml", "<!--", "-->", "<a/>\n", "<!-- <a/> -->\n");
        row("x.c", "//", "", "int a;\n", "//int a;\n");
        row("x.cpp", "//", "", "int a;\n", "//int a;\n");
        row("", "//", "", "words\n", "//words\n");
    }

    void commentsOfTheLanguage()
    {
        QFETCH(QString, name);
        QFETCH(QString, lineStart);
        QFETCH(QString, lineEnd);
        QFETCH(QString, content);
        QFETCH(QString, commented);
        MdiChild child;
        if (name.isEmpty())
            child.setPlainText(content);
        else
            QVERIFY(child.loadFile(makeFile(name, content.toUtf8())));
        const EditText::CommentMarkers markers = Languages::commentMarkers(child.language());
        QCOMPARE(markers.lineStart, lineStart);
        QCOMPARE(markers.lineEnd, lineEnd);

        QTextCursor cursor = child.textCursor();
        cursor.setPosition(1);
        child.setTextCursor(cursor);
        QTest::keyClick(&child, Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(child.document()->firstBlock().text(), commented.section('\n', 0, 0));
        QTest::keyClick(&child, Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(child.toPlainText(), content);

        QTest::keyClick(&child, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&child, Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(child.toPlainText(), commented);
        QTest::keyClick(&child, Qt::Key_Slash, Qt::ControlModifier);
        QCOMPARE(child.toPlainText(), content);
    }

    // Ctrl+* writes the block comment of the language; where it has none
    // (shell, Python), the lines are commented as Ctrl+/ does.
    void blockCommentsOfTheLanguage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("whole");
        QTest::newRow("x.html") << "x.html" << "a\n<!-- b -->" << "<!--\na\nb\n-->";
        QTest::newRow("x.css") << "x.css" << "a\n/* b */" << "/*\na\nb\n*/";
        QTest::newRow("x.lua") << "x.lua" << "a\n--[[ b ]]" << "--[[\na\nb\n]]";
        QTest::newRow("x.sh") << "x.sh" << "a\n#b" << "#a\n#b";
        QTest::newRow("x.py") << "x.py" << "a\n#b" << "#a\n#b";
        QTest::newRow("x.cpp") << "x.cpp" << "a\n/* b */" << "/*\na\nb\n*/";
    }

    void blockCommentsOfTheLanguage()
    {
        QFETCH(QString, name);
        MdiChild child;
        QVERIFY(child.loadFile(makeFile(name, "a\nb")));
        QTextCursor cursor = child.textCursor();
        cursor.setPosition(2);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        child.setTextCursor(cursor);
        QTest::keyClick(&child, Qt::Key_Asterisk, Qt::ControlModifier);
        QTEST(child.toPlainText(), "part");
        child.undo();
        QCOMPARE(child.toPlainText(), QStringLiteral("a\nb"));
        QTest::keyClick(&child, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&child, Qt::Key_Asterisk, Qt::ControlModifier);
        QTEST(child.toPlainText(), "whole");
    }

    // A file without a telling name is known by its first line.
    void languageByContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("language");
        QTest::newRow("python") << QByteArray("#!/usr/bin/env python3\nprint(1)\n") << "Python";
        QTest::newRow("shell") << QByteArray("#!/bin/bash\necho 1\n") << "Bash";
        QTest::newRow("xml") << QByteArray("<?xml version=\"1.0\"?>\n<a/>\n") << "XML";
        QTest::newRow("nothing") << QByteArray("just words\n") << Languages::cpp;
    }

    void languageByContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, language);
        MdiChild child;
        QVERIFY(child.loadFile(makeFile(QStringLiteral("script-%1").arg(QTest::currentDataTag()), content)));
        QCOMPARE(child.language(), language);
    }

    // A new document is plain text; saved as x.py it is Python, in the
    // status bar too; the 语言 menu changes it, and plain text uncolours it,
    // none of which counts as an edit.
    void languageFollowsSaveAndMenu()
    {
        MainWindow w;
        w.show();
        w.ui->action_new->trigger();
        MdiChild *child = documentAt(w, 0);
        auto *button = w.findChild<QToolButton *>(QStringLiteral("languageButton"));
        QVERIFY(button);
        QCOMPARE(child->language(), Languages::plainText);
        QCOMPARE(button->text(), Languages::plainText);
        child->setPlainText(QStringLiteral("# a comment\nx = 'a string'\n"));
        TestSupport::whenModal([&](QWidget *d) { TestSupport::chooseFile(d, file("new.py")); });
        w.ui->action_save->trigger();
        QCOMPARE(child->language(), QStringLiteral("Python"));
        QCOMPARE(button->text(), Languages::displayName(QStringLiteral("Python")));
        QCOMPARE(child->document()->findChildren<LanguageHighlighter *>().size(), 1);
        QTRY_COMPARE(colorAt(child->document(), 0), commentColor);

        auto *menu = w.findChild<QMenu *>(QStringLiteral("menu_language"));
        QVERIFY(menu);
        QVERIFY(w.ui->menu_5->actions().contains(menu->menuAction()));
        emit menu->aboutToShow();
        QAction *bash = TestSupport::menuEntry(menu, Languages::displayName(QStringLiteral("Bash")));
        QVERIFY(bash);
        bash->trigger();
        QCOMPARE(child->language(), QStringLiteral("Bash"));
        QCOMPARE(button->text(), Languages::displayName(QStringLiteral("Bash")));
        QCOMPARE(child->document()->findChildren<QSyntaxHighlighter *>().size(), 1);
        QTRY_COMPARE(colorAt(child->document(), 0), commentColor);

        TestSupport::menuEntry(menu, Languages::plainText)->trigger();
        QCOMPARE(child->document()->findChildren<QSyntaxHighlighter *>().size(), 0);
        QVERIFY(child->document()->firstBlock().layout()->formats().isEmpty());
        TestSupport::menuEntry(menu, Languages::cpp)->trigger();
        QCOMPARE(child->document()->findChildren<Highlighter *>().size(), 1);
        QVERIFY(!child->hasUnsavedChanges());
        emit menu->aboutToShow();
        QVERIFY(TestSupport::menuEntry(menu, Languages::cpp)->isChecked());
    }

    // The Markdown preview holds HTML, and so does an exported page.
    void previewAndExportAreHtml()
    {
        MainWindow w;
        w.show();
        TestSupport::dropFile(w, makeFile(QStringLiteral("doc.md"), "# Title\n\ntext\n"));
        MdiChild *md = TestSupport::activeDocument(w);
        QCOMPARE(md->language(), QStringLiteral("Markdown"));
        w.ui->action_run->trigger();
        QTRY_COMPARE(w.ui->mdiArea->subWindowList().size(), 2);
        MdiChild *preview = documentAt(w, 1);
        QVERIFY(preview->path.isEmpty());
        QCOMPARE(preview->language(), QStringLiteral("HTML"));

        QVERIFY(md->saveHTML(file(QStringLiteral("doc.htm"))));
        TestSupport::dropFile(w, file(QStringLiteral("doc.htm")));
        QCOMPARE(TestSupport::activeDocument(w)->language(), QStringLiteral("HTML"));
    }

    // A long text goes in a piece at a time, coloured where shown: states
    // everywhere and formats in the shown blocks as from one pass; blocks
    // coming into view, or below an edit far above, too.
    void languageHighlighterFollowsTheSharedRules()
    {
        const KSyntaxHighlighting::Definition python = Languages::definition(QStringLiteral("Python"));
        QVERIFY(python.isValid());
        const QString text = pythonSource(400);
        QTextDocument whole(text);
        givePlainLayout(&whole);
        new LanguageHighlighter(python, &whole);
        QCoreApplication::processEvents();

        QTextDocument pieces;
        givePlainLayout(&pieces);
        auto *highlighter = new LanguageHighlighter(python, &pieces);
        highlighter->setShownBlocks(100, 199);
        QCoreApplication::processEvents();
        const int first = TextLoader::pieceEnd(text, 0, 500);
        QTextCursor(&pieces).insertText(text.left(first));
        TextLoader loader(&pieces, text, first, 700, highlighter);
        QSignalSpy finished(&loader, &TextLoader::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(pieces.toPlainText(), text);
        QCOMPARE(colouring(&pieces, 100, 199, false), colouring(&whole, 100, 199, false));
        QVERIFY(pieces.findBlockByNumber(2000).layout()->formats().isEmpty());

        highlighter->setShownBlocks(3000, 3099);
        QCOMPARE(colouring(&pieces, 3000, 3099, false), colouring(&whole, 3000, 3099, false));
        // An open string far above turns every later line into one.
        for (QTextDocument *doc : {&whole, &pieces})
            QTextCursor(doc->findBlockByNumber(1000)).insertText(QStringLiteral("'''"));
        QCOMPARE(colouring(&pieces, 3000, 3099, false), colouring(&whole, 3000, 3099, false));
        highlighter->colorEverything();
        QCOMPARE(colouring(&pieces, 0, INT_MAX, false), colouring(&whole, 0, INT_MAX, false));
    }
};

VARN_TEST_MAIN(TestLanguages)
#include "tst_languages.moc"
