// The editor with the real language servers, clangd and pylsp: a file
// with an undeclared name is underlined on that line, mending it removes
// the underline, and 转到定义 (or Ctrl+click) on a call goes to the function. Skipped
// where a server is not installed.
#include "codeassist.h"
#include "diagnosticsview.h"
#include "editorassist.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "selectionlayers.h"
#include "splitview.h"
#include "testsupport.h"

#include <QSettings>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QStandardPaths>
#include <QTextBlock>

class TestLspServers : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    void init()
    {
        TestSupport::clearAnswers();
        // A case that switched 语言服务 off leaves the next one its default.
        QSettings().clear();
    }

    void undeclaredNameAndDefinition_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("errorLine");
        QTest::addColumn<int>("callLine");
        QTest::addColumn<int>("definitionLine");
        QTest::newRow("clangd") << "clangd" << "check.c"
                                << QByteArray("#include <stdio.h>\n"
                                              "\n"
                                              "int square(int v)\n"
                                              "{\n"
                                              "    return v * v;\n"
                                              "}\n"
                                              "\n"
                                              "int main(void)\n"
                                              "{\n"
                                              "    printf(\"%d\\n\", square(3) + undeclared);\n"
                                              "    return 0;\n"
                                              "}\n")
                                << 9 << 9 << 2;
        QTest::newRow("pylsp") << "pylsp" << "check.py"
                               << QByteArray("def square(v):\n"
                                             "    return v * v\n"
                                             "\n"
                                             "\n"
                                             "print(square(3) + undeclared)\n")
                               << 4 << 4 << 0;
    }

    void undeclaredNameAndDefinition()
    {
        QFETCH(QString, server);
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(int, errorLine);
        QFETCH(int, callLine);
        QFETCH(int, definitionLine);
        if (QStandardPaths::findExecutable(server).isEmpty())
            QSKIP("the language server is not installed");
        const QString path = makeFile(name, text);
        MainWindow window;
        window.show();
        TestSupport::dropFile(window, path);
        MdiChild *child = TestSupport::activeDocument(window);
        QVERIFY(child);
        EditorAssist *assist = CodeAssist::assistOf(child);
        QVERIFY(assist);
        DiagnosticsView *diagnostics = assist->diagnostics();
        QTRY_VERIFY_WITH_TIMEOUT(diagnostics->errorCount() >= 1, 30000);
        const int undeclared = child->document()->findBlockByNumber(errorLine).position()
                               + child->document()->findBlockByNumber(errorLine).text().indexOf("undeclared");
        QVERIFY(!diagnostics->tipAt(undeclared).isEmpty());
        QVERIFY2(diagnostics->tipAt(undeclared).contains("undeclared"), qPrintable(diagnostics->tipAt(undeclared)));
        bool onLine = false;
        for (const QTextEdit::ExtraSelection &mark : SelectionLayers::layer(child, SelectionLayers::Diagnostics))
            onLine = onLine || mark.cursor.block().blockNumber() == errorLine;
        QVERIFY(onLine);
        QVERIFY(window.findChild<QLabel *>("diagnosticsCount")->text().contains("个错误"));

        // The second view of a split shows the same underline, then goes.
        window.findChild<QAction *>("action_splitSideBySide")->trigger();
        QVERIFY(child->parentWidget());
        const QList<MdiChild *> views = child->parentWidget()->findChildren<MdiChild *>();
        QCOMPARE(views.size(), 2);
        MdiChild *other = views.at(0) == child ? views.at(1) : views.at(0);
        QVERIFY(CodeAssist::assistOf(other));
        QTRY_VERIFY(!SelectionLayers::layer(other, SelectionLayers::Diagnostics).isEmpty());
        window.findChild<QAction *>("action_splitSideBySide")->trigger();
        QTRY_COMPARE(child->parentWidget()->findChildren<MdiChild *>().size(), 1);

        // Mended: no more underline on that line.
        QTextCursor cursor(child->document());
        cursor.setPosition(undeclared);
        cursor.setPosition(undeclared + int(strlen("undeclared")), QTextCursor::KeepAnchor);
        cursor.insertText("1");
        QTRY_COMPARE_WITH_TIMEOUT(diagnostics->errorCount(), 0, 30000);
        QCOMPARE(window.findChild<QLabel *>("diagnosticsCount")->text(), QString());

        // 转到定义 on the call, then back.
        const QTextBlock call = child->document()->findBlockByNumber(callLine);
        cursor.setPosition(call.position() + call.text().indexOf("square") + 2);
        child->setTextCursor(cursor);
        const int callPosition = cursor.position();
        window.findChild<QAction *>("action_gotoDefinition")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(child->textCursor().blockNumber(), definitionLine, 30000);
        window.findChild<QAction *>("action_goBack")->trigger();
        QCOMPARE(child->textCursor().position(), callPosition);
        // Ctrl+click on the call does the same.
        cursor.setPosition(callPosition);
        QTest::mouseClick(child->viewport(), Qt::LeftButton, Qt::ControlModifier, child->cursorRect(cursor).center());
        QTRY_COMPARE_WITH_TIMEOUT(child->textCursor().blockNumber(), definitionLine, 30000);
        TestSupport::answerMessageBox("不保存");
        window.close();
        TestSupport::clearAnswers();
    }

    // Without a compilation database a C file is checked as C17 (typeof is
    // a GNU word there) with its own folder to include from.
    void cFallbackFlags()
    {
        if (QStandardPaths::findExecutable("clangd").isEmpty())
            QSKIP("clangd is not installed");
        makeFile("flags/mylocal.h", "#define LOCAL 0\n");
        const QString path = makeFile("flags/main.c", "#include <mylocal.h>\n"
                                                      "int main(void)\n"
                                                      "{\n"
                                                      "    int x = LOCAL;\n"
                                                      "    typeof(x) y = x;\n"
                                                      "    return y;\n"
                                                      "}\n");
        MainWindow window;
        window.show();
        TestSupport::dropFile(window, path);
        MdiChild *child = TestSupport::activeDocument(window);
        QVERIFY(child);
        DiagnosticsView *diagnostics = CodeAssist::assistOf(child)->diagnostics();
        QTRY_VERIFY_WITH_TIMEOUT(diagnostics->errorCount() >= 1, 30000);
        QStringList lines;
        for (const QTextEdit::ExtraSelection &mark : SelectionLayers::layer(child, SelectionLayers::Diagnostics))
            lines.append(QString::number(mark.cursor.block().blockNumber()));
        lines.removeDuplicates();
        // The include is found; the typeof line is wrong (and what follows from it).
        QVERIFY2(!lines.contains("0"), qPrintable(diagnostics->tipAt(0)));
        QCOMPARE(lines.value(0), QStringLiteral("4"));
        const int typeofAt = child->document()->findBlockByNumber(4).position() + 4;
        QVERIFY2(diagnostics->tipAt(typeofAt).contains("typeof"), qPrintable(diagnostics->tipAt(typeofAt)));
        window.close();
    }

    // The tool bar's symbol list from clangd: a member only declared in its
    // class is there too (the editor's own finder lists definitions only);
    // choosing it goes to it; with 语言服务 off the list is the editor's own.
    void symbolListFromClangd()
    {
        if (QStandardPaths::findExecutable("clangd").isEmpty())
            QSKIP("clangd is not installed");
        const QString path = makeFile("shapes.cpp", "class Counter\n"
                                                    "{\n"
                                                    "public:\n"
                                                    "    int value() const { return m; }\n"
                                                    "    void set(int v);\n"
                                                    "private:\n"
                                                    "    int m = 0;\n"
                                                    "};\n"
                                                    "\n"
                                                    "void Counter::set(int v)\n"
                                                    "{\n"
                                                    "    m = v;\n"
                                                    "}\n");
        MainWindow window;
        // Wide enough for the whole tool bar.
        window.resize(1600, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TestSupport::dropFile(window, path);
        MdiChild *child = TestSupport::activeDocument(window);
        QVERIFY(child);
        auto *combo = window.findChild<QComboBox *>("comboBox_symbols");
        QVERIFY(combo);
        auto items = [combo] {
            QStringList list;
            for (int i = 0; i < combo->count(); ++i)
                list << combo->itemText(i);
            return list;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(items().contains("  Counter::set()"), qPrintable(items().join(", ")), 30000);
        QCOMPARE(items().first(), QStringLiteral("class Counter"));
        combo->activated(int(items().indexOf("  Counter::set()")));
        QCOMPARE(child->textCursor().blockNumber(), 4);
        QCOMPARE(child->textCursor().positionInBlock(), 9);
        window.findChild<QAction *>("action_languageServices")->trigger();
        QTRY_COMPARE(items(), (QStringList{"class Counter", "  Counter::value()", "Counter::set()"}));
        window.close();
    }

    // Split, the second view shows the document's diagnostics too, the
    // status bar counts them while it is the one in use, and F8 there goes
    // to the error in that view.
    void diagnosticsInTheSecondView()
    {
        if (QStandardPaths::findExecutable("clangd").isEmpty())
            QSKIP("clangd is not installed");
        const QString path = makeFile("split.c", "int main(void)\n"
                                                 "{\n"
                                                 "    return undeclared;\n"
                                                 "}\n");
        MainWindow window;
        window.resize(900, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        TestSupport::dropFile(window, path);
        MdiChild *first = TestSupport::activeDocument(window);
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(CodeAssist::assistOf(first)->diagnostics()->errorCount() >= 1, 30000);
        window.findChild<QAction *>("action_splitSideBySide")->trigger();
        SplitView *split = SplitView::of(window.findChild<QMdiArea *>()->currentSubWindow());
        QVERIFY(split);
        MdiChild *second = split->second();
        EditorAssist *assist = CodeAssist::assistOf(second);
        QVERIFY(assist);
        QVERIFY(assist->diagnostics()->errorCount() >= 1);
        bool onLine = false;
        for (const QTextEdit::ExtraSelection &mark : SelectionLayers::layer(second, SelectionLayers::Diagnostics))
            onLine = onLine || mark.cursor.block().blockNumber() == 2;
        QVERIFY(onLine);
        split->switchView();
        QCOMPARE(SplitView::activeView(window.findChild<QMdiArea *>()->currentSubWindow()), second);
        QVERIFY(window.findChild<QLabel *>("diagnosticsCount")->text().contains("个错误"));
        second->moveCursor(QTextCursor::Start);
        first->moveCursor(QTextCursor::Start);
        window.findChild<QAction *>("action_nextDiagnostic")->trigger();
        QCOMPARE(second->textCursor().blockNumber(), 2);
        QCOMPARE(first->textCursor().blockNumber(), 0);
        TestSupport::answerMessageBox("不保存");
        window.close();
        TestSupport::clearAnswers();
    }
};

VARN_TEST_MAIN(TestLspServers)
#include "tst_lspservers.moc"
