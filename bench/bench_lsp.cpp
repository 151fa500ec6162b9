// The language services with the real clangd, in a shown main window:
//  - the first diagnostics of a 200-line C file with one error after it
//    opens (clangd cold, i.e. its first document, and warm), and after a
//    keystroke that mends the error and one that makes it again;
//  - the messages sent to the server while 100 characters are typed into a
//    4 MB C++ file, at 12 ms a key (xdotool's pace) and at 100 ms a key;
//  - the UI thread's time for one keystroke in that file with the server
//    attached and with the services off;
//  - Ctrl+Space to the popup in the 200-line C file (the median of 10);
//  - the editor's CPU time over 3 idle seconds with the servers running.
// Run: bench_lsp   (needs clangd; prints what it measured)
#include "benchsupport.h"
#include "codeassist.h"
#include "completionpopup.h"
#include "diagnosticsview.h"
#include "editorassist.h"
#include "languageservices.h"
#include "lspclient.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using BenchSupport::ms;

// Spins the event loop until `done` or `timeoutMs`; the milliseconds it
// took, -1 on the timeout.
double waitFor(const std::function<bool()> &done, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return ms(timer);
}

// The event loop for that long, asleep between events (no busy wait: the
// CPU figures count only what the editor does).
void settle(int msToWait)
{
    QEventLoop loop;
    QTimer::singleShot(msToWait, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray cFile(bool withError)
{
    QByteArray text = "#include <stdio.h>\n\n";
    for (int i = 0; text.count('\n') < 190; ++i)
        text += "static int f" + QByteArray::number(i) + "(int v)\n{\n    return v * " + QByteArray::number(i)
                + ";\n}\n\n";
    text += "int main(void)\n{\n    int total = f1(2);\n";
    text += withError ? "    printf(\"%d\\n\", total + undeclared);\n" : "    printf(\"%d\\n\", total + 1);\n";
    text += "    return 0;\n}\n";
    return text;
}

double cpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    QApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("clangd")).isEmpty()) {
        std::printf("clangd is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    MainWindow window;
    window.resize(1000, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    // First diagnostics, cold and warm.
    for (const char *round : {"cold", "warm"}) {
        const QString path = dir.filePath(QStringLiteral("check-%1.c").arg(round));
        TestSupport::writeFile(path, cFile(true));
        QElapsedTimer timer;
        timer.start();
        TestSupport::dropFile(window, path);
        MdiChild *child = TestSupport::activeDocument(window);
        DiagnosticsView *view = CodeAssist::assistOf(child)->diagnostics();
        const double opened = waitFor([view] { return view->errorCount() >= 1; });
        std::printf("first diagnostics of a 200-line C file (%s clangd): %.0f ms after the open\n", round,
                    opened < 0 ? -1 : ms(timer));
        if (QLatin1String(round) == QLatin1String("warm")) {
            const QTextCursor cursor = child->document()->find(QStringLiteral("undeclared"));
            child->setTextCursor(cursor);
            timer.start();
            QTest::keyClick(child, '1');
            waitFor([view] { return view->errorCount() == 0; });
            std::printf("diagnostics after a keystroke that mends the error: %.0f ms\n", ms(timer));
            QTest::keyClick(child, Qt::Key_Backspace);
            timer.start();
            QTest::keyClick(child, 'u');
            waitFor([view] { return view->errorCount() >= 1; });
            std::printf("diagnostics after a keystroke that makes an error: %.0f ms\n", ms(timer));

            // Completion after Ctrl+Space, at "pri" in main.
            QVector<double> latencies;
            for (int i = 0; i < 10; ++i) {
                child->moveCursor(QTextCursor::End);
                child->moveCursor(QTextCursor::Up);
                child->moveCursor(QTextCursor::Up);
                child->moveCursor(QTextCursor::EndOfLine);
                QTest::keyClick(child, Qt::Key_Return);
                QTest::keyClicks(child, "pr");
                EditorAssist *assist = CodeAssist::assistOf(child);
                assist->popup()->hide();
                timer.start();
                window.findChild<QAction *>(QStringLiteral("action_complete"))->trigger();
                waitFor([assist] { return assist->popup()->isOpen(); }, 5000);
                latencies.append(ms(timer));
                QTest::keyClick(child, Qt::Key_Escape);
                QTextCursor line(child->textCursor());
                line.select(QTextCursor::BlockUnderCursor);
                line.removeSelectedText();
            }
            std::printf("completion popup after Ctrl+Space in a 200-line C file: %.0f ms (median of 10)\n",
                        BenchSupport::median(latencies));
        }
    }

    // A 4 MB C++ file: messages while typing, and the UI thread's cost of a key.
    const QString big = dir.filePath(QStringLiteral("big.cpp"));
    TestSupport::writeFile(big, BenchSupport::cppSample(4 << 20).toUtf8());
    TestSupport::dropFile(window, big);
    MdiChild *child = TestSupport::activeDocument(window);
    waitFor([child] { return !child->isLoading(); }, 60000);
    LanguageServices *services = window.findChild<LanguageServices *>();
    waitFor([services, child] { return services->hasServer(child->documentModel()); });
    settle(2000);
    DiagnosticsView *bigView = CodeAssist::assistOf(child)->diagnostics();
    const double found = waitFor([bigView] { return bigView->errorCount() + bigView->warningCount() > 0; }, 20000);
    std::printf("the 4 MB C++ file's diagnostics: %d errors, %d warnings, %.0f ms after it had its server\n",
                bigView->errorCount(), bigView->warningCount(), found);
    QTextCursor middle(child->document());
    middle.setPosition(child->document()->characterCount() / 2);
    middle.movePosition(QTextCursor::EndOfBlock);
    child->setTextCursor(middle);
    for (int pace : {12, 100}) {
        LspClient *client = services->clientOf(child->documentModel());
        const int before = client->messagesSent();
        for (int i = 0; i < 100; ++i) {
            QTest::keyClick(child, char('a' + i % 26));
            settle(pace);
        }
        settle(1500);
        std::printf("messages sent while typing 100 characters into a 4 MB C++ file at %d ms a key: %d\n", pace,
                    client->messagesSent() - before);
    }
    auto keyCost = [child] {
        QVector<double> times;
        for (int i = 0; i < 200; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(child, char('a' + i % 26));
            times.append(ms(timer));
            QCoreApplication::processEvents();
        }
        // What the batches send comes after the keys: included.
        QElapsedTimer timer;
        timer.start();
        settle(1200);
        return BenchSupport::median(times);
    };
    const double with = keyCost();
    // The whole cost of a key on the UI thread, the sending included: the
    // CPU time of 100 keys and the batches they cause.
    double cpu = cpuSeconds();
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(child, 'x');
        settle(12);
    }
    settle(1500);
    const double cpuWith = cpuSeconds() - cpu;
    window.findChild<QAction *>(QStringLiteral("action_languageServices"))->trigger();
    settle(500);
    const double without = keyCost();
    cpu = cpuSeconds();
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(child, 'x');
        settle(12);
    }
    settle(1500);
    const double cpuWithout = cpuSeconds() - cpu;
    std::printf("keystroke in a 4 MB C++ file on the UI thread: %.3f ms with clangd attached, %.3f ms without "
                "(median of 200)\n",
                with, without);
    std::printf("CPU time of 100 keystrokes at 12 ms a key and their messages: %.1f ms with clangd, %.1f ms "
                "without (%.3f ms a key more)\n",
                cpuWith * 1000, cpuWithout * 1000, (cpuWith - cpuWithout) * 10);
    window.findChild<QAction *>(QStringLiteral("action_languageServices"))->trigger();
    waitFor([services, child] { return services->hasServer(child->documentModel()); });
    settle(3000);

    // Idle: no timer of the editor's left running (the cursor's blink is
    // Qt's, with the services or without).
    for (const char *state : {"with clangd running", "with the services off"}) {
        cpu = cpuSeconds();
        QElapsedTimer idle;
        idle.start();
        settle(3000);
        std::printf("editor CPU while idle %s: %.2f %% over %.1f s\n", state,
                    100 * (cpuSeconds() - cpu) / (idle.elapsed() / 1000.0), idle.elapsed() / 1000.0);
        if (services->isEnabled()) {
            window.findChild<QAction *>(QStringLiteral("action_languageServices"))->trigger();
            settle(500);
        }
    }
    window.findChild<QAction *>(QStringLiteral("action_languageServices"))->trigger();
    waitFor([services, child] { return services->hasServer(child->documentModel()); });
    settle(1000);

    TestSupport::whenModal([](QWidget *box) { TestSupport::pressButton(box, QStringLiteral("不保存")); });
    for (int i = 0; i < 4; ++i)
        TestSupport::whenModal([](QWidget *box) { TestSupport::pressButton(box, QStringLiteral("不保存")); });
    QElapsedTimer quit;
    quit.start();
    window.close();
    std::printf("quit with clangd running: %.0f ms\n", ms(quit));
    TestSupport::clearAnswers();
    return 0;
}
