// Zooming a large document: Ctrl+wheel steps in and out on 20 MB (or MB) of
// the system's C++ headers, loaded and coloured in a shown main window, each
// timed until the view is painted in the new size; beside it the same step
// on a bare QPlainTextEdit holding the same text (Qt's own cost of a new
// font), and the "放大" command. Also how many lines hold a layout
// afterwards and the memory held before and after the steps (what a zoom
// leaves behind). The cases: the first step in from the size the text
// opened in; steps in and out by turns; steps in a row (four in, four out;
// ten in, ten out); and the longest turn of the event loop once the steps
// stop, when the gutter takes its new width (nothing to do after ten in and
// ten out; a new width, which lays out every line again, after ten in alone
// and after ten out from there).
// Run: bench_zoom [rounds [MB]]
#include "benchsupport.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "testsupport.h"
#include "gutterzoom.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using BenchSupport::ms;

// One Ctrl+wheel step on `editor`, until it is painted.
double wheelStep(QPlainTextEdit *editor, int delta)
{
    QElapsedTimer t;
    t.start();
    QWheelEvent step(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                     Qt::ControlModifier, Qt::NoScrollPhase, false);
    QTest::keyPress(editor, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(editor->viewport(), &step);
    QTest::keyRelease(editor, Qt::Key_Control, Qt::NoModifier);
    QApplication::processEvents();
    editor->viewport()->repaint();
    return ms(t);
}

// The same for a bare editor, which has no zoom of its own on the wheel.
double fontStep(QPlainTextEdit *editor, int delta)
{
    QElapsedTimer t;
    t.start();
    QFont font = editor->font();
    font.setPointSizeF(font.pointSizeF() + (delta > 0 ? 1 : -1));
    editor->setFont(font);
    QApplication::processEvents();
    editor->viewport()->repaint();
    return ms(t);
}

int laidOut(const QTextDocument *document)
{
    int count = 0;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        count += b.layout() && b.layout()->lineCount() > 0;
    return count;
}

// Lets the events run for a while after the steps, as a user who stopped
// zooming does; returns the longest turn of the loop meanwhile.
double longestTurnAfterSteps()
{
    QElapsedTimer all;
    all.start();
    double longest = 0;
    while (all.elapsed() < 3 * GutterZoom::settleMs) {
        QElapsedTimer turn;
        turn.start();
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        longest = qMax(longest, ms(turn));
    }
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const qint64 mb = argc > 2 ? std::atoi(argv[2]) : 20;
    int appArgc = 1;
    QApplication app(appArgc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QString file = home.filePath(QStringLiteral("zoom.cpp"));
    const QByteArray source = BenchSupport::systemCpp(mb << 20);
    TestSupport::writeFile(file, source);

    MainWindow w;
    w.resize(1000, 700);
    w.show();
    QApplication::processEvents();
    TestSupport::dropFile(w, file);
    auto *child = qobject_cast<MdiChild *>(w.ui->mdiArea->currentSubWindow()->widget());
    while (child->isLoading())
        QApplication::processEvents();
    QApplication::processEvents();

    const long rssLoaded = BenchSupport::rssMb("VmRSS:");
    // From the size the text opened in, one step in, and back.
    const double firstIn = wheelStep(child, 120);
    wheelStep(child, -120);
    QVector<double> wheelMs, bareMs, commandMs;
    for (int round = 0; round < rounds; ++round)
        wheelMs.append(wheelStep(child, round % 2 ? -120 : 120));
    // Steps the same way in a row, as a turn of the wheel makes them: four
    // in, then four out; ten in, then ten out.
    QVector<double> runMs;
    for (int step = 0; step < 8; ++step)
        runMs.append(wheelStep(child, step < 4 ? 120 : -120));
    QVector<double> tenMs;
    for (int step = 0; step < 20; ++step)
        tenMs.append(wheelStep(child, step < 10 ? 120 : -120));
    const double settleBack = longestTurnAfterSteps();
    const long rssZoomed = BenchSupport::rssMb("VmRSS:");
    for (int step = 0; step < 10; ++step)
        wheelStep(child, 120);
    const double settleIn = longestTurnAfterSteps();
    const long rssSettledIn = BenchSupport::rssMb("VmRSS:");
    for (int step = 0; step < 10; ++step)
        wheelStep(child, -120);
    const double settleOut = longestTurnAfterSteps();

    QPlainTextEdit bare;
    bare.resize(1000, 700);
    bare.show();
    bare.setPlainText(QString::fromUtf8(source));
    QApplication::processEvents();
    for (int round = 0; round < rounds; ++round) {
        const int delta = round % 2 ? -120 : 120;
        bareMs.append(fontStep(&bare, delta));
        QElapsedTimer t;
        t.start();
        (round % 2 ? w.ui->action_zoomout : w.ui->action_zoomin)->trigger();
        QApplication::processEvents();
        child->viewport()->repaint();
        commandMs.append(ms(t));
    }
    const double wheel = BenchSupport::median(wheelMs);
    const double bareWheel = BenchSupport::median(bareMs);
    std::printf("mb=%lld lines=%d rounds=%d first_step_in_ms=%.1f ctrl_wheel_ms=%.1f in_a_row_ms=%.1f ten_in_ten_out_ms=%.1f "
                "ten_in_ten_out_max_ms=%.1f bare_set_font_ms=%.1f ratio=%.2f zoom_command_ms=%.1f "
                "settled_back_turn_ms=%.1f settled_after_ten_in_turn_ms=%.1f settled_after_ten_out_turn_ms=%.1f "
                "rss_loaded_mb=%ld rss_after_steps_mb=%ld rss_after_ten_in_settled_mb=%ld laid_out_lines=%d bare_laid_out_lines=%d\n",
                mb, child->document()->blockCount(), rounds, firstIn, wheel, BenchSupport::median(runMs),
                BenchSupport::median(tenMs), *std::max_element(tenMs.begin(), tenMs.end()), bareWheel,
                wheel / bareWheel, BenchSupport::median(commandMs), settleBack, settleIn, settleOut, rssLoaded,
                rssZoomed, rssSettledIn, laidOut(child->document()), laidOut(bare.document()));
    return 0;
}
