// A file too big for the text classes, through the main window: it opens
// in the large-file view without a question, takes keys, saves byte for
// byte, finds, goes to a line, and survives its file being cut short.
#include "documentmanager.h"
#include "largedocument.h"
#include "largeeditor.h"
#include "largerecovery.h"
#include "mainwindow.h"
#include "testsupport.h"
#include "ui_dialogfind.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>

namespace {

// Lines of about a hundred bytes, numbered, `bytes` in all (the last one
// cut where the size ends, without a line break).
QByteArray logLines(qint64 bytes)
{
    QByteArray out;
    out.reserve(int(bytes));
    for (int i = 0; out.size() < bytes; ++i)
        out += QByteArray("2026-12-31 23:59:59 INFO worker-") + QByteArray::number(i % 97)
               + " request " + QByteArray::number(i).rightJustified(9, '0')
               + " handled in 12 ms, status 200, bytes 4711, path /api/v1/items\n";
    out.truncate(int(bytes));
    return out;
}

QString statusText(MainWindow &w, int index)
{
    return w.ui->statusBar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).value(index)->text();
}

LargeEditor *activeLarge(MainWindow &w)
{
    QMdiSubWindow *sub = w.ui->mdiArea->currentSubWindow();
    return sub ? qobject_cast<LargeEditor *>(sub->widget()) : nullptr;
}

struct Boxes
{
    QStringList seen;
    void answer(const QString &button)
    {
        TestSupport::whenModal([this, button](QWidget *box) {
            seen << box->windowTitle() + '|' + TestSupport::messageText(box);
            TestSupport::pressButton(box, button);
        });
    }
};

} // namespace

class TestLargeWindow : public TestSupport::FolderTest
{
    Q_OBJECT

    // One generated file for the whole run: 70 MB.
    QByteArray original;

private slots:
    void initTestCase()
    {
        original = logLines(qint64(70) << 20);
    }

    void init()
    {
        QSettings().clear();
        TestSupport::setArguments({QStringLiteral("varnedit")});
    }

    void cleanup()
    {
        TestSupport::clearAnswers();
    }

    // Open, Ctrl+End, type, Ctrl+Home, type, save: the file is the
    // original with the two edits, and nothing was asked.
    void openTypeSave()
    {
        const QString path = makeFile("big.log", original);
        MainWindow w;
        w.resize(900, 700);
        w.show();
        Boxes boxes;
        TestSupport::dropFile(w, path);
        LargeEditor *editor = activeLarge(w);
        QVERIFY(editor);
        QVERIFY(boxes.seen.isEmpty());
        QVERIFY2(statusText(w, 0).contains(QStringLiteral("大文件模式")), qPrintable(statusText(w, 0)));
        QCOMPARE(w.windowTitle(), QStringLiteral("big.log[*] - 青岚编辑器"));

        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(editor->cursorPosition(), qint64(original.size()));
        QTest::keyClicks(editor, "END");
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(editor->cursorPosition(), qint64(0));
        QTest::keyClicks(editor, "X");
        QVERIFY(editor->isWindowModified());
        // Enter carries the line's indentation: none here.
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Backspace);
        // Undo takes the Backspace back, redo does it again.
        w.ui->action_undo->trigger();
        QCOMPARE(editor->document()->bytes(0, 3), QByteArray("X\n2"));
        w.ui->action_redo->trigger();
        QCOMPARE(editor->document()->bytes(0, 3), QByteArray("X20"));
        // The save keeps the place shown (the end of the file).
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        const qint64 shown = editor->topOffset();
        QVERIFY(shown > 0);
        w.ui->action_save->trigger();
        QTRY_VERIFY(!editor->document()->isBusy());
        QCOMPARE(TestSupport::readFile(path), "X" + original + "END");
        QCOMPARE(editor->topOffset(), shown);
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(!editor->isWindowModified());
        QVERIFY(boxes.seen.isEmpty());
        // Edited after the save and saved again: the file follows.
        QTest::keyClick(editor, Qt::Key_Delete);
        QVERIFY(editor->isWindowModified());
        w.ui->action_save->trigger();
        QTRY_VERIFY(!editor->document()->isBusy());
        QCOMPARE(TestSupport::readFile(path), original + "END");
    }

    // The cursor keys over lines, and a selection typed over.
    void cursorKeys()
    {
        const QString path = makeFile("keys.log", original);
        MainWindow w;
        // Wide enough for a whole line on one row.
        w.resize(1900, 700);
        w.show();
        TestSupport::dropFile(w, path);
        LargeEditor *editor = activeLarge(w);
        QVERIFY(editor);
        const qint64 second = original.indexOf('\n') + 1;
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(editor->cursorPosition(), second);
        QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
        const qint64 secondEnd = original.indexOf('\n', int(second));
        QCOMPARE(editor->selectionEnd(), secondEnd);
        QTest::keyClicks(editor, "line two");
        QCOMPARE(editor->document()->bytes(second, 9), QByteArray("line two\n"));
        QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(editor->document()->bytes(second, 8), QByteArray("line tw\n"));
        w.ui->action_undo->trigger();
        QCOMPARE(editor->document()->bytes(second, 9), QByteArray("line two\n"));
        // Undone to the start: the original text, and redone to the end.
        while (editor->document()->canUndo())
            w.ui->action_undo->trigger();
        QCOMPARE(editor->document()->bytes(0, 300), original.left(300));
        QVERIFY(!editor->isWindowModified());
        while (editor->document()->canRedo())
            w.ui->action_redo->trigger();
        QCOMPARE(editor->document()->bytes(second, 8), QByteArray("line tw\n"));
    }

    // 转到行 and the find dialog.
    void goToLineAndFind()
    {
        const QString path = makeFile("find.log", original);
        MainWindow w;
        w.resize(900, 700);
        w.show();
        TestSupport::dropFile(w, path);
        LargeEditor *editor = activeLarge(w);
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(editor->document()->isIndexed(), 60000);
        TestSupport::whenModal([](QWidget *dialog) {
            dialog->findChild<QLineEdit *>()->setText(QStringLiteral("500000"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        w.ui->action_gotoLine->trigger();
        qint64 start = 0;
        for (int line = 1; line < 500000; ++line)
            start = original.indexOf('\n', int(start)) + 1;
        QCOMPARE(editor->cursorPosition(), start);
        QCOMPARE(editor->cursorLine(), qint64(500000));

        // A term on the last whole line only.
        const int lastBreak = original.lastIndexOf('\n');
        const int lastLine = original.lastIndexOf('\n', lastBreak - 1) + 1;
        const QByteArray term = original.mid(lastLine + 20, 30);
        QCOMPARE(original.indexOf(term), lastLine + 20);
        w.ui->action_find->trigger();
        auto *dialog = w.findChild<QDialog *>(QStringLiteral("DialogFind"));
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_find"))->setText(QString::fromLatin1(term));
        dialog->findChild<QPushButton *>(QStringLiteral("pushButton_find_next"))->click();
        QCOMPARE(editor->selectionStart(), qint64(lastLine + 20));
        QCOMPARE(editor->selectionEnd(), qint64(lastLine + 50));
    }

    // Cut short by another program while open: nothing crashes, the
    // window says so, and the file is read again (with changes of its
    // own, after asking).
    void truncatedWhileOpen_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::newRow("unchanged") << false;
        QTest::newRow("with changes") << true;
    }
    void truncatedWhileOpen()
    {
        QFETCH(bool, modified);
        const QString path = makeFile("cut.log", original);
        MainWindow w;
        w.resize(900, 700);
        w.show();
        TestSupport::dropFile(w, path);
        LargeEditor *editor = activeLarge(w);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        if (modified)
            QTest::keyClicks(editor, "mine");
        QString asked;
        if (modified)
            TestSupport::answerMessageBox(QStringLiteral("重新载入"), &asked);
        TestSupport::resizeFile(path, 1000);
        editor->repaint();
        QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_PageDown);
        editor->repaint();
        QTRY_VERIFY_WITH_TIMEOUT(statusText(w, 0).contains(QStringLiteral("磁盘上")), 10000);
        QTRY_COMPARE(editor->document()->size(), qint64(1000));
        if (modified)
            QVERIFY2(asked.contains(QStringLiteral("cut.log")), qPrintable(asked));
        QVERIFY(!editor->document()->isModified());
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(editor->cursorPosition(), qint64(1000));
        QCOMPARE(editor->document()->bytes(0, 1000), original.left(1000));
    }

    // What the large-file mode does not offer says so.
    void unavailableCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("indent") << "action_indent";
        QTest::newRow("html tool") << "action_p";
        QTest::newRow("export") << "action_exportHTML";
        QTest::newRow("print") << "action_print";
    }
    void unavailableCommands()
    {
        QFETCH(QString, action);
        const QString path = file("big.log");
        if (!QFileInfo::exists(path))
            makeFile("big.log", original);
        MainWindow w;
        TestSupport::dropFile(w, path);
        QVERIFY(activeLarge(w));
        w.findChild<QAction *>(action)->trigger();
        QVERIFY2(statusText(w, 0).startsWith(QStringLiteral("大文件模式下不可用")), qPrintable(statusText(w, 0)));
    }

    // Closing with changes asks; 取消 keeps it open, 不保存 leaves the file.
    void closeAsks()
    {
        const QString path = makeFile("close.log", original);
        MainWindow w;
        TestSupport::dropFile(w, path);
        LargeEditor *editor = activeLarge(w);
        QVERIFY(editor);
        QTest::keyClicks(editor, "q");
        Boxes boxes;
        boxes.answer(QStringLiteral("取消"));
        w.ui->action_close->trigger();
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 1);
        boxes.answer(QStringLiteral("不保存"));
        w.ui->action_close->trigger();
        QCOMPARE(boxes.seen.size(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.ui->mdiArea->subWindowList().isEmpty());
        QCOMPARE(TestSupport::readFile(path).size(), original.size());
    }

    // A large document's unsaved edits are journalled; an editor that did
    // not quit leaves the journal, and the next start replays it over the
    // unchanged file, or refuses when the file changed.
    void recoveryReplaysTheEdits_data()
    {
        QTest::addColumn<bool>("fileChanged");
        QTest::newRow("unchanged file") << false;
        QTest::newRow("file changed since") << true;
    }
    void recoveryReplaysTheEdits()
    {
        QFETCH(bool, fileChanged);
        const QString path = makeFile("crash.log", original);
        QString left;
        {
            MainWindow w;
            // The start's recovery offer (of nothing) is past.
            QCoreApplication::processEvents();
            TestSupport::dropFile(w, path);
            LargeEditor *editor = activeLarge(w);
            QVERIFY(editor);
            QTest::keyClicks(editor, "abc");
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Backspace);
            auto *journal = editor->findChild<LargeRecovery *>();
            QVERIFY(journal);
            journal->flush();
            QVERIFY(QFileInfo::exists(journal->fileName()));
            // As an editor that was killed leaves it: under a session no
            // running editor holds.
            left = QFileInfo(journal->fileName()).absolutePath() + "/99999999-1-1" + LargeRecovery::suffix;
            QVERIFY(QFile::copy(journal->fileName(), left));
            const QString own = journal->fileName();
            QString asked;
            TestSupport::answerMessageBox(QStringLiteral("不保存"), &asked);
            w.close();
            QVERIFY2(asked.contains(QStringLiteral("crash.log")), qPrintable(asked));
            // Closed without its changes: its own journal went.
            QVERIFY(!QFileInfo::exists(own));
        }
        QCOMPARE(TestSupport::readFile(path), original);
        if (fileChanged) {
            QByteArray changed = original;
            changed[5] = 'Z';
            TestSupport::writeFile(path, changed);
        }
        QString offer;
        TestSupport::whenModal([&offer](QWidget *box) {
            offer = TestSupport::messageText(box);
            TestSupport::pressButton(box, QStringLiteral("恢复"));
        });
        QString note;
        TestSupport::answerMessageBox(QStringLiteral("确定"), &note);
        MainWindow w;
        w.show();
        QTRY_COMPARE(TestSupport::pendingAnswers(), fileChanged ? 0 : 1);
        TestSupport::clearAnswers();
        QVERIFY2(offer.contains(path), qPrintable(offer));
        LargeEditor *editor = activeLarge(w);
        if (fileChanged) {
            // The session brought the file back, without the edits.
            QVERIFY(!editor || !editor->document()->isModified());
            QVERIFY2(note.contains(QStringLiteral("无法恢复")), qPrintable(note));
            // Kept for another start.
            QVERIFY(QFileInfo::exists(left));
            QFile::remove(left);
            return;
        }
        QVERIFY2(editor, qPrintable(note));
        QVERIFY(editor->document()->isModified());
        const QByteArray expected = "abc" + original.left(original.size() - 1);
        QCOMPARE(editor->document()->size(), qint64(expected.size()));
        QCOMPARE(editor->document()->bytes(0, 200), expected.left(200));
        QCOMPARE(editor->document()->bytes(expected.size() - 200, 200), expected.right(200));
        QVERIFY(!QFileInfo::exists(left));
        // Journalled again by this editor.
        QVERIFY(QFileInfo::exists(editor->findChild<LargeRecovery *>()->fileName()));
        w.ui->action_save->trigger();
        QTRY_VERIFY(!editor->document()->isBusy());
        QCOMPARE(TestSupport::readFile(path), expected);
    }

    // The session brings a large file back at its line.
    void sessionKeepsThePlace()
    {
        const QString path = makeFile("session.log", original);
        {
            MainWindow w;
            TestSupport::dropFile(w, path);
            LargeEditor *editor = activeLarge(w);
            QVERIFY(editor);
            QTRY_VERIFY_WITH_TIMEOUT(editor->document()->isIndexed(), 60000);
            editor->goToLine(1234);
            w.close();
        }
        QSettings().setValue(QStringLiteral("RestoreSession"), true);
        MainWindow w;
        LargeEditor *editor = activeLarge(w);
        QVERIFY(editor);
        QCOMPARE(editor->path(), path);
        QTRY_VERIFY_WITH_TIMEOUT(editor->document()->isIndexed(), 60000);
        QTRY_COMPARE(editor->cursorLine(), qint64(1234));
    }
};

VARN_TEST_MAIN(TestLargeWindow)
#include "tst_largewindow.moc"
