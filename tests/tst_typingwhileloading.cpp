// Random keys and cursor places while a long file loads: once it is in,
// undoing every step gives the file's text back exactly, and redoing them
// gives what the user had, whatever was typed where.
#include "mdichild.h"
#include "testsupport.h"
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTextBlock>
// Types, selects and deletes at random in an editor widget while it is still loading a generated
// file, then checks the undo history against the file's bytes. Each data row is a seed, which
// fixes the random numbers but not how far the load has got at each step. The text after loading
// is kept, undone to the very start, compared with the file, then redone by the same number of
// steps and compared again.
class TestTypingWhileLoading : public TestSupport::FolderTest
{
    Q_OBJECT
private slots:
    void randomEditsDuringALoad_data()
    {
        QTest::addColumn<int>("seed");
        for (int i = 1; i <= 12; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void randomEditsDuringALoad()
    {
        QFETCH(int, seed);
        QByteArray bytes;
        // The \xe9 takes two bytes in UTF-8, so byte and character offsets drift apart. The
        // comment spans two lines, so an edit can open or close it across a line break.
        for (int i = 0; bytes.size() < 2600000; ++i)
            bytes += QStringLiteral("int f%1() {\n\treturn %1; } /* \xe9 \n  %1 */\n").arg(i).toUtf8();
        const QString path = file(QStringLiteral("s.cpp"));
        TestSupport::writeFile(path, bytes);
        MdiChild child;
        child.resize(600, 400);
        child.show();
        // The spy has to exist before the load begins, or it could miss the signal.
        QSignalSpy loaded(&child, &MdiChild::loaded);
        QVERIFY(child.loadFile(path));
        QRandomGenerator random(seed);
        const Qt::Key keys[] = {Qt::Key_A, Qt::Key_BraceLeft, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return,
                                Qt::Key_Tab, Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_End, Qt::Key_PageDown};
        for (int i = 0; i < 80 && child.isLoading(); ++i) {
            // 0 to 10 pick a key, 11 moves the cursor, 12 also selects up to 200 characters, and
            // 13 moves and presses Ctrl+Backspace.
            const int which = random.bounded(14);
            if (which >= 11) {
                QTextCursor c = child.textCursor();
                // The count includes the document's closing separator, so the last valid position
                // is one less.
                const int end = child.document()->characterCount() - 1;
                c.setPosition(random.bounded(end + 1));
                if (which == 12)
                    c.setPosition(qMin(end, c.position() + random.bounded(200)), QTextCursor::KeepAnchor);
                child.setTextCursor(c);
                if (which == 13)
                    QTest::keyClick(&child, Qt::Key_Backspace, Qt::ControlModifier);
                continue;
            }
            const Qt::KeyboardModifiers mods = random.bounded(5) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::keyClick(&child, keys[which], mods);
            if (random.bounded(4) == 0)
                QTest::qWait(5);
        }
        // If the load ended during the typing, the signal has already come and waiting for another
        // would time out.
        if (child.isLoading())
            QVERIFY(loaded.wait(60000));
        const QString atEnd = child.toPlainText();
        int steps = 0;
        while (child.document()->isUndoAvailable()) {
            child.undo();
            ++steps;
        }
        QCOMPARE(child.toPlainText(), QString::fromUtf8(bytes));
        for (int i = 0; i < steps; ++i)
            child.redo();
        QCOMPARE(child.toPlainText(), atEnd);
    }
};
VARN_TEST_MAIN(TestTypingWhileLoading)
#include "tst_typingwhileloading.moc"
