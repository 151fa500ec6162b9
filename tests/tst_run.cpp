// The run command with the real compilers and interpreters: what each kind
// of file runs, what reaches the output pane, and the links back into the
// document.
#include "mainwindow.h"
#include "mdichild.h"
#include "processrunner.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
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

// Runs F5 and waits until every program it started has ended.
bool runAndWait(MainWindow &w)
{
    w.ui->action_run->trigger();
    auto *runner = w.findChild<ProcessRunner *>();
    const bool ended = QTest::qWaitFor([&] { return !runner->isBusy(); }, runTimeout);
    QCoreApplication::processEvents();
    return ended;
}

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
        QCOMPARE(paneText(w), QStringLiteral("g++ hello world.cpp -o hello world\n./hello world\nfirst\nsecond <line>\n\n"));
        QCOMPARE(w.statusBar()->findChildren<QLabel *>().at(0)->text(),
                 QStringLiteral("g++ hello world.cpp -o hello world"));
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

        // A location in another file moves nothing there.
        TestSupport::dropFile(w, other);
        emit w.ui->textBrowser->anchorClicked(QUrl(linkTargets(w).at(0)));
        QCOMPARE(cursorAt(TestSupport::activeDocument(w)), QStringLiteral("1:1"));
    }

    void warningStopsTheRun()
    {
        const QString path = makeFile("warn/w.c", "#include <stdio.h>\n#warning careful\nint main(void) { puts(\"RAN\"); return 0; }\n");
        MainWindow w;
        TestSupport::dropFile(w, path);
        QVERIFY(runAndWait(w));
        QVERIFY(paneText(w).contains("careful"));
        QVERIFY(!paneText(w).contains("RAN"));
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

        const QString sh = makeFile("sh/s.sh", "#!/bin/sh\necho \"shell $1\"\necho err >&2\n");
        QFile::setPermissions(sh, QFile::permissions(sh) | QFile::ExeOwner);
        TestSupport::dropFile(w, sh);
        QCOMPARE(w.ui->mainToolBar->findChild<QLineEdit *>()->text(), QStringLiteral("./%1"));
        QVERIFY(runAndWait(w));
        QCOMPARE(paneText(w), QStringLiteral("./s.sh\nshell \n\nerr\n"));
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
            QFile big(other);
            QVERIFY(big.resize(qint64(65) << 20));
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
        QCOMPARE(paneText(w), QStringLiteral("javac Hello.java\njava Hello\nhi java\n\n"));

        // A failing javac: its messages, a link to the line, and java all the same.
        const QString bad = makeFile("java/Bad.java", "public class Bad {\n  int x = \n}\n");
        TestSupport::dropFile(w, bad);
        QVERIFY(runAndWait(w));
        QVERIFY2(paneText(w).contains("Bad.java:3: error:"), qPrintable(paneText(w)));
        QVERIFY(paneText(w).contains("\njava Bad\n"));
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
        w.ui->action_run->trigger();
        QCOMPARE(desktopUrls, QList<QUrl>{QUrl::fromLocalFile(html)});
        QCOMPARE(paneText(w), QString());
    }

    void nothingToRun()
    {
        MainWindow w;
        w.ui->textBrowser->setPlainText(QStringLiteral("kept"));
        w.ui->action_run->trigger(); // no document
        w.ui->action_new->trigger(); // untitled
        w.ui->action_run->trigger();
        TestSupport::dropFile(w, makeFile("plain/notes.txt", "x"));
        w.ui->action_run->trigger(); // no branch for .txt
        QCOMPARE(paneText(w), QStringLiteral("kept"));
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 2);
        QVERIFY(!w.findChild<ProcessRunner *>()->isBusy());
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
