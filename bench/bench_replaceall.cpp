// Replace-all in a large document as the user runs it: a 1 MB C++ file with
// 10,000 matches, loaded and coloured in a shown main window, "全部替换"
// from the find dialog. Every replacement stays its own undo step. With
// "headers", 20 MB (or MB) of the system's C++ headers instead, every
// "typename" replaced by "typenames" (about 58,000 of them).
// Run: bench_replaceall [rounds [matches | headers [MB]]]
#include "dialogfind.h"
#include "benchsupport.h"
#include "mainwindow.h"
#include "testsupport.h"
#include "mdichild.h"
#include "textsearch.h"
#include "ui_dialogfind.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// About 1 MB of C++ with exactly `matches` occurrences of "counter".
QByteArray sampleSource(int matches)
{
    const QByteArray plain =
        "static void tick(Widget *w, double step) // moves it along\n"
        "{\n"
        "    for (int i = 0; i < 10; ++i)\n"
        "        w->setName(QStringLiteral(\"tick\"));\n"
        "}\n";
    const QByteArray withMatch = "    int counter = value(); /* one match */\n";
    QByteArray text;
    const int size = 1024 * 1024;
    const int plainPerMatch = (size / matches - withMatch.size()) / plain.size() + 1;
    for (int m = 0; m < matches; ++m) {
        text += withMatch;
        if (m % plainPerMatch == 0)
            text += plain;
    }
    while (text.size() < size)
        text += plain;
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const bool headers = argc > 2 && QByteArray(argv[2]) == "headers";
    int matches = argc > 2 && !headers ? std::atoi(argv[2]) : 10000;
    const qint64 headerMb = headers && argc > 3 ? std::atoi(argv[3]) : 20;
    const QString term = headers ? QStringLiteral("typename") : QStringLiteral("counter");
    const QString replacement = headers ? QStringLiteral("typenames") : QStringLiteral("tally");
    // The main window opens its command line as files: it gets none.
    int appArgc = 1;
    QApplication app(appArgc, argv);
    const QString file = home.filePath("big.cpp");
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        const QByteArray source = headers ? BenchSupport::systemCpp(headerMb << 20) : sampleSource(matches);
        out.write(source);
        if (headers)
            matches = QString::fromUtf8(source).count(term);
    }

    QVector<double> replaceMs, cpuReplaceMs, loadMs, bareDocMs, bareEditMs, settleMs, cpuSettleMs;
    for (int round = 0; round < rounds; ++round) {
        MainWindow w;
        w.resize(1000, 700);
        w.show();
        QElapsedTimer timer;
        timer.start();
        TestSupport::dropFile(w, file);
        auto *child = qobject_cast<MdiChild *>(w.ui->mdiArea->currentSubWindow()->widget());
        while (child->isLoading())
            QApplication::processEvents();
        {
            // The bare cost of the text going in, for scale.
            QPlainTextEdit bare;
            QElapsedTimer t;
            t.start();
            bare.setPlainText(child->toPlainText());
            loadMs.append(t.nsecsElapsed() / 1e6);
        }
        QApplication::processEvents();
        {
            // The same replacements, each its own undo step, in a document
            // nobody shows or follows, and in a bare shown editor: Qt's own
            // part of the work.
            QTextDocument bareDocument;
            bareDocument.setPlainText(child->toPlainText());
            QElapsedTimer t;
            t.start();
            TextSearch::replaceAll(&bareDocument, TextSearch::Query(term), replacement);
            bareDocMs.append(t.nsecsElapsed() / 1e6);
            QPlainTextEdit bare;
            bare.resize(900, 600);
            bare.show();
            bare.setPlainText(child->toPlainText());
            QApplication::processEvents();
            t.restart();
            TextSearch::replaceAll(bare.document(), TextSearch::Query(term), replacement);
            QApplication::processEvents();
            bareEditMs.append(t.nsecsElapsed() / 1e6);
        }

        auto *dialog = w.findChild<DialogFind *>();
        dialog->ui->lineEdit_find->setText(term);
        dialog->ui->lineEdit_replace->setText(replacement);
        timer.restart();
        const double cpuBefore = cpuMs();
        dialog->ui->pushButton_replaceAll->click();
        QApplication::processEvents();
        replaceMs.append(timer.nsecsElapsed() / 1e6);
        cpuReplaceMs.append(cpuMs() - cpuBefore);
        // Until the work it set off (colouring, the journal, the symbols,
        // the language server's copy, on any thread) is done: a second of
        // tenths of a second that took under 5 ms of CPU each.
        {
            double busyCpu = cpuMs();
            double settledAt = timer.nsecsElapsed() / 1e6;
            for (int quietTenths = 0; quietTenths < 10;) {
                const double before = cpuMs();
                QEventLoop tenth;
                QTimer::singleShot(100, &tenth, &QEventLoop::quit);
                tenth.exec();
                const double after = cpuMs();
                if (after - before > 5) {
                    quietTenths = 0;
                    busyCpu = after;
                    settledAt = timer.nsecsElapsed() / 1e6;
                } else {
                    ++quietTenths;
                }
            }
            settleMs.append(settledAt);
            cpuSettleMs.append(busyCpu - cpuBefore);
        }
        if (child->toPlainText().count(replacement) != matches
            || child->document()->availableUndoSteps() < matches) {
            std::fprintf(stderr, "wrong result\n");
            return 1;
        }
    }
    const double replace = BenchSupport::median(replaceMs);
    std::printf("qt_alone: document_ms=%.1f shown_plain_editor_ms=%.1f\n", BenchSupport::median(bareDocMs),
                BenchSupport::median(bareEditMs));
    std::printf("until_settled: ms=%.1f cpu_ms=%.1f\n", BenchSupport::median(settleMs), BenchSupport::median(cpuSettleMs));
    std::printf("%smatches=%d rounds=%d replace_all_ms=%.1f cpu_ms=%.1f set_plain_text_ms=%.1f ratio=%.2f target_ms=1000\n",
                headers ? "headers " : "", matches, rounds, replace, BenchSupport::median(cpuReplaceMs), BenchSupport::median(loadMs), replace / BenchSupport::median(loadMs));
    return replace <= 1000 ? 0 : 1;
}
