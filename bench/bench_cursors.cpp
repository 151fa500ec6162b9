// Extra cursors and the column selection in a 4 MB C++ text: a rectangle
// of many lines made with Alt+Shift+Down and a key typed into it, Ctrl+D
// repeated over the text and a key typed at every cursor, each beside one
// key typed at one cursor in the same text. No peer of the editor's does
// either, so there are no peers' figures to print beside ours.
//   build/bench/bench_cursors [MB] [lines] [rounds]
#include "benchsupport.h"
#include "mdichild.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>

#include <cstdio>

namespace {

void putCursor(MdiChild &child, int position)
{
    QTextCursor cursor = child.textCursor();
    cursor.setPosition(position);
    child.setTextCursor(cursor);
}

double keyMs(MdiChild &child, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&child, key, modifiers);
    child.viewport()->repaint();
    return BenchSupport::ms(timer);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Varn"));
    QCoreApplication::setApplicationName(QStringLiteral("VarnEdit"));
    const int mb = argc > 1 ? atoi(argv[1]) : 4;
    const int lines = argc > 2 ? atoi(argv[2]) : 2000;
    const int rounds = argc > 3 ? atoi(argv[3]) : 5;

    MdiChild child;
    child.newFile();
    child.resize(900, 700);
    child.show();
    child.setPlainText(BenchSupport::cppSample(mb * 1000 * 1000));
    if (!QTest::qWaitForWindowExposed(&child))
        return 1;
    const int middle = child.document()->findBlockByNumber(child.document()->blockCount() / 2).position();

    QVector<double> one, extend, blockKey, blockUndo, nextOccurrence, multiKey;
    for (int round = 0; round < rounds; ++round) {
        putCursor(child, middle + 4);
        one.append(keyMs(child, Qt::Key_X));
        child.undo();

        putCursor(child, middle + 4);
        for (int i = 0; i < lines - 1; ++i)
            QTest::keyClick(&child, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        extend.append(keyMs(child, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier));
        blockKey.append(keyMs(child, Qt::Key_X));
        QElapsedTimer timer;
        timer.start();
        child.undo();
        child.viewport()->repaint();
        blockUndo.append(BenchSupport::ms(timer));
        QTest::keyClick(&child, Qt::Key_Escape);

        // "value" stands once in every 19 lines.
        putCursor(child, middle);
        child.moveCursor(QTextCursor::NextBlock);
        child.find(QStringLiteral("value"));
        for (int i = 0; i < 199; ++i)
            QTest::keyClick(&child, Qt::Key_D, Qt::ControlModifier);
        nextOccurrence.append(keyMs(child, Qt::Key_D, Qt::ControlModifier));
        multiKey.append(keyMs(child, Qt::Key_Y));
        child.undo();
        QTest::keyClick(&child, Qt::Key_Escape);
    }
    std::printf("mb=%d lines=%d rounds=%d one_key_ms=%.1f alt_shift_down_at_%d_lines_ms=%.1f key_in_rectangle_ms=%.1f "
                "undo_of_it_ms=%.1f ctrl_d_at_200_cursors_ms=%.1f key_at_201_cursors_ms=%.1f\n",
                mb, lines, rounds, BenchSupport::median(one), lines, BenchSupport::median(extend),
                BenchSupport::median(blockKey), BenchSupport::median(blockUndo),
                BenchSupport::median(nextOccurrence), BenchSupport::median(multiKey));
    return 0;
}
