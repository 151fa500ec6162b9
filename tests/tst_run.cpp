// The run command with the real compilers and interpreters: what each kind
// of file runs, what reaches the output pane, and the links back into the
// document.
#include "mainwindow.h"
#include "mdichild.h"
#include "outputpane.h"
#include "outputwriter.h"
#include "processrunner.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QDesktopServices>
#include <QFontInfo>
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
        QVERIFY(QFontInfo(w.ui->textBrowser->font()).fixedPitch());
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
        const QString frame = OutputPane::hrefFor(QDir(dir.filePath("tb")).absoluteFilePath("lib.py") + ":2");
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
            QTRY_VERIFY_WITH_TIMEOUT(field->isVisible(), runTimeout);
            QVERIFY(w.ui->action_stop->isEnabled());
            field->setFocus();
            field->setText(input);
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_D, Qt::ControlModifier);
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

    // An open that is declined or fails leaves the run on the active document.
    void runsTheActiveDocumentAfterAFailedOpen_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("answer");
        QTest::newRow("large file declined") << false << QStringLiteral("否");
        QTest::newRow("folder") << true << QStringLiteral("OK");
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
        QCOMPARE(paneText(w), QStringLiteral("kept\n") + OutputPane::nothingToRunLine("notes.txt") + "\n");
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
        QVERIFY(paneText(w).startsWith(OutputPane::notSavedLine("r.py") + "\npython ./r.py\non disk\n"));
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

    void programThatCannotStart()
    {
        MainWindow w;
        TestSupport::dropFile(w, makeFile("nostart/x.py", "print(1)\n"));
        w.ui->mainToolBar->findChild<QLineEdit *>()->setText(QStringLiteral("no-such-program-here %1"));
        QVERIFY(runAndWait(w));
        QTRY_VERIFY(paneText(w).contains(QStringLiteral("无法启动 no-such-program-here: ")));
        QCOMPARE(paneText(w).count('\n'), 2);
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
