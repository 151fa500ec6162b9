// Folding: the regions of C/C++ braces, of a syntax definition and of
// indentation; folding and unfolding in the view, its markers and commands,
// the cursor's line always shown, the text and its saves untouched.
#include "codefolding.h"
#include "dialogfind.h"
#include "foldcolumn.h"
#include "foldregions.h"
#include "highlighter.h"
#include "languagehighlighter.h"
#include "languages.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "testsupport.h"
#include "ui_dialogfind.h"
#include "ui_mainwindow.h"

#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QSettings>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>

using FoldRegions::LineFolds;

Q_DECLARE_METATYPE(LineFolds)

namespace {

// The document's lines shown, as a string of '+' (shown) and '-' (hidden).
QString shownLines(const QTextDocument *document)
{
    QString shown;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        shown += block.isVisible() ? QLatin1Char('+') : QLatin1Char('-');
    return shown;
}

// A document of `text` coloured as the editor colours `language`.
QTextDocument *coloured(const QString &language, const QString &text, QObject *parent)
{
    auto *document = new QTextDocument(parent);
    // As in the editor: without a layout the document tells no one of its
    // changes, and nothing would be coloured.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    const KSyntaxHighlighting::Definition definition = Languages::definition(language);
    if (definition.isValid())
        new LanguageHighlighter(definition, document);
    else
        new Highlighter(document);
    document->setPlainText(text);
    document->setModified(false);
    return document;
}

ShownBlocksHighlighter *highlighterOf(QTextDocument *document)
{
    return document->findChild<ShownBlocksHighlighter *>();
}

const char *const cppSample = "int f(int a)\n"    // 0
                              "{\n"               // 1
                              "    if (a) {\n"    // 2
                              "        a = 1;\n"  // 3
                              "    }\n"           // 4
                              "    return a;\n"   // 5
                              "}\n"               // 6
                              "int g;";           // 7

} // namespace

class TestFolding : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }
    void cleanup() { TestSupport::clearAnswers(); }

    // --- One line's braces -------------------------------------------------

    void braceFolds_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("inComment");
        QTest::addColumn<QString>("rawEnd");
        QTest::addColumn<int>("closes");
        QTest::addColumn<int>("opens");
        QTest::addColumn<bool>("commentAfter");
        QTest::newRow("opens") << "int f() {" << false << "" << 0 << 1 << false;
        QTest::newRow("closes") << "}" << false << "" << 1 << 0 << false;
        QTest::newRow("else") << "} else {" << false << "" << 1 << 1 << false;
        QTest::newRow("closed on the line") << "{ a; }" << false << "" << 0 << 0 << false;
        QTest::newRow("two open") << "{{" << false << "" << 0 << 2 << false;
        QTest::newRow("two closed") << "}};" << false << "" << 2 << 0 << false;
        QTest::newRow("after code") << "a } b {" << false << "" << 1 << 1 << false;
        QTest::newRow("string") << "s = \"{\";" << false << "" << 0 << 0 << false;
        QTest::newRow("escaped quote") << "s = \"\\\"{\"; {" << false << "" << 0 << 1 << false;
        QTest::newRow("char") << "c = '{'; d = '}';" << false << "" << 0 << 0 << false;
        QTest::newRow("line comment") << "x; // {" << false << "" << 0 << 0 << false;
        QTest::newRow("block comment") << "/* { */ {" << false << "" << 0 << 1 << false;
        QTest::newRow("comment opened") << "x { /* {" << false << "" << 0 << 1 << true;
        QTest::newRow("inside a comment") << "  } {" << true << "" << 0 << 0 << true;
        QTest::newRow("comment ends") << "} */ }" << true << "" << 1 << 0 << false;
        QTest::newRow("raw string") << "s = R\"x({)x\"; {" << false << "" << 0 << 1 << false;
        QTest::newRow("raw string goes on") << "s = R\"({" << false << "" << 0 << 0 << false;
        QTest::newRow("raw string ends") << "{ )\" }" << false << ")\"" << 1 << 0 << false;
    }

    void braceFolds()
    {
        QFETCH(QString, line);
        QFETCH(bool, inComment);
        QFETCH(QString, rawEnd);
        EditText::CodeState state;
        state.inBlockComment = inComment;
        state.rawStringEnd = rawEnd;
        const LineFolds folds = FoldRegions::braceFolds(line, state);
        QTEST(folds.closes, "closes");
        QTEST(folds.opens, "opens");
        QTEST(state.inBlockComment, "commentAfter");
    }

    void indentColumns_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("columns");
        QTest::newRow("none") << "x" << 0;
        QTest::newRow("blanks") << "    x" << 4;
        QTest::newRow("tab") << "\tx" << 4;
        QTest::newRow("blank and tab") << "  \tx" << 4;
        QTest::newRow("tab and blank") << "\t x" << 5;
        QTest::newRow("blank line") << "   " << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void indentColumns()
    {
        QFETCH(QString, line);
        QTEST(FoldRegions::indentColumns(line, 4), "columns");
    }

    // --- The regions of a document -----------------------------------------

    void regionEnd_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("header");
        // The last line folding hides; -1: the line begins no region; -2:
        // it begins one with no line to hide.
        QTest::addColumn<int>("end");
        QTest::newRow("function") << Languages::cpp << cppSample << 1 << 6;
        QTest::newRow("inner") << Languages::cpp << cppSample << 2 << 4;
        QTest::newRow("no brace") << Languages::cpp << cppSample << 0 << -1;
        QTest::newRow("else stays shown")
            << Languages::cpp << "if (x) {\n  a;\n} else {\n  b;\n}" << 0 << 1;
        QTest::newRow("empty before else")
            << Languages::cpp << "if (x) {\n} else {\n  b;\n}" << 0 << -2;
        QTest::newRow("else folds") << Languages::cpp << "if (x) {\n  a;\n} else {\n  b;\n}" << 2 << 4;
        QTest::newRow("braces in literals and comments")
            << Languages::cpp << "f() {\n  s = \"}\";\n  c = '}';\n  // }\n  /* } */\n}\nx;" << 0 << 5;
        QTest::newRow("brace in a block comment over lines")
            << Languages::cpp << "f() {\n/* }\n } */\n}\nx;" << 0 << 3;
        QTest::newRow("brace inside a comment") << Languages::cpp << "/* {\n*/\nint x;" << 0 << -1;
        QTest::newRow("not closed yet") << Languages::cpp << "f() {\n a;\n b;" << 0 << 2;
        // Not read at every paint of the gutter.
        QTest::newRow("minified line")
            << Languages::cpp << QStringLiteral("f() {") + QString(200000, QLatin1Char('x')) + QStringLiteral("\n}") << 0
            << -1;
        QTest::newRow("definition")
            << "JavaScript" << "function f() {\n  var s = \"}\";\n  return 1;\n}\nf();" << 0 << 3;
        QTest::newRow("definition, inner")
            << "JavaScript" << "function f() {\n  if (a) {\n    b();\n  }\n}\n" << 1 << 3;
        QTest::newRow("python") << "Python" << "def f():\n    a = 1\n\n    b = 2\n\nx = 3" << 0 << 3;
        QTest::newRow("python, deeper")
            << "Python" << "class A:\n    def f(self):\n        pass\n    def g(self):\n        pass\n" << 1 << 2;
        QTest::newRow("python, no deeper line") << "Python" << "a = 1\nb = 2" << 0 << -1;
        QTest::newRow("yaml") << "YAML" << "a:\n  b: 1\n  c: 2\nd: 3" << 0 << 2;
    }

    void regionEnd()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(int, header);
        QFETCH(int, end);
        QObject owner;
        QTextDocument *document = coloured(language, text, &owner);
        const CodeFolding folding(CodeFolding::kindFor(highlighterOf(document)));
        QVERIFY(folding.foldingKind() != CodeFolding::NoFolding);
        const QTextBlock block = document->findBlockByNumber(header);
        QCOMPARE(folding.startsRegion(block), end != -1);
        const QTextBlock last = folding.regionEnd(block);
        QCOMPARE(last.isValid() ? last.blockNumber() : -1, qMax(end, -1));
        QCOMPARE(folding.fold(block), end >= 0);
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("kind");
        QTest::newRow("C++") << Languages::cpp << int(CodeFolding::Braces);
        QTest::newRow("JavaScript") << "JavaScript" << int(CodeFolding::Regions);
        QTest::newRow("XML") << "XML" << int(CodeFolding::Regions);
        QTest::newRow("Python") << "Python" << int(CodeFolding::Indentation);
        QTest::newRow("YAML") << "YAML" << int(CodeFolding::Indentation);
    }

    void kinds()
    {
        QFETCH(QString, language);
        QObject owner;
        QTextDocument *document = coloured(language, QStringLiteral("x"), &owner);
        QTEST(int(CodeFolding::kindFor(highlighterOf(document))), "kind");
        QCOMPARE(CodeFolding::kindFor(nullptr), CodeFolding::NoFolding);
    }

    // The region around a line, which Ctrl+Shift+[ folds.
    void enclosingHeader_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("header");
        QTest::newRow("own line") << Languages::cpp << cppSample << 2 << 2;
        QTest::newRow("inside") << Languages::cpp << cppSample << 3 << 2;
        QTest::newRow("closing line") << Languages::cpp << cppSample << 4 << 2;
        QTest::newRow("after a region") << Languages::cpp << cppSample << 5 << 1;
        QTest::newRow("outside") << Languages::cpp << cppSample << 7 << -1;
        QTest::newRow("python") << "Python" << "def f():\n    a = 1\n    b = 2\n" << 2 << 0;
    }

    void enclosingHeader()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(int, line);
        QObject owner;
        QTextDocument *document = coloured(language, text, &owner);
        const CodeFolding folding(CodeFolding::kindFor(highlighterOf(document)));
        const QTextBlock header = folding.enclosingHeader(document->findBlockByNumber(line));
        QTEST(header.isValid() ? header.blockNumber() : -1, "header");
    }

    void foldAndUnfold()
    {
        QObject owner;
        QTextDocument *document = coloured(Languages::cpp, QString::fromLatin1(cppSample), &owner);
        // The recovery journal follows contentsChange: folding sends none.
        QSignalSpy changes(document, &QTextDocument::contentsChange);
        const CodeFolding folding(CodeFolding::Braces);
        QVERIFY(folding.fold(document->findBlockByNumber(2)));
        QCOMPARE(shownLines(document), QStringLiteral("+++--+++"));
        QVERIFY(CodeFolding::isFolded(document->findBlockByNumber(2)));
        QVERIFY(folding.fold(document->findBlockByNumber(1)));
        QCOMPARE(shownLines(document), QStringLiteral("++-----+"));
        // The inner fold is still folded when the outer one opens.
        QVERIFY(CodeFolding::unfold(document->findBlockByNumber(1)));
        QCOMPARE(shownLines(document), QStringLiteral("+++--+++"));
        QVERIFY(CodeFolding::unfold(document->findBlockByNumber(2)));
        QCOMPARE(shownLines(document), QStringLiteral("++++++++"));
        QVERIFY(!CodeFolding::unfold(document->findBlockByNumber(1)));
        // Once opened, it is not remembered: the outer fold opens whole.
        QVERIFY(folding.fold(document->findBlockByNumber(1)));
        QVERIFY(CodeFolding::unfold(document->findBlockByNumber(1)));
        QCOMPARE(shownLines(document), QStringLiteral("++++++++"));
        QVERIFY(!folding.fold(document->findBlockByNumber(0)));

        folding.foldAll(document);
        QCOMPARE(shownLines(document), QStringLiteral("++-----+"));
        CodeFolding::unfoldAll(document);
        QCOMPARE(shownLines(document), QStringLiteral("++++++++"));

        // A hidden line is revealed with what hides it.
        folding.fold(document->findBlockByNumber(2));
        folding.fold(document->findBlockByNumber(1));
        QVERIFY(CodeFolding::reveal(document->findBlockByNumber(3)));
        QCOMPARE(shownLines(document), QStringLiteral("++++++++"));
        QVERIFY(!CodeFolding::reveal(document->findBlockByNumber(3)));
        // Folding is no edit.
        QCOMPARE(changes.count(), 0);
        QVERIFY(!document->isModified());
        QVERIFY(!document->isUndoAvailable());
        QCOMPARE(document->toPlainText(), QString::fromLatin1(cppSample));
    }

    // --- In the view ---------------------------------------------------------

    // A click on a marker folds its region; the folded line shows "…" and
    // another click opens it again.
    void clickOnTheMarker()
    {
        const QString path = makeFile(QStringLiteral("click.cpp"), cppSample);
        MdiChild child;
        QVERIFY(child.loadFile(path));
        child.resize(500, 400);
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        auto *column = child.findChild<FoldColumn *>();
        QVERIFY(column);
        QVERIFY(column->isVisible());
        QCOMPARE(column->x(), child.lineNumberAreaWidth() + child.contentsRect().left());
        // The row of line 2 ("if (a) {").
        const QTextBlock block = child.document()->findBlockByNumber(2);
        const QRect row = child.cursorRect(QTextCursor(block));
        // The column painted in part only (as a cursor's blink paints it)
        // still knows where all its markers are.
        column->repaint(0, 0, column->width(), 3);
        QTest::mouseClick(column, Qt::LeftButton, {}, QPoint(column->width() / 2, row.center().y()));
        QCOMPARE(shownLines(child.document()), QStringLiteral("+++--+++"));
        // A click beside a line with no region does nothing.
        const QRect plain = child.cursorRect(QTextCursor(child.document()->findBlockByNumber(0)));
        QTest::mouseClick(column, Qt::LeftButton, {}, QPoint(column->width() / 2, plain.center().y()));
        QCOMPARE(shownLines(child.document()), QStringLiteral("+++--+++"));
        // The folded line ends in "…" drawn after its text.
        const QImage image = child.viewport()->grab().toImage();
        const int textEnd = child.cursorRect([&] {
                                     QTextCursor c(block);
                                     c.movePosition(QTextCursor::EndOfBlock);
                                     return c;
                                 }())
                                .right();
        bool drawn = false;
        for (int x = textEnd + 4; x < image.width() && !drawn; ++x)
            for (int y = row.top(); y <= row.bottom() && !drawn; ++y)
                drawn = qGray(image.pixel(x, y)) > 100;
        QVERIFY2(drawn, "nothing drawn after the folded line");

        QTest::mouseClick(column, Qt::LeftButton, {}, QPoint(column->width() / 2, row.center().y()));
        QCOMPARE(shownLines(child.document()), QStringLiteral("++++++++"));
        QVERIFY(!child.hasUnsavedChanges());
    }

    // Folding changes neither the text nor what a save writes.
    void savesTheWholeText()
    {
        const QByteArray bytes = QByteArray(cppSample) + "\n";
        const QString path = makeFile(QStringLiteral("save.cpp"), bytes);
        MdiChild child;
        QVERIFY(child.loadFile(path));
        child.foldAll();
        QCOMPARE(shownLines(child.document()), QStringLiteral("++-----++"));
        QVERIFY(!child.hasUnsavedChanges());
        QVERIFY(!child.document()->isUndoAvailable());
        // An edit on a shown line, then the save.
        QTextCursor cursor(child.document()->findBlockByNumber(0));
        cursor.insertText(QStringLiteral("static "));
        QVERIFY(child.save());
        QCOMPARE(TestSupport::readFile(path), "static " + bytes);
        QCOMPARE(shownLines(child.document()), QStringLiteral("++-----++"));
        // Undo takes back the edit alone.
        child.undo();
        QCOMPARE(child.toPlainText().toLatin1(), bytes);
    }

    // Whatever puts the cursor on a hidden line unfolds it: 转到行, a find's
    // match, the output's links.
    void theCursorsLineIsShown()
    {
        const QString path = makeFile(QStringLiteral("goto.cpp"), cppSample);
        MdiChild child;
        QVERIFY(child.loadFile(path));
        child.foldAll();
        QVERIFY(!child.document()->findBlockByNumber(3).isVisible());
        child.goTo({4, 3});
        QCOMPARE(child.textCursor().blockNumber(), 3);
        QVERIFY(child.document()->findBlockByNumber(3).isVisible());
        QVERIFY(child.document()->findBlockByNumber(2).isVisible());

        // A selection from a hidden line.
        child.foldAll();
        QTextCursor selection(child.document()->findBlockByNumber(5));
        selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        child.setTextCursor(selection);
        QVERIFY(child.document()->findBlockByNumber(5).isVisible());
    }

    // The arrow keys step over a folded region instead of opening it.
    void arrowKeysStepOverAFold()
    {
        const QString path = makeFile(QStringLiteral("arrows.cpp"), cppSample);
        MdiChild child;
        QVERIFY(child.loadFile(path));
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        QVERIFY(child.folding().fold(child.document()->findBlockByNumber(2)));
        child.setTextCursor(QTextCursor(child.document()->findBlockByNumber(2)));
        QTest::keyClick(&child, Qt::Key_Down);
        QCOMPARE(child.textCursor().blockNumber(), 5);
        QTest::keyClick(&child, Qt::Key_Up);
        QCOMPARE(child.textCursor().blockNumber(), 2);
        QCOMPARE(shownLines(child.document()), QStringLiteral("+++--+++"));
    }

    // A find's match and a link of the output pane on a folded line show it.
    void findAndOutputLinksUnfold()
    {
        const QString path = makeFile(QStringLiteral("links.cpp"), cppSample);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        QVERIFY(child);
        child->foldAll();
        QCOMPARE(shownLines(child->document()), QStringLiteral("++-----+"));

        w.findChild<DialogFind *>()->ui->lineEdit_find->setText(QStringLiteral("a = 1"));
        child->moveCursor(QTextCursor::Start);
        w.ui->action_findNext->trigger();
        QCOMPARE(child->textCursor().selectedText(), QStringLiteral("a = 1"));
        QCOMPARE(child->textCursor().blockNumber(), 3);
        QCOMPARE(shownLines(child->document()), QStringLiteral("++++++++"));

        child->foldAll();
        emit w.ui->textBrowser->anchorClicked(QUrl(QStringLiteral("links.cpp:6:5: error:")));
        QCOMPARE(child->textCursor().blockNumber(), 5);
        QVERIFY(child->document()->findBlockByNumber(5).isVisible());
        QVERIFY(!child->hasUnsavedChanges());
    }

    // Typing on a folded line keeps its fold; a fold whose brace is gone
    // still opens.
    void editsOnAFoldedLine()
    {
        const QString path = makeFile(QStringLiteral("edits.cpp"), cppSample);
        MdiChild child;
        QVERIFY(child.loadFile(path));
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        QVERIFY(child.folding().fold(child.document()->findBlockByNumber(2)));
        QTextCursor cursor(child.document()->findBlockByNumber(2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        child.setTextCursor(cursor);
        // A key on the folded line keeps the fold.
        QTest::keyClicks(&child, QStringLiteral(" "));
        QCOMPARE(shownLines(child.document()), QStringLiteral("+++--+++"));
        // A new line after it opens the fold, which would otherwise hide the
        // lines below the new one.
        QTest::keyClick(&child, Qt::Key_Return);
        QCOMPARE(child.textCursor().blockNumber(), 3);
        QCOMPARE(shownLines(child.document()), QStringLiteral("+++++++++"));

        // The brace of a folded line taken away: the fold still opens.
        child.undo();
        child.undo();
        QCOMPARE(child.toPlainText(), QString::fromLatin1(cppSample));
        QVERIFY(child.folding().fold(child.document()->findBlockByNumber(2)));
        cursor = QTextCursor(child.document()->findBlockByNumber(2));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.deletePreviousChar();
        QVERIFY(!child.folding().startsRegion(child.document()->findBlockByNumber(2)));
        QVERIFY(CodeFolding::isFolded(child.document()->findBlockByNumber(2)));
        child.viewport()->repaint();
        child.unfoldAtCursor();
        child.setTextCursor(QTextCursor(child.document()->findBlockByNumber(2)));
        child.unfoldAtCursor();
        QCOMPARE(shownLines(child.document()), QStringLiteral("++++++++"));
    }

    void foldCommands()
    {
        const QString path = makeFile(QStringLiteral("commands.cpp"), cppSample);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        QVERIFY(child);
        QCOMPARE(w.ui->action_fold->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+[")));
        QCOMPARE(w.ui->action_unfold->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+]")));
        for (const char *entry : {"折叠", "展开", "全部折叠", "全部展开"})
            QVERIFY2(TestSupport::menuEntry(w.ui->menu_5, QString::fromUtf8(entry)), entry);

        // Inside the inner block: the cursor goes to the folded line.
        child->setTextCursor(QTextCursor(child->document()->findBlockByNumber(3)));
        w.ui->action_fold->trigger();
        QCOMPARE(shownLines(child->document()), QStringLiteral("+++--+++"));
        QCOMPARE(child->textCursor().blockNumber(), 2);
        w.ui->action_unfold->trigger();
        QCOMPARE(shownLines(child->document()), QStringLiteral("++++++++"));
        w.ui->action_foldAll->trigger();
        QCOMPARE(shownLines(child->document()), QStringLiteral("++-----+"));
        w.ui->action_unfoldAll->trigger();
        QCOMPARE(shownLines(child->document()), QStringLiteral("++++++++"));
        QVERIFY(!child->hasUnsavedChanges());
    }
};

VARN_TEST_MAIN(TestFolding)
#include "tst_folding.moc"
