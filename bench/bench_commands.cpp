// Two commands on large documents, in a shown main window:
// - "排版" of 100,000 selected lines, its debug line per line written to a
//   file (target: at most 1000 ms);
// - a theme colour change on a 20 MB C++ document, against one full
//   highlighting pass of the same document (target: ratio at most 1), for a
//   loaded (coloured) document and for an untitled one that gains colouring.
// Run: bench_commands [rounds]
#include "highlighter.h"
#include "benchsupport.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "themedialog.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

MdiChild *active(MainWindow &w)
{
    return qobject_cast<MdiChild *>(w.ui->mdiArea->currentSubWindow()->widget());
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    int appArgc = 1;
    QApplication app(appArgc, argv);
    // The debug lines go to a file, as when the editor's output is logged.
    const QByteArray log = QFile::encodeName(home.filePath("debug.log"));
    FILE *realErr = fdopen(dup(fileno(stderr)), "w");
    std::freopen(log.constData(), "w", stderr);

    QString lines;
    for (int i = 0; i < 100000; ++i)
        lines += (i % 10 == 0) ? QStringLiteral("    if (x) {\n") : (i % 10 == 9) ? QStringLiteral("}\n")
                                                                                : QStringLiteral("  call(i);\n");
    const QString big = BenchSupport::cppSample(20 * 1024 * 1024);

    QVector<double> reindentMs, passMs, loadedMs, untitledMs;
    for (int round = 0; round < rounds; ++round) {
        MainWindow w;
        w.resize(1000, 700);
        w.show();
        w.ui->action_new->trigger();
        active(w)->setPlainText(lines);
        active(w)->selectAll();
        QElapsedTimer timer;
        timer.start();
        w.ui->action_indent->trigger();
        reindentMs.append(timer.nsecsElapsed() / 1e6);

        // One full highlighting pass of the big text, for scale.
        {
            QPlainTextEdit bare;
            bare.setPlainText(big);
            auto *h = new Highlighter(bare.document());
            timer.restart();
            h->rehighlight();
            passMs.append(timer.nsecsElapsed() / 1e6);
        }

        w.ui->action_new->trigger();
        MdiChild *untitled = active(w);
        untitled->setPlainText(big);
        w.ui->action_theme->trigger();
        ThemeDialog *theme = w.findChildren<ThemeDialog *>().last();
        timer.restart();
        emit theme->textColorChosen(QColor(200, 200, 0));
        QApplication::processEvents();
        untitledMs.append(timer.nsecsElapsed() / 1e6);
        // Now coloured, it stands for a loaded document.
        timer.restart();
        emit theme->baseColorChosen(QColor(0, 0, 40));
        QApplication::processEvents();
        loadedMs.append(timer.nsecsElapsed() / 1e6);
    }
    std::fprintf(realErr, "reindent_100k_lines_ms=%.1f (target 1000)\n", BenchSupport::median(reindentMs));
    std::fprintf(realErr, "highlight_pass_20mb_ms=%.1f colour_change_untitled_ms=%.1f ratio=%.2f "
                          "colour_change_coloured_ms=%.1f ratio=%.2f (target ratio 1)\n",
                 BenchSupport::median(passMs), BenchSupport::median(untitledMs), BenchSupport::median(untitledMs) / BenchSupport::median(passMs), BenchSupport::median(loadedMs),
                 BenchSupport::median(loadedMs) / BenchSupport::median(passMs));
    return 0;
}
