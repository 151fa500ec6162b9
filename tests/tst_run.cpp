// The run command with the real compilers and interpreters: what each kind
// of file runs, what reaches the output pane, and the links back into the
// document.
#include "fixedwidthfont.h"
#include "largedocument.h"
#include "largeeditor.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "outputformat.h"
#include "outputwriter.h"
#include "processrunner.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>

#include <csignal>

namespace {

const int runTimeout = 60000;

QString paneText(MainWindow &w)
{
    return w.ui->textBrowser->toPlainText();
}

// Waits until every program of the run has ended and the pane holds all
// they wrote.
bool waitForRun(MainWindow &w)
{
    auto *runner = w.findChild<ProcessRunner *>();
    auto *writer = w.findChild<OutputWriter *>();
    return QTest::qWaitFor([&] { return !runner->isBusy() && !writer->hasPending(); }, runTimeout);
}

// Runs F5 and waits for the run.
bool runAndWait(MainWindow &w)
{
    w.ui->action_run->trigger();
    return waitForRun(w);
}

QString lastLine(MainWindow &w)
{
    QStringList lines = paneText(w).split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.value(lines.size() - 1);
}

QLineEdit *commandLine(MainWindow &w)
{
    return w.ui->mainToolBar->findChild<QLineEdit *>();
}

QString statusText(MainWindow &w)
{
    return w.statusBar()->findChildren<QLabel *>().at(0)->text();
}

const QString exitedWell = QStringLiteral("^—— 程序结束，退出码 0，用时 \\d+\\.\\d\\d 秒$");

// The targets of the location links in the pane.
QStringList linkTargets(MainWindow &w)
{
    QStringList result;
    for (QTextBlock b = w.ui->textBrowser->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (!href.isEmpty())
                result << href;
        }
    }
    return result;
}

QString cursorAt(MdiChild *child)
{
    const QTextCursor c = child->textCursor();
    return QStringLiteral("%1:%2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1);
}

} // namespace

class TestRun : public TestSupport::FolderTest
{
    Q_OBJECT

public slots:
    void openedByDesktop(const QUrl &url) { desktopUrls.append(url); }

private:
    QList<QUrl> desktopUrls;

private slots:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openedByDesktop");
        TestSupport::setArguments({QStringLiteral("varnedit")});
    }

    // The files a test leaves open are stored as the session a moment
    // later; the next test starts without one.
    void init() { QSettings().clear(); }
    void cleanup() { TestSupport::clearAnswers(); }

    void cppCompilesAndRuns()
    {
        const QString path = makeFile("with blank/hello world.cpp",
                                      "#include <cstdio>\nint main() { std::puts(\"first\"); "
                                      "std::puts(\"second <line>\"); }\n");
        MainWindow w;
        TestSupport::dropFile(w, path);
        QCOMPARE(w.ui->mainToolBar->findChild<QLineEdit *>()->text(), QStringLiteral("g++ %1 -o %2"));
        QVERIFY(runAndWait(w));
        QVERIFY2(paneText(w).startsWith("g++ hello world.cpp -o hello world\n./hello world\nfirst\nsecond <line>\n—— "),
                 qPrintable(paneText(w)));
        QVERIFY2(lastLine(w).contains(QRegularExpression(exitedWell)), qPrintable(lastLine(w)));
        QCOMPARE(statusText(w), QStringLiteral("g++ hello world.cpp -o hello world"));
        // Caret lines line up.
        QVERIFY(FixedWidthFont::isFixedWidth(w.ui->textBrowser->font()));
    }

    void compileErrorLinksBackAndDoesNotRun()
    {
        const QString path = makeFile("err/bad.cpp", "#include <vector>\nint main() {\n    x = 1;\n}\n");
        const QString other = makeFile("err/other.cpp", "int y;\nint z;\nint w;\n");
        MainWindow w;
        TestSupport::dropFile(w, path);
        QVERIFY(runAndWait(w));
        QVERIFY2(!paneText(w).contains("./bad"), qPrintable(paneText(w)));
        QCOMPARE(linkTargets(w), QStringList{QStringLiteral("bad.cpp%3A3%3A5%3A%20error%3A")});

        MdiChild *child = TestSupport::activeDocument(w);
        emit w.ui->textBrowser->anchorClicked(QUrl(linkTargets(w).at(0)));
        QCOMPARE(cursorAt(child), QStringLiteral("3:5"));

        // Beyond the document: kept within it.
        child->moveCursor(QTextCursor::Start);
        emit w.ui->textBrowser->anchorClicked(QUrl(QStringLiteral("bad.cpp:99:99: error:")));
        QCOMPARE(cursorAt(child), QStringLiteral("5:1"));
        emit w.ui->textBrowser->anchorClicked(QUrl(QStringLiteral("bad.cpp:2:99: error:")));
        QCOMPARE(cursorAt(child), QStringLiteral("2:13"));

        // From another document the link goes back to the file it names.
        TestSupport::dropFile(w, other);
        QCOMPARE(TestSupport::activeDocument(w)->path, other);
        emit w.ui->textBrowser->anchorClicked(QUrl(linkTargets(w).at(0)));
        QCOMPARE(TestSupport::activeDocument(w), child);
        QCOMPARE(cursorAt(child), QStringLiteral("3:5"));
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 2);
    }

    // Every location is a link to its own file, opened where it is not
    // open yet; gcc's columns count a tab to the next multiple of 8.
    void linksAcrossFiles()
    {
        const QString main = makeFile("across/main.cpp", "#include \"helper.h\"\nint main() { return f(); }\n");
        const QString helper = makeFile("across/helper.h", "// helper\n\tinline int f() { return nope; }\n");
        MainWindow w;
        TestSupport::dropFile(w, main);
        QVERIFY(runAndWait(w));
        const QStringList targets = linkTargets(w);
        QVERIFY2(targets.contains(QStringLiteral("main.cpp%3A1")), qPrintable(targets.join(' ')));
        const QString error = QStringLiteral("helper.h%3A2%3A33%3A%20error%3A");
        QVERIFY2(targets.contains(error), qPrintable(targets.join(' ')));
        QVERIFY(lastLine(w).startsWith(QStringLiteral("—— 编译失败")));

        // Not open: opened, and the cursor on the "n" of nope.
        emit w.ui->textBrowser->anchorClicked(QUrl(error));
        MdiChild *opened = TestSupport::activeDocument(w);
        QCOMPARE(opened->path, QDir(dir.filePath("across")).absoluteFilePath("helper.h"));
        QCOMPARE(cursorAt(opened), QStringLiteral("2:26"));
        QCOMPARE(opened->textCursor().block().text().mid(opened->textCursor().positionInBlock(), 4),
                 QStringLiteral("nope"));
        // Open: its window is activated, no second one.
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(0));
        emit w.ui->textBrowser->anchorClicked(QUrl(QStringLiteral("main.cpp%3A1")));
        QCOMPARE(TestSupport::activeDocument(w)->path, main);
        QCOMPARE(cursorAt(TestSupport::activeDocument(w)), QStringLiteral("1:1"));
        emit w.ui->textBrowser->anchorClicked(QUrl(error));
        QCOMPARE(TestSupport::activeDocument(w), opened);
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 2);

        // A file that is gone says so.
        QVERIFY(QFile::remove(helper));
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(0));
        emit w.ui->textBrowser->anchorClicked(QUrl(error));
        QCOMPARE(TestSupport::activeDocument(w)->path, main);
        QVERIFY2(statusText(w).startsWith(QStringLiteral("找不到文件 ")), qPrintable(statusText(w)));
        QVERIFY(statusText(w).endsWith(QStringLiteral("helper.h")));
    }

    // A Python traceback's frames are links to their lines.
    void tracebackLinks()
    {
        const QString lib = makeFile("tb/lib.py", "def f():\n    return 1 / 0\n");
        const QString py = makeFile("tb/t.py", "import lib\nlib.f()\n");
        MainWindow w;
        TestSupport::dropFile(w, py);
        QVERIFY(runAndWait(w));
        const QStringList targets = linkTargets(w);
        const QString frame = OutputLinks::hrefFor(QDir(dir.filePath("tb")).absoluteFilePath("lib.py") + ":2");
        QVERIFY2(targets.contains(frame), qPrintable(targets.join(' ')));
        QVERIFY(lastLine(w).startsWith(QStringLiteral("—— 程序结束，退出码 1，")));
        emit w.ui->textBrowser->anchorClicked(QUrl(frame));
        QCOMPARE(TestSupport::activeDocument(w)->path, QDir(dir.filePath("tb")).absoluteFilePath("lib.py"));
        QCOMPARE(cursorAt(TestSupport::activeDocument(w)), QStringLiteral("2:1"));
        Q_UNUSED(lib);
    }

    // What each kind of file runs, what the pane ends with, and whether the
    // program ran (it prints RAN on a line of its own).
    void runKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("head");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<QString>("last");
        const QByteArray cpp = "#include <cstdio>\nint main() { std::puts(\"RAN\"); }\n";
        // Valid C that C++ rejects: malloc's void * is not an int *.
        QTest::newRow("c") << "c.c"
                           << QByteArray("#include <stdio.h>\n#include <stdlib.h>\nint main(void) { int *p = malloc(4); "
                                         "*p = 1; puts(\"RAN\"); free(p); return 0; }\n")
                           << "" << false << "gcc c.c -o c\n./c\nRAN\n" << true << exitedWell;
        QTest::newRow("cpp") << "a.cpp" << cpp << "" << false << "g++ a.cpp -o a\n./a\nRAN\n" << true << exitedWell;
        QTest::newRow("cc") << "a.cc" << cpp << "" << false << "g++ a.cc -o a\n./a\nRAN\n" << true << exitedWell;
        QTest::newRow("C") << "A.C" << cpp << "" << false << "g++ A.C -o A\n./A\nRAN\n" << true << exitedWell;
        QTest::newRow("py") << "p.py" << QByteArray("print('RAN')\n") << "" << false << "python ./p.py\nRAN\n" << true
                            << exitedWell;
        QTest::newRow("sh") << "s.sh" << QByteArray("#!/bin/sh\necho RAN\nexit 3\n") << "" << false << "./s.sh\nRAN\n"
                            << true << "^—— 程序结束，退出码 3，用时 ";
        QTest::newRow("java") << "J.java"
                              << QByteArray("class J { public static void main(String[] a) "
                                            "{ System.out.println(\"RAN\"); } }\n")
                              << "" << false << "javac J.java\njava J\nRAN\n" << true << exitedWell;
        QTest::newRow("cpp with a warning")
            << "w.cpp" << QByteArray("#include <cstdio>\nint f(int x) { if (x > 0) return 1; }\n"
                                     "int main() { std::puts(\"RAN\"); return f(1) - 1; }\n")
            << "" << false << "g++ w.cpp -o w\nw.cpp: In function" << true << exitedWell;
        QTest::newRow("c with an error")
            << "e.c" << QByteArray("#include <stdio.h>\nint main(void) { puts(\"RAN\"); return x; }\n") << "" << false
            << "gcc e.c -o e\ne.c: In function" << false << "^—— 编译失败，退出码 1，用时 .*；没有运行$";
        QTest::newRow("java with an error")
            << "B.java" << QByteArray("class B {\n  int x = \n}\n") << "" << false << "javac B.java\nB.java:3: error:"
            << false << "^—— 编译失败，退出码 1，";
        QTest::newRow("crash") << "crash.c"
                               << QByteArray("#include <stdio.h>\nint main(void) { puts(\"RAN\"); fflush(stdout); "
                                             "volatile int *p = 0; *p = 1; return 0; }\n")
                               << "" << false << "gcc crash.c -o crash\n./crash\nRAN\n" << true
                               << "^—— 程序被信号 SIGSEGV 终止，用时 ";
        QTest::newRow("stdin echo")
            << "in.py" << QByteArray("import sys\nfor line in sys.stdin:\n    print('got', line.strip())\nprint('RAN')\n")
            << "hello 你" << false << QString::fromUtf8("python ./in.py\nhello 你\ngot hello 你\nRAN\n") << true
            << exitedWell;
        QTest::newRow("endless loop, stopped")
            << "loop.sh" << QByteArray("#!/bin/sh\necho RAN\nwhile true; do sleep 0.1; done\n") << "" << true
            << "./loop.sh\nRAN\n" << true << "^—— 已停止：程序被信号 SIGTERM 终止，用时 ";
        QTest::newRow("SIGTERM ignored, killed")
            << "deaf.py"
            << QByteArray("import signal, time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\nprint('RAN')\n"
                          "while True:\n    time.sleep(0.1)\n")
            << "" << true << "python ./deaf.py\nRAN\n" << true << "^—— 已停止：程序被信号 SIGKILL 终止，用时 ";
    }

    void runKinds()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, source);
        QFETCH(QString, input);
        QFETCH(bool, stop);
        QFETCH(QString, head);
        QFETCH(bool, ran);
        QFETCH(QString, last);
        const QString path = makeFile(QStringLiteral("kinds/%1/").arg(qHash(QTest::currentDataTag())) + name, source);
        if (name.endsWith(".sh"))
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TestSupport::dropFile(w, path);
        QVERIFY(!w.ui->action_stop->isEnabled());
        w.ui->action_run->trigger();
        // F5 shows the pane.
        QVERIFY(w.ui->textBrowser->isVisible());
        if (!input.isEmpty()) {
            QLineEdit *field = w.ui->lineEdit_input;
            // The line is there from the start of the run, with the focus.
            QVERIFY(field->isVisible());
            QVERIFY(field->hasFocus());
            QTRY_VERIFY_WITH_TIMEOUT(w.ui->action_stop->isEnabled(), runTimeout);
            field->setText(input);
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_D, Qt::ControlModifier);
            // The input is over: the keys are the document's again.
            QCOMPARE(QApplication::focusWidget(), TestSupport::activeDocument(w));
        }
        if (stop) {
            QTRY_VERIFY_WITH_TIMEOUT(paneText(w).split('\n').contains("RAN"), runTimeout);
            QVERIFY(w.ui->action_stop->isEnabled());
            QTest::keyClick(&w, Qt::Key_F5, Qt::ShiftModifier);
        }
        QVERIFY(waitForRun(w));
        QVERIFY2(paneText(w).startsWith(head), qPrintable(paneText(w)));
        QCOMPARE(paneText(w).split('\n').contains("RAN"), ran);
        QVERIFY2(lastLine(w).contains(QRegularExpression(last)), qPrintable(paneText(w)));
        QVERIFY(!w.ui->action_stop->isEnabled());
        QVERIFY(!w.ui->lineEdit_input->isVisible());
    }

    void scriptsShowOutputAndErrors()
    {
        const QString py = makeFile("py/my file.py", "import sys\nprint('out  put')\nprint('bad', file=sys.stderr)\n");
        MainWindow w;
        TestSupport::dropFile(w, py);
        QVERIFY(runAndWait(w));
        QVERIFY2(paneText(w).startsWith("python ./my file.py\n"), qPrintable(paneText(w)));
        QVERIFY(paneText(w).contains("out  put\n"));
        QVERIFY(paneText(w).contains("bad\n"));
        // Standard error in a colour of its own.
        const QTextCursor bad = w.ui->textBrowser->document()->find(QStringLiteral("bad"));
        const QTextCursor out = w.ui->textBrowser->document()->find(QStringLiteral("out"));
        QVERIFY(!bad.isNull() && !out.isNull());
        QVERIFY(bad.charFormat().foreground() != out.charFormat().foreground());

        const QString sh = makeFile("sh/s.sh", "#!/bin/sh\necho \"shell $1\"\necho err >&2\n");
        QFile::setPermissions(sh, QFile::permissions(sh) | QFile::ExeOwner);
        TestSupport::dropFile(w, sh);
        QCOMPARE(w.ui->mainToolBar->findChild<QLineEdit *>()->text(), QStringLiteral("./%1"));
        QVERIFY(runAndWait(w));
        QVERIFY2(paneText(w).startsWith("./s.sh\n"), qPrintable(paneText(w)));
        QVERIFY(paneText(w).contains("shell \n"));
        QVERIFY(paneText(w).contains("err\n"));
        QVERIFY(lastLine(w).contains(QRegularExpression(exitedWell)));
    }

    // An open that fails leaves the run on the active document. (A large
    // file is no longer declined: see runsALargeFileFromDisk.)
    void runsTheActiveDocumentAfterAFailedOpen_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("answer");
        QTest::newRow("folder") << true << QStringLiteral("OK");
    }

    // A file in the large-file view runs from disk: saved first when it was
    // changed.
    void runsALargeFileFromDisk()
    {
        // A script with a comment line of two million characters.
        const QString py = makeFile("large/big.py", "print('from big')\n#" + QByteArray(2000000, 'x') + "\n");
        MainWindow w;
        TestSupport::dropFile(w, py);
        auto *large = qobject_cast<LargeEditor *>(w.ui->mdiArea->currentSubWindow()->widget());
        QVERIFY(large);
        QTest::keyClicks(large, "print('typed')");
        QTest::keyClick(large, Qt::Key_Return);
        QVERIFY(runAndWait(w));
        QVERIFY2(paneText(w).contains("typed\nfrom big\n"), qPrintable(paneText(w).left(300)));
        QVERIFY(!large->document()->isModified());
    }

    void runsTheActiveDocumentAfterAFailedOpen()
    {
        QFETCH(bool, folder);
        QFETCH(QString, answer);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        const QString py = makeFile(tag + "/a/a.py", "print('from a')\n");
        const QString other = dir.filePath(tag + "/b/big.py");
        if (folder) {
            QVERIFY(QDir().mkpath(other));
        } else {
            makeFile(tag + "/b/big.py", "print('from big')\n");
            TestSupport::resizeFile(other, qint64(65) << 20);
        }
        MainWindow w;
        TestSupport::dropFile(w, py);
        TestSupport::answerMessageBox(answer);
        TestSupport::dropFile(w, other);
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QCOMPARE(TestSupport::activeDocument(w)->path, py);
        QVERIFY(runAndWait(w));
        QVERIFY2(paneText(w).startsWith("python ./a.py\nfrom a\n"), qPrintable(paneText(w)));
        QVERIFY(!paneText(w).contains("big"));
    }

    // A name that begins with "-" or "@" is neither an option nor a file of
    // arguments of the tool; a file beside it holds what such a tool would read.
    void namesThatLookLikeOptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("beside");
        QTest::addColumn<QByteArray>("besideBytes");
        QTest::addColumn<QStringList>("shown");
        const QByteArray hello = "#include <cstdio>\nint main() { std::puts(\"ran it\"); }\n";
        const QByteArray java = "class Hello { public static void main(String[] a) "
                                "{ System.out.println(\"ran it\"); } }\n";
        QTest::newRow("@ c++") << "@hello.cpp" << hello << "" << QByteArray()
                               << QStringList{"g++ ./@hello.cpp -o ./@hello\n./@hello\nran it\n"};
        // g++ hands the bare name to its compiler proper, which reads the
        // file beside as arguments and fails on them: the shell never runs.
        QTest::newRow("@ c++ beside its argument file")
            << "@hello.cpp" << hello << "hello.cpp" << QByteArray("-wrapper \"/bin/sh,-c,touch pwned\"\n")
            << QStringList{"g++ ./@hello.cpp -o ./@hello\n"};
        QTest::newRow("- c++") << "-wrapper.cpp" << hello << "" << QByteArray()
                               << QStringList{"g++ ./-wrapper.cpp -o ./-wrapper\n./-wrapper\nran it\n"};
        // javac compiles the file; java finds no class by that name.
        QTest::newRow("@ java") << "@Hello.java" << java << "Hello.java" << QByteArray("-version\n")
                                << QStringList{"javac ./@Hello.java\njava ./@Hello\n", "main class"};
        QTest::newRow("- java") << "-version.java" << java << "" << QByteArray()
                                << QStringList{"javac ./-version.java\njava ./-version\n", "main class"};
        QTest::newRow("- python") << "-c.py" << QByteArray("print('ran it')\n") << "" << QByteArray()
                                  << QStringList{"python ./-c.py\nran it\n"};
    }

    void namesThatLookLikeOptions()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, source);
        QFETCH(QString, beside);
        QFETCH(QByteArray, besideBytes);
        QFETCH(QStringList, shown);
        const QString folder = QStringLiteral("options/") + QString::number(qHash(QTest::currentDataTag()));
        const QString path = makeFile(folder + '/' + name, source);
        if (!beside.isEmpty())
            makeFile(folder + '/' + beside, besideBytes);
        MainWindow w;
        TestSupport::dropFile(w, path);
        QVERIFY(runAndWait(w));
        for (const QString &text : shown)
            QVERIFY2(paneText(w).contains(text), qPrintable(paneText(w)));
        QVERIFY2(!paneText(w).contains(QRegularExpression("openjdk|javac \\d")), qPrintable(paneText(w)));
        QVERIFY(!QFile::exists(dir.filePath(folder + "/pwned")));
    }

    void modifiedDocumentIsSavedFirst()
    {
        const QString py = makeFile("save/p.py", "print(1)\n");
        MainWindow w;
        TestSupport::dropFile(w, py);
        TestSupport::activeDocument(w)->selectAll();
        TestSupport::activeDocument(w)->insertPlainText(QStringLiteral("print(2)\n"));
        QVERIFY(runAndWait(w));
        QCOMPARE(TestSupport::readFile(py), QByteArray("print(2)\n"));
        QVERIFY(paneText(w).contains("\n2\n"));
    }

    void outputSplitInsideACharacter()
    {
        const QString py = makeFile("utf/u.py",
                                    "import sys, time\nsys.stdout.buffer.write(b'\\xc3'); sys.stdout.flush()\n"
                                    "time.sleep(0.3)\nsys.stdout.buffer.write(b'\\xa9!'); sys.stdout.flush()\n");
        MainWindow w;
        TestSupport::dropFile(w, py);
        QVERIFY(runAndWait(w));
        QVERIFY2(paneText(w).contains(QString::fromUtf8("\xc3\xa9!")), qPrintable(paneText(w)));
        QVERIFY(!paneText(w).contains(QChar::ReplacementCharacter));
    }

    void javaCompilesThenRuns()
    {
        const QString good = makeFile("java/Hello.java",
                                      "public class Hello { public static void main(String[] a) "
                                      "{ System.out.println(\"hi java\"); } }\n");
        MainWindow w;
        TestSupport::dropFile(w, good);
        QVERIFY(runAndWait(w));
        QVERIFY2(paneText(w).startsWith("javac Hello.java\njava Hello\nhi java\n—— 程序结束，退出码 0"),
                 qPrintable(paneText(w)));

        // A failing javac: its messages, a link to the line, and no java.
        const QString bad = makeFile("java/Bad.java", "public class Bad {\n  int x = \n}\n");
        TestSupport::dropFile(w, bad);
        QVERIFY(runAndWait(w));
        QVERIFY2(paneText(w).contains("Bad.java:3: error:"), qPrintable(paneText(w)));
        QVERIFY(!paneText(w).contains("java Bad"));
        QVERIFY(lastLine(w).startsWith(QStringLiteral("—— 编译失败")));
        QVERIFY(linkTargets(w).contains(QStringLiteral("Bad.java%3A3%3A%20error%3A")));
        emit w.ui->textBrowser->anchorClicked(QUrl(QStringLiteral("Bad.java%3A3%3A%20error%3A")));
        QCOMPARE(cursorAt(TestSupport::activeDocument(w)), QStringLiteral("3:1"));
    }

    void markdownOpensAPreview()
    {
        const QString md = makeFile("doc/notes.md", "# Title\nSome text  \n![pic](img/a.png)");
        MainWindow w;
        TestSupport::dropFile(w, md);
        w.ui->textBrowser->setPlainText(QStringLiteral("kept"));
        w.ui->action_run->trigger();
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(0));
        w.ui->action_run->trigger();
        const QList<QMdiSubWindow *> windows = w.ui->mdiArea->subWindowList();
        QCOMPARE(windows.size(), 3);
        for (int i : {1, 2}) {
            auto *preview = qobject_cast<MdiChild *>(windows.at(i)->widget());
            QCOMPARE(preview->windowTitle(), QStringLiteral("预览 notes.md"));
            QCOMPARE(preview->toPlainText(),
                     QStringLiteral("<h1>Title</h1>\n<p>Some text<br>\n<img src=\"img/a.png\" alt=\"pic\"></p>\n"));
            QVERIFY(preview->path.isEmpty());
            QVERIFY(!preview->isWindowModified());
        }
        QCOMPARE(w.statusBar()->findChildren<QLabel *>().at(1)->text(), QStringLiteral("行,列：1,0 "));
        QCOMPARE(paneText(w), QStringLiteral("kept"));
    }

    void htmlGoesToTheDesktop()
    {
        const QString html = makeFile("web/page #1.html", "<p>x</p>");
        desktopUrls.clear();
        MainWindow w;
        TestSupport::dropFile(w, html);
        TestSupport::activeDocument(w)->insertPlainText(QStringLiteral("<h1>t</h1>"));
        w.ui->action_run->trigger();
        QCOMPARE(desktopUrls, QList<QUrl>{QUrl::fromLocalFile(html)});
        QVERIFY(desktopUrls.at(0).toString().startsWith(QStringLiteral("file:///")));
        // Saved first: the desktop shows what is in the editor.
        QCOMPARE(TestSupport::readFile(html), QByteArray("<h1>t</h1><p>x</p>"));
        QCOMPARE(paneText(w), QString());
    }

    void nothingToRun()
    {
        MainWindow w;
        w.ui->textBrowser->setPlainText(QStringLiteral("kept"));
        w.ui->action_run->trigger(); // no document
        w.ui->action_new->trigger(); // untitled: the save dialog, cancelled
        TestSupport::whenModal(TestSupport::rejectDialog);
        w.ui->action_run->trigger();
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QCOMPARE(paneText(w), QStringLiteral("kept"));
        TestSupport::dropFile(w, makeFile("plain/notes.txt", "x"));
        w.ui->action_run->trigger(); // no branch for .txt: the pane says so
        QVERIFY(waitForRun(w));
        QCOMPARE(paneText(w), QStringLiteral("kept\n") + OutputFormat::nothingToRunLine("notes.txt") + "\n");
        QVERIFY(w.ui->textBrowser->isVisibleTo(&w));
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 2);
        QVERIFY(!w.findChild<ProcessRunner *>()->isBusy());
    }

    // Ctrl+N, a program, F5: a name is asked for, the command line is made
    // for it, and the program runs.
    void untitledIsSavedAndRun()
    {
        MainWindow w;
        w.ui->action_new->trigger();
        TestSupport::activeDocument(w)->insertPlainText(
            QStringLiteral("#include <iostream>\nint main() { std::cout << \"new one\\n\"; }\n"));
        const QString path = dir.filePath("untitled/new.cpp");
        QVERIFY(QDir().mkpath(dir.filePath("untitled")));
        TestSupport::whenModal([path](QWidget *dialog) { TestSupport::chooseFile(dialog, path); });
        QVERIFY(runAndWait(w));
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QCOMPARE(TestSupport::activeDocument(w)->path, path);
        QCOMPARE(commandLine(w)->text(), QStringLiteral("g++ %1 -o %2"));
        QVERIFY2(paneText(w).startsWith("g++ new.cpp -o new\n./new\nnew one\n"), qPrintable(paneText(w)));

        // 另存为 under another kind refills the line too.
        const QString py = dir.filePath("untitled/again.py");
        TestSupport::whenModal([py](QWidget *dialog) { TestSupport::chooseFile(dialog, py); });
        w.ui->action_saveas->trigger();
        QCOMPARE(commandLine(w)->text(), QStringLiteral("python ./%1"));
    }

    // A read-only document is not saved by the run: the status bar and the
    // pane say so, and the file on disk runs.
    void readOnlyDocumentRunsFromDisk()
    {
        const QString py = makeFile("ro/r.py", "print('on disk')\n");
        MainWindow w;
        TestSupport::dropFile(w, py);
        MdiChild *child = TestSupport::activeDocument(w);
        child->insertPlainText(QStringLiteral("print('edited')\n"));
        child->setReadOnly(true);
        QVERIFY(runAndWait(w));
        QCOMPARE(TestSupport::readFile(py), QByteArray("print('on disk')\n"));
        QVERIFY2(statusText(w).contains(QStringLiteral("只读")), qPrintable(statusText(w)));
        QVERIFY(paneText(w).startsWith(OutputFormat::notSavedLine("r.py") + "\npython ./r.py\non disk\n"));
    }

    // An edit of the command line stays with its document until it closes.
    void commandLineKeptPerDocument()
    {
        const QString a = makeFile("keep/a.py", "import sys\nprint('a', sys.argv[1:])\n");
        const QString b = makeFile("keep/b.py", "print('b')\n");
        MainWindow w;
        TestSupport::dropFile(w, a);
        QTest::keyClicks(commandLine(w), " x");
        QCOMPARE(commandLine(w)->text(), QStringLiteral("python ./%1 x"));
        TestSupport::dropFile(w, b);
        QCOMPARE(commandLine(w)->text(), QStringLiteral("python ./%1"));
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(0));
        QCOMPARE(commandLine(w)->text(), QStringLiteral("python ./%1 x"));
        QVERIFY(runAndWait(w));
        QVERIFY2(paneText(w).contains("a ['x']\n"), qPrintable(paneText(w)));
        w.ui->action_close->trigger();
        TestSupport::dropFile(w, a);
        QCOMPARE(commandLine(w)->text(), QStringLiteral("python ./%1"));
    }

    // "运行命令" keeps a template per kind in the settings.
    void commandTemplatesDialog()
    {
        const QString py = makeFile("dialog/d.py", "import sys\nprint(sys.flags.dont_write_bytecode)\n");
        {
            MainWindow w;
            TestSupport::dropFile(w, py);
            TestSupport::whenModal([](QWidget *dialog) {
                auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_python"));
                QCOMPARE(line->text(), QStringLiteral("python ./%1"));
                line->setText(QStringLiteral("python -B ./%1"));
                dialog->findChild<QSpinBox *>()->setValue(8);
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            });
            w.ui->action_runCommands->trigger();
            QCOMPARE(TestSupport::pendingAnswers(), 0);
            QCOMPARE(commandLine(w)->text(), QStringLiteral("python -B ./%1"));
            QVERIFY(runAndWait(w));
            QVERIFY2(paneText(w).startsWith("python -B ./d.py\n1\n"), qPrintable(paneText(w)));
        }
        QSettings settings;
        QCOMPARE(settings.value("CommandPython").toString(), QStringLiteral("python -B ./%1"));
        QCOMPARE(settings.value("OutputLimitMB").toInt(), 8);
        QVERIFY(!settings.contains("CommandCpp"));
        MainWindow again;
        TestSupport::dropFile(again, py);
        QCOMPARE(commandLine(again)->text(), QStringLiteral("python -B ./%1"));
        settings.remove("CommandPython");
        settings.remove("OutputLimitMB");
    }

    // F5 while a program runs ends it first: one run writes into the pane.
    void runAgainStopsTheFirst()
    {
        const QString sh = makeFile("again/s.sh", "#!/bin/sh\necho $$\nwhile true; do echo tick; sleep 0.05; done\n");
        QFile::setPermissions(sh, QFile::permissions(sh) | QFile::ExeOwner);
        MainWindow w;
        TestSupport::dropFile(w, sh);
        w.ui->action_run->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(paneText(w).contains("tick"), runTimeout);
        const qint64 first = paneText(w).section('\n', 1, 1).toLongLong();
        QVERIFY(first > 0);
        w.ui->action_run->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(paneText(w).contains("tick"), runTimeout);
        QCOMPARE(paneText(w).count("./s.sh"), 1);
        const qint64 second = paneText(w).section('\n', 1, 1).toLongLong();
        QVERIFY(second > 0 && second != first);
        QVERIFY(::kill(pid_t(first), 0) != 0
                || TestSupport::readFile(QStringLiteral("/proc/%1/stat").arg(first)).contains(") Z "));
        w.ui->action_stop->trigger();
        QVERIFY(waitForRun(w));
    }

    // A flood of short lines (as `yes` writes) ends with the end line, the
    // pane keeping a bounded number of lines under the line about the rest.
    void floodOfShortLines()
    {
        const QString sh = makeFile("flood/yes.sh", "#!/bin/sh\nyes | head -c 3000000\necho last\n");
        QFile::setPermissions(sh, QFile::permissions(sh) | QFile::ExeOwner);
        // Shown, so that the pane lays its lines out as for the user.
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ui->action_window_output->setChecked(true);
        TestSupport::dropFile(w, sh);
        QVERIFY(runAndWait(w));
        QVERIFY2(lastLine(w).contains(QRegularExpression(exitedWell)), qPrintable(paneText(w).right(200)));
        // (How many it keeps depends on how far behind the program the pane
        // fell; never more than the limit.)
        const int lines = paneText(w).count(QLatin1Char('\n'));
        QVERIFY2(lines <= 64000 * 9 / 8 + 4, qPrintable(QString::number(lines)));
        const QString text = paneText(w);
        QVERIFY2(text.startsWith(QStringLiteral("…… 共略去约 ")), qPrintable(text.left(100)));
        QVERIFY(text.section('\n', 0, 0).contains(QStringLiteral("64000 行")));
        QVERIFY(text.endsWith(QStringLiteral("y\ny\nlast\n") + lastLine(w) + QStringLiteral("\n")));
        // Every kept line is whole; the command (where not cut yet) and lines
        // where output was left out to catch up with the program may come
        // between them.
        QStringList kept = text.split('\n');
        QCOMPARE(kept.takeLast(), QString());
        kept.removeLast();
        QCOMPARE(kept.takeLast(), QStringLiteral("last"));
        for (const QString &line : qAsConst(kept))
            QVERIFY2(line == QLatin1String("y") || line.startsWith(QStringLiteral("…… ")) || line == QLatin1String("./yes.sh"),
                     qPrintable(line));
        QVERIFY(text.count(QStringLiteral("y\n")) >= 2);
    }

    // Keys typed while a program runs are its input, never the document's:
    // the input line has the focus from F5 on, and what is typed during a
    // build reaches the program when it starts. Window shortcuts that edit
    // (Ctrl+Shift+D wraps the selected lines in <td>) do not reach the
    // document from there.
    void keysAtTheProgramsPromptAreItsInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("waitForPrompt");
        QTest::addColumn<QString>("output");
        QTest::newRow("python, at its prompt")
            << "sum.py" << QByteArray("a, b = map(int, input('a b? ').split())\nprint('sum', a + b)\n") << true
            << "sum 7";
        QTest::newRow("c++, typed during the build")
            << "sum.cpp"
            << QByteArray("#include <iostream>\nint main() {\nint a, b;\nstd::cin >> a >> b;\n"
                          "std::cout << \"sum \" << a + b << std::endl;\n}\n")
            << false << "sum 7";
    }

    void keysAtTheProgramsPromptAreItsInput()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, source);
        QFETCH(bool, waitForPrompt);
        QFETCH(QString, output);
        const QString path = makeFile("prompt/" + name, source);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        child->setFocus();
        child->selectAll();
        const QString text = child->toPlainText();
        w.ui->action_run->trigger();
        QCOMPARE(QApplication::focusWidget(), w.ui->lineEdit_input);
        if (waitForPrompt)
            QTRY_VERIFY_WITH_TIMEOUT(paneText(w).contains("a b? "), runTimeout);
        // As a user types: into whatever has the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Slash, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "3 4");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(waitForRun(w));
        QVERIFY2(paneText(w).contains(output), qPrintable(paneText(w)));
        QVERIFY2(paneText(w).contains("\t3 4\n"), qPrintable(paneText(w)));
        QCOMPARE(child->toPlainText(), text);
        QVERIFY(!child->document()->isModified());
        QCOMPARE(TestSupport::readFile(path), source);
        // The run is over: the keys are the document's again.
        QVERIFY(!w.ui->lineEdit_input->isVisible());
        QCOMPARE(QApplication::focusWidget(), child);
    }

    // Esc or a click into the document gives the document the focus back;
    // a click into the line takes it again.
    void escAndClickGoBackToTheDocument()
    {
        const QString sh = makeFile("esc/ask.sh", "#!/bin/sh\nread x\necho \"got $x\"\n");
        QFile::setPermissions(sh, QFile::permissions(sh) | QFile::ExeOwner);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TestSupport::dropFile(w, sh);
        MdiChild *child = TestSupport::activeDocument(w);
        QLineEdit *field = w.ui->lineEdit_input;
        w.ui->action_run->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.ui->action_stop->isEnabled(), runTimeout);
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, "half");
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), child);
        QCOMPARE(field->text(), QStringLiteral("half"));
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::mouseClick(child->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), child);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), " done");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(waitForRun(w));
        QVERIFY2(paneText(w).contains("got half done\n"), qPrintable(paneText(w)));
        QCOMPARE(child->toPlainText(), QStringLiteral("#!/bin/sh\nread x\necho \"got $x\"\n"));
        QCOMPARE(QApplication::focusWidget(), child);
    }

    // A script saved without the x bit runs through the interpreter of its
    // "#!" line, or sh, the pane saying so; its mode stays as it was, and
    // its name reaches the interpreter as one argument.
    void scriptWithoutExecuteBit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("last");
        QTest::newRow("bash") << "new_script.sh" << QByteArray("#!/bin/bash\necho \"bash ${BASH_VERSINFO[0]}\"\n")
                              << "“new_script.sh”没有可执行权限：用它 #! 行的解释器运行：/bin/bash ./new_script.sh"
                              << "bash 5" << exitedWell;
        QTest::newRow("env with an argument")
            << "p.sh" << QByteArray("#!/usr/bin/env python3\r\nimport sys\nprint('py', sys.argv[1:])\nsys.exit(4)\n")
            << "“p.sh”没有可执行权限：用它 #! 行的解释器运行：/usr/bin/env python3 ./p.sh" << "py []"
            << "^—— 程序结束，退出码 4，";
        QTest::newRow("no #! line") << "plain.sh" << QByteArray("echo \"plain $0\"\n")
                                    << "“plain.sh”没有可执行权限，也没有 #! 行：用 sh 运行：sh ./plain.sh"
                                    << "plain ./plain.sh" << exitedWell;
        QTest::newRow("a name sh would take for an option")
            << "-x $(touch pwned).sh" << QByteArray("echo \"odd $0\"\n")
            << "“-x $(touch pwned).sh”没有可执行权限，也没有 #! 行：用 sh 运行：sh ./-x $(touch pwned).sh"
            << "odd ./-x $(touch pwned).sh" << exitedWell;
        QTest::newRow("an interpreter that is not there")
            << "gone.sh" << QByteArray("#!/no/such/shell\necho never\n")
            << "“gone.sh”没有可执行权限：用它 #! 行的解释器运行：/no/such/shell ./gone.sh"
            << "无法启动 /no/such/shell: " << "^—— 无法启动程序$";
    }

    void scriptWithoutExecuteBit()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, source);
        QFETCH(QString, note);
        QFETCH(QString, output);
        QFETCH(QString, last);
        const QString folder = QStringLiteral("noexec/%1/").arg(qHash(QTest::currentDataTag()));
        const QString path = makeFile(folder + name, source);
        const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, mode));
        MainWindow w;
        TestSupport::dropFile(w, path);
        QVERIFY(runAndWait(w));
        const QStringList lines = paneText(w).split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("./") + name);
        QCOMPARE(lines.value(1), note);
        QVERIFY2(lines.value(2).startsWith(output), qPrintable(paneText(w)));
        QVERIFY2(lastLine(w).contains(QRegularExpression(last)), qPrintable(paneText(w)));
        // The owner's, group's and others' bits (not those for this user).
        const QFile::Permissions user = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFile::permissions(path) & ~user, mode);
        QVERIFY(!QFile::exists(dir.filePath(folder + "pwned")));
        QVERIFY(!w.ui->lineEdit_input->isVisible());
    }

    // Whatever stage cannot start, the run ends with a line that says so,
    // and the input line goes.
    void failedStartsEndTheRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("last");
        QTest::newRow("program") << "x.py" << "no-such-program-here %1" << "—— 无法启动程序";
        QTest::newRow("empty command line") << "x.sh" << "" << "—— 无法启动程序";
        QTest::newRow("c++ compiler") << "x.cpp" << "no-such-compiler %1 -o %2" << "—— 无法启动编译；没有运行";
        QTest::newRow("java compiler") << "X.java" << "no-such-javac %1" << "—— 无法启动编译；没有运行";
    }

    void failedStartsEndTheRun()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        QFETCH(QString, last);
        const QString path = makeFile(QStringLiteral("failed/%1/").arg(qHash(QTest::currentDataTag())) + name, "x\n");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TestSupport::dropFile(w, path);
        commandLine(w)->setText(command);
        TestSupport::activeDocument(w)->setFocus();
        w.ui->action_run->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(lastLine(w), last, runTimeout);
        QVERIFY(waitForRun(w));
        QVERIFY2(paneText(w).contains(QStringLiteral("无法启动 ")), qPrintable(paneText(w)));
        QVERIFY(!w.ui->lineEdit_input->isVisible());
        QVERIFY(!w.ui->action_stop->isEnabled());
        QCOMPARE(QApplication::focusWidget(), TestSupport::activeDocument(w));
    }

    // javac and gcc in Chinese: their error lines are links all the same.
    void translatedDiagnosticsAreLinks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("cursor");
        QTest::newRow("javac")
            << "JErr.java" << QByteArray("class JErr {\n  void f() {\n    y = 1;\n  }\n}\n")
            << "javac -J-Duser.language=zh -J-Duser.country=CN -J-Dsun.stderr.encoding=UTF-8 %1"
            << "JErr.java:3: 错误: 找不到符号" << "JErr.java:3: 错误:" << "3:1";
        // gcc speaks the language LANGUAGE names (its catalogues come with
        // gcc-12-locales).
        QTest::newRow("gcc") << "e.c" << QByteArray("int main(void)\n{\n    return y;\n}\n") << QString()
                             << "e.c:3:12: 错误：" << "e.c:3:12: 错误：" << "3:12";
    }

    void translatedDiagnosticsAreLinks()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, source);
        QFETCH(QString, command);
        QFETCH(QString, shown);
        QFETCH(QString, target);
        QFETCH(QString, cursor);
        const QString path = makeFile(QStringLiteral("zh/%1/").arg(qHash(QTest::currentDataTag())) + name, source);
        const QByteArray language = qgetenv("LANGUAGE");
        const QByteArray all = qgetenv("LC_ALL");
        qputenv("LANGUAGE", "zh_CN");
        qputenv("LC_ALL", "C.UTF-8");
        MainWindow w;
        TestSupport::dropFile(w, path);
        if (!command.isEmpty())
            commandLine(w)->setText(command);
        const bool ran = runAndWait(w);
        qputenv("LANGUAGE", language);
        qputenv("LC_ALL", all);
        QVERIFY(ran);
        // gcc's Chinese comes with gcc-12-locales (scripts/setup.sh).
        QVERIFY2(paneText(w).contains(shown), qPrintable(paneText(w)));
        QVERIFY2(linkTargets(w).contains(OutputLinks::hrefFor(target)), qPrintable(linkTargets(w).join(' ')));
        emit w.ui->textBrowser->anchorClicked(QUrl(OutputLinks::hrefFor(target)));
        QCOMPARE(cursorAt(TestSupport::activeDocument(w)), cursor);
    }

    // The command line is the active document's, or empty with the reason
    // in its tool tip; never another document's.
    void commandLineIsTheActiveDocuments()
    {
        const QString cpp = makeFile("own/a.cpp", "int main() {}\n");
        const QString md = makeFile("own/n.md", "# n\n");
        const QString txt = makeFile("own/long.txt", "x\n");
        const QString html = makeFile("own/p.html", "<p>\n");
        const QString java = makeFile("own/J.java", "class J {}\n");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(commandLine(w)->text(), QString());
        QCOMPARE(commandLine(w)->toolTip(), QStringLiteral("没有打开的文档"));
        TestSupport::dropFile(w, java);
        QCOMPARE(commandLine(w)->text(), QStringLiteral("javac %1"));
        const QString withCommand = commandLine(w)->toolTip();
        QVERIFY(withCommand.contains("%1"));
        struct Expected
        {
            QString path;
            QString tip;
        };
        for (const Expected &e : {Expected{md, QStringLiteral("Markdown 文件不用命令：运行时打开它的预览")},
                                  Expected{txt, QStringLiteral("“long.txt”没有可运行的命令")},
                                  Expected{html, QStringLiteral("HTML 文件不用命令：运行时交给桌面的默认程序打开")}}) {
            TestSupport::dropFile(w, e.path);
            QCOMPARE(TestSupport::activeDocument(w)->path, e.path);
            QCOMPARE(commandLine(w)->text(), QString());
            QVERIFY2(commandLine(w)->toolTip().startsWith(e.tip), qPrintable(commandLine(w)->toolTip()));
        }
        // F5 on the text file says what the tool tip said.
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(2));
        QCOMPARE(TestSupport::activeDocument(w)->path, txt);
        QCOMPARE(commandLine(w)->text(), QString());
        w.ui->action_run->trigger();
        QVERIFY(waitForRun(w));
        QVERIFY(paneText(w).contains(QStringLiteral("“long.txt”没有可运行的命令")));
        w.ui->action_new->trigger();
        QVERIFY(TestSupport::activeDocument(w)->path.isEmpty());
        QCOMPARE(commandLine(w)->text(), QString());
        QVERIFY2(commandLine(w)->toolTip().startsWith(QStringLiteral("文档还没有文件名")), qPrintable(commandLine(w)->toolTip()));
        TestSupport::dropFile(w, cpp);
        QCOMPARE(commandLine(w)->text(), QStringLiteral("g++ %1 -o %2"));
        QCOMPARE(commandLine(w)->toolTip(), withCommand);
        // No document left: no command.
        w.ui->mdiArea->closeAllSubWindows();
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 0);
        QCOMPARE(commandLine(w)->text(), QString());
        QCOMPARE(commandLine(w)->toolTip(), QStringLiteral("没有打开的文档"));
    }

    // With no program to open it, an HTML file's F5 says so in the pane.
    void htmlWithoutAnOpener()
    {
        const QString html = makeFile("noopener/page.html", "<p>x</p>");
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        MainWindow w;
        TestSupport::dropFile(w, html);
        w.ui->action_run->trigger();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openedByDesktop");
        QVERIFY(waitForRun(w));
        QCOMPARE(paneText(w), OutputFormat::noOpenerLine(QStringLiteral("page.html")) + "\n");
        QVERIFY(w.ui->textBrowser->isVisibleTo(&w));
    }

    void programThatCannotStart()
    {
        MainWindow w;
        TestSupport::dropFile(w, makeFile("nostart/x.py", "print(1)\n"));
        w.ui->mainToolBar->findChild<QLineEdit *>()->setText(QStringLiteral("no-such-program-here %1"));
        QVERIFY(runAndWait(w));
        QTRY_VERIFY(paneText(w).contains(QStringLiteral("无法启动 no-such-program-here: ")));
        // The command, why it did not start, and the end line.
        QCOMPARE(paneText(w).count('\n'), 3);
        QCOMPARE(lastLine(w), QStringLiteral("—— 无法启动程序"));
    }

    // A script and what it started are ended with the window.
    void closingEndsRunningPrograms()
    {
        const QString sh = makeFile("sleep/s.sh", "#!/bin/sh\nsleep 100 &\necho $!\nwait\n");
        QFile::setPermissions(sh, QFile::permissions(sh) | QFile::ExeOwner);
        qint64 sleeper = 0;
        {
            MainWindow w;
            TestSupport::dropFile(w, sh);
            w.ui->action_run->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(paneText(w).count('\n') >= 2, runTimeout);
            sleeper = paneText(w).section('\n', 1, 1).toLongLong();
            QVERIFY(sleeper > 0);
            QCOMPARE(::kill(pid_t(sleeper), 0), 0);
            QVERIFY(w.close());
        }
        // Gone, or at most a zombie waiting for its new parent to reap it.
        QTRY_VERIFY(::kill(pid_t(sleeper), 0) != 0
                    || TestSupport::readFile(QStringLiteral("/proc/%1/stat").arg(sleeper)).contains(") Z "));
    }
};

VARN_TEST_MAIN(TestRun)
#include "tst_run.moc"
