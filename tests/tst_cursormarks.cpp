// The marks at the cursor: its line (高亮当前行) and the bracket that
// matches the one beside it; the layers of extra selections they are in.
#include "bracketmatch.h"
#include "editorsettings.h"
#include "highlighter.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "selectionlayers.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QPlainTextDocumentLayout>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>

namespace {

QTextEdit::ExtraSelection selectionAt(QTextDocument *document, int from, int to)
{
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(document);
    selection.cursor.setPosition(from);
    selection.cursor.setPosition(to, QTextCursor::KeepAnchor);
    return selection;
}

QStringList spans(const QList<QTextEdit::ExtraSelection> &selections)
{
    QStringList result;
    for (const QTextEdit::ExtraSelection &s : selections)
        result << QStringLiteral("%1-%2").arg(s.cursor.selectionStart()).arg(s.cursor.selectionEnd());
    return result;
}

} // namespace

class TestCursorMarks : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }
    void cleanup() { TestSupport::clearAnswers(); }

    // A layer replaces only its own selections, and the list is kept in
    // the layers' drawing order.
    void mergedLayers()
    {
        QTextDocument document(QStringLiteral("0123456789"));
        using namespace SelectionLayers;
        QList<QTextEdit::ExtraSelection> list;
        list = merged(list, FindMarks, {selectionAt(&document, 2, 3), selectionAt(&document, 5, 6)});
        list = merged(list, SelectionLayers::BracketMatch, {selectionAt(&document, 7, 8)});
        list = merged(list, CurrentLine, {selectionAt(&document, 0, 0)});
        QCOMPARE(spans(list), QStringList({"0-0", "2-3", "5-6", "7-8"}));
        list = merged(list, FindMarks, {selectionAt(&document, 4, 5)});
        QCOMPARE(spans(list), QStringList({"0-0", "4-5", "7-8"}));
        list = merged(list, CurrentLine, {});
        QCOMPARE(spans(list), QStringList({"4-5", "7-8"}));
        QVERIFY(list.first().format.hasProperty(FindMarks));
        QVERIFY(!list.first().format.hasProperty(SelectionLayers::BracketMatch));
    }

    void bracketMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("code");
        QTest::addColumn<int>("bracket");
        QTest::addColumn<int>("match");
        QTest::newRow("after the cursor") << "f(a[1])" << 1 << true << 1 << 6;
        QTest::newRow("before the cursor") << "f(a[1])" << 7 << true << 6 << 1;
        QTest::newRow("square") << "f(a[1])" << 3 << true << 3 << 5;
        QTest::newRow("nested of a kind") << "((x)(y))" << 0 << true << 0 << 7;
        QTest::newRow("no bracket") << "f(a)" << 0 << true << -1 << -1;
        QTest::newRow("no match") << "f(a" << 1 << true << 1 << -1;
        QTest::newRow("string ignored") << "(\")\")" << 0 << true << 0 << 4;
        QTest::newRow("char ignored") << "(')')" << 0 << true << 0 << 4;
        QTest::newRow("comment ignored") << "( /* ) */ )" << 0 << true << 0 << 10;
        QTest::newRow("line comment ignored") << "{ // }\n}" << 0 << true << 0 << 7;
        QTest::newRow("block comment over lines") << "{\n/* }\n*/\n}" << 0 << true << 0 << 10;
        QTest::newRow("backwards over lines") << "{\n/* }\n*/\n}" << 11 << true << 10 << 0;
        QTest::newRow("in a string: none") << "\"(\" ()" << 1 << true << -1 << -1;
        QTest::newRow("other language: every bracket") << "(\")\")" << 0 << false << 0 << 2;
    }

    void bracketMatch()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(bool, code);
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        if (code)
            new Highlighter(&document);
        document.setPlainText(text);
        const BracketMatch::Pair pair = BracketMatch::at(&document, position, code);
        QTEST(pair.bracket, "bracket");
        QTEST(pair.match, "match");
    }

    // A bracket whose match lies farther than the limit has none: the
    // search stops there, however long the text.
    void bracketSearchIsBounded()
    {
        QTextDocument document;
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        new Highlighter(&document);
        document.setPlainText(QLatin1Char('(') + QString(3000, QLatin1Char('\n')) + QLatin1Char(')'));
        QCOMPARE(BracketMatch::at(&document, 0, true, 1000).match, -1);
        QCOMPARE(BracketMatch::at(&document, 0, true, 10000).match, 3001);
        // Nor is a line longer than the limit read.
        document.setPlainText(QStringLiteral("f(") + QString(5000, QLatin1Char('x')) + QLatin1Char(')'));
        QCOMPARE(BracketMatch::at(&document, 1, true, 1000).match, -1);
        QCOMPARE(BracketMatch::at(&document, 1, true, 10000).match, 5002);
    }

    void currentLineAndBracketsInTheView()
    {
        MdiChild child;
        child.setPlainText(QStringLiteral("int f(int a)\n{\n    return a;\n}"));
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        QVERIFY(child.highlightsCurrentLine());
        QTextCursor cursor(child.document()->findBlockByNumber(2));
        child.setTextCursor(cursor);
        QList<QTextEdit::ExtraSelection> line = SelectionLayers::layer(&child, SelectionLayers::CurrentLine);
        QCOMPARE(line.size(), 1);
        QCOMPARE(line.first().cursor.blockNumber(), 2);
        QVERIFY(line.first().format.property(QTextFormat::FullWidthSelection).toBool());
        // Not the background itself, on a dark background and a light one.
        QVERIFY(line.first().format.background().color() != child.palette().color(QPalette::Base));
        // Typing on the line keeps the mark on it; another line takes it.
        QTest::keyClicks(&child, QStringLiteral("x"));
        QCOMPARE(SelectionLayers::layer(&child, SelectionLayers::CurrentLine).first().cursor.blockNumber(), 2);
        child.moveCursor(QTextCursor::Start);
        line = SelectionLayers::layer(&child, SelectionLayers::CurrentLine);
        QCOMPARE(line.size(), 1);
        QCOMPARE(line.first().cursor.blockNumber(), 0);

        // The bracket after the cursor and its match.
        child.moveCursor(QTextCursor::Start);
        child.moveCursor(QTextCursor::NextBlock);
        QCOMPARE(spans(SelectionLayers::layer(&child, SelectionLayers::BracketMatch)),
                 QStringList({"13-14", QStringLiteral("%1-%2").arg(child.toPlainText().size() - 1).arg(child.toPlainText().size())}));
        child.moveCursor(QTextCursor::NextBlock);
        QVERIFY(SelectionLayers::layer(&child, SelectionLayers::BracketMatch).isEmpty());

        child.setHighlightCurrentLine(false);
        QVERIFY(SelectionLayers::layer(&child, SelectionLayers::CurrentLine).isEmpty());
        child.moveCursor(QTextCursor::End);
        QVERIFY(SelectionLayers::layer(&child, SelectionLayers::CurrentLine).isEmpty());
    }

    // 高亮当前行 holds for every document and is kept.
    void settingIsKept()
    {
        QVERIFY(EditorSettings::highlightCurrentLine(QSettings()));
        {
            MainWindow w;
            QVERIFY(w.ui->action_highlightCurrentLine->isChecked());
            w.ui->action_new->trigger();
            MdiChild *child = TestSupport::activeDocument(w);
            QVERIFY(child && child->highlightsCurrentLine());
            w.ui->action_highlightCurrentLine->trigger();
            QVERIFY(!child->highlightsCurrentLine());
            QVERIFY(SelectionLayers::layer(child, SelectionLayers::CurrentLine).isEmpty());
        }
        QVERIFY(!EditorSettings::highlightCurrentLine(QSettings()));
        MainWindow again;
        QVERIFY(!again.ui->action_highlightCurrentLine->isChecked());
        again.ui->action_new->trigger();
        QVERIFY(!TestSupport::activeDocument(again)->highlightsCurrentLine());
        QVERIFY(SelectionLayers::layer(TestSupport::activeDocument(again), SelectionLayers::CurrentLine).isEmpty());
    }
};

VARN_TEST_MAIN(TestCursorMarks)
#include "tst_cursormarks.moc"
