// Opening large C++ files in a shown main window, as MainWindow::open does
// for a file given on the command line: the time until the call returns
// and pending events are processed (a long file shows its first screen, the
// rest follows from the event loop), and until every block is coloured,
// each against a bare QPlainTextEdit::setPlainText of the same text in the
// same run. Also a cursor move, a repaint of the text as a cursor blink does
// it, and a keystroke in the middle (and the same key in the bare editor,
// Qt's own part of it), "/*" typed on line 1 of a
// 100k-line document and removed (the re-colouring cascade), one Ctrl+wheel
// zoom step and one zoom-in command, and the peak RSS. The recovery journal
// is on throughout: the keystrokes anywhere are typed into a document whose
// journal holds its full copy and notes each edit. Reported too: the longest
// turn of the event loop while the journal's first full copy is taken, how
// long after the edit that copy is on disk, and the main thread's part of a
// later write (the edits). Last, a key typed 0.5 s into the load of the
// file (while a long one is still going in): the time until it is handled
// and until the event loop has answered it (the repaint, and at most one
// turn of the load), whether the load went on after it, and the longest
// turn of the event loop from the key until the file is all in, and the
// size of the recovery journal that key leaves.
// Run: bench_open FILE [rounds]   (bench/run_peers.sh makes the inputs)
#include "benchsupport.h"
#include "documentjournal.h"
#include "mainwindow.h"
#include "recovery.h"
#include "testsupport.h"
#include "mdichild.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using BenchSupport::ms;
using BenchSupport::rssMb;

// The highlighter gives every block it has coloured a state (0 or 1);
// blocks it has not reached yet keep -1.
bool allColored(QTextDocument *doc)
{
    return doc->lastBlock().userState() != -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_open FILE [rounds]\n");
        return 2;
    }
    QTemporaryDir home;
    BenchSupport::isolate(home);
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    int appArgc = 1;
    QApplication app(appArgc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    QFile in(file);
    in.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(in.readAll());
    const bool hugeLine = MdiChild::hasHugeLine(text);

    QVector<double> bare, shown, colored, longestTurn, move, keyAnywhere, key, cascade, wheel, zoom, tabSwitch;
    QVector<double> journalCopy, journalAppend, journalOnDisk, bareKey, blink, scrollPage;
    long rssLoaded = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            QPlainTextEdit editor;
            editor.resize(1000, 700);
            // Wrapping at word boundaries never finishes laying out a huge
            // line without blanks; the editor wraps such a file anywhere.
            if (hugeLine)
                editor.setWordWrapMode(QTextOption::WrapAnywhere);
            editor.show();
            QElapsedTimer t;
            t.start();
            editor.setPlainText(text);
            bare.append(ms(t));
            // Qt's own part of a keystroke in the middle: the same key in
            // the bare editor, for a huge line with the editor's options for
            // one (shaped without kerning, its layout kept).
            if (hugeLine) {
                QFont font = editor.font();
                font.setStyleStrategy(QFont::PreferNoShaping);
                editor.setFont(font);
                for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
                    block.layout()->setCacheEnabled(block.length() > 100000);
            }
            QTextCursor middle(editor.document());
            middle.setPosition(editor.document()->characterCount() / 2);
            editor.setTextCursor(middle);
            QApplication::processEvents();
            t.restart();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(&editor, &press);
            QApplication::processEvents();
            bareKey.append(ms(t));
        }
        MainWindow w;
        w.resize(1000, 700);
        w.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        TestSupport::dropFile(w, file);
        QApplication::processEvents();
        shown.append(ms(t));
        auto *child = qobject_cast<MdiChild *>(w.ui->mdiArea->currentSubWindow()->widget());
        // A long file goes on loading from the event loop: the longest turn
        // is how long input may wait meanwhile (a cursor move is one).
        double longest = 0;
        while (child->isLoading() || !allColored(child->document())) {
            QElapsedTimer turn;
            turn.start();
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(child, &down);
            QApplication::processEvents();
            longest = std::max(longest, ms(turn));
        }
        colored.append(ms(t));
        longestTurn.append(longest);
        // What the loaded document holds (with the bare editor of this
        // round gone), in the first round.
        if (round == 0)
            rssLoaded = rssMb("VmRSS:");

        // A cursor move and one typed character in the middle of the text
        // (of its one line, for a file of one huge line), with the status
        // bar and the re-colouring of the line.
        QTextCursor middle(child->document());
        middle.setPosition(child->document()->characterCount() / 2);
        child->setTextCursor(middle);
        QApplication::processEvents();
        t.restart();
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(child, &right);
        QApplication::processEvents();
        move.append(ms(t));
        // What a blink of the cursor costs: the text repainted where it is.
        t.restart();
        child->viewport()->repaint();
        blink.append(ms(t));
        t.restart();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(child, &press);
        QApplication::processEvents();
        key.append(ms(t));
        // The journal's first write after the document became modified is
        // a full copy, taken from the event loop a piece at a time: the
        // longest turn meanwhile, and the time until it is on disk.
        auto *journal = child->findChild<DocumentJournal *>();
        Recovery *recovery = w.findChild<Recovery *>();
        const QString journalFile = recovery->journalOf(child);
        t.restart();
        double longestCopyTurn = 0;
        while (!QFile::exists(journalFile)) {
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents();
            longestCopyTurn = std::max(longestCopyTurn, ms(turn));
            recovery->waitForWrites();
        }
        journalOnDisk.append(ms(t));
        journalCopy.append(longestCopyTurn);
        // And at eleven places from the start to the end, for the worst.
        for (int i = 0; i <= 10; ++i) {
            QTextCursor at(child->document());
            at.setPosition((child->document()->characterCount() - 1) * i / 10);
            child->setTextCursor(at);
            QApplication::processEvents();
            t.restart();
            QApplication::sendEvent(child, &press);
            QApplication::processEvents();
            keyAnywhere.append(ms(t));
        }
        // Scrolling a page at a time by the scroll bar, each page painted
        // (the text, the gutter and its fold markers, the lines' colours).
        QScrollBar *bar = child->verticalScrollBar();
        for (int i = 1; i <= 20; ++i) {
            t.restart();
            bar->setValue(bar->maximum() * i / 40);
            QApplication::processEvents();
            child->viewport()->repaint();
            scrollPage.append(ms(t));
        }
        // A later write: the edits noted since.
        t.restart();
        journal->flush();
        journalAppend.append(ms(t));
        recovery->waitForWrites();

        // "/*" on line 1 colours everything after it as comment, and back.
        child->moveCursor(QTextCursor::Start);
        t.restart();
        child->insertPlainText(QStringLiteral("/*"));
        QApplication::processEvents();
        child->textCursor().deletePreviousChar();
        child->textCursor().deletePreviousChar();
        QApplication::processEvents();
        cascade.append(ms(t));

        t.restart();
        QWheelEvent step(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        QTest::keyPress(child, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(child->viewport(), &step);
        QTest::keyRelease(child, Qt::Key_Control, Qt::NoModifier);
        QApplication::processEvents();
        wheel.append(ms(t));

        t.restart();
        w.ui->action_zoomin->trigger();
        QApplication::processEvents();
        zoom.append(ms(t));

        // Switching between two tabs holding the same large file (a copy).
        const QString copy = home.filePath(QStringLiteral("copy-") + QFileInfo(file).fileName());
        QFile::remove(copy);
        QFile::copy(file, copy);
        TestSupport::dropFile(w, copy);
        auto *second = qobject_cast<MdiChild *>(w.ui->mdiArea->currentSubWindow()->widget());
        while (second->isLoading())
            QApplication::processEvents();
        const QList<QMdiSubWindow *> tabs = w.ui->mdiArea->subWindowList();
        for (int i = 0; i < 4; ++i) {
            t.restart();
            w.ui->mdiArea->setActiveSubWindow(tabs.at(i % 2));
            QApplication::processEvents();
            tabSwitch.append(ms(t));
        }
    }
    QVector<double> typedHandled, typedAnswered, typedLongest, typedJournal;
    int loadsGoingOn = 0;
    for (int round = 0; round < rounds; ++round) {
        MainWindow w;
        w.resize(1000, 700);
        w.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        TestSupport::dropFile(w, file);
        auto *child = qobject_cast<MdiChild *>(w.ui->mdiArea->currentSubWindow()->widget());
        while (t.elapsed() < 500)
            QApplication::processEvents();
        const bool loading = child->isLoading();
        t.restart();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(child, &press);
        QApplication::sendEvent(child, &release);
        typedHandled.append(ms(t));
        QApplication::processEvents();
        typedAnswered.append(ms(t));
        loadsGoingOn += loading && child->isLoading();
        double longest = 0;
        while (child->isLoading()) {
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents();
            longest = std::max(longest, ms(turn));
        }
        typedLongest.append(longest);
        // What the recovery journal holds for that key once all is in.
        Recovery *recovery = w.findChild<Recovery *>();
        recovery->flushAll();
        typedJournal.append(QFileInfo(recovery->journalOf(child)).size());
        child->document()->setModified(false);
    }

    const double b = BenchSupport::median(bare);
    std::printf("file=%s mb=%.1f rounds=%d bare_set_plain_text_ms=%.0f\n", qPrintable(file),
                text.size() / 1048576.0, rounds, b);
    std::printf("open_shown_ms=%.0f ratio=%.2f open_all_coloured_ms=%.0f ratio=%.2f longest_turn_while_loading_ms=%.0f\n",
                BenchSupport::median(shown), BenchSupport::median(shown) / b, BenchSupport::median(colored),
                BenchSupport::median(colored) / b, BenchSupport::median(longestTurn));
    std::printf("bare_keystroke_ms=%.1f cursor_blink_repaint_ms=%.1f ", BenchSupport::median(bareKey),
                BenchSupport::median(blink));
    std::printf("cursor_move_ms=%.1f keystroke_anywhere_median_ms=%.1f worst_ms=%.1f ", BenchSupport::median(move),
                BenchSupport::median(keyAnywhere), *std::max_element(keyAnywhere.cbegin(), keyAnywhere.cend()));
    std::printf("keystroke_ms=%.1f comment_cascade_ms=%.0f ctrl_wheel_ms=%.0f zoom_in_ms=%.0f tab_switch_ms=%.0f "
                "rss_loaded_mb=%ld peak_rss_mb=%ld\n",
                BenchSupport::median(key), BenchSupport::median(cascade), BenchSupport::median(wheel),
                BenchSupport::median(zoom), BenchSupport::median(tabSwitch), rssLoaded, rssMb());
    std::printf("scroll_page_median_ms=%.1f worst_ms=%.1f\n", BenchSupport::median(scrollPage),
                *std::max_element(scrollPage.cbegin(), scrollPage.cend()));
    std::printf("journal_full_copy_longest_turn_ms=%.1f on_disk_after_the_edit_ms=%.0f journal_edits_write_ms=%.2f\n",
                BenchSupport::median(journalCopy), BenchSupport::median(journalOnDisk),
                BenchSupport::median(journalAppend));
    std::printf("key_typed_0.5s_into_the_load_handled_ms=%.1f answered_ms=%.1f load_went_on=%d/%d "
                "longest_turn_until_loaded_ms=%.0f journal_bytes=%.0f\n",
                BenchSupport::median(typedHandled), BenchSupport::median(typedAnswered), loadsGoingOn, rounds,
                BenchSupport::median(typedLongest), BenchSupport::median(typedJournal));
    return 0;
}
