// Several long files opened at once: only the document shown is loaded, the
// others hold their first piece until the user turns to them, and every
// command on one never shown acts as on its whole text.
#include "dialogfind.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "recovery.h"
#include "recoveryjournal.h"
#include "testsupport.h"
#include "textfile.h"
#include "ui_dialogfind.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QStatusBar>
#include <QTextBlock>

namespace {

// Past the size a document is loaded progressively at, in pieces of 64K
// characters; the first line and the last name the file.
QByteArray longText(int n, const QByteArray &first = QByteArray())
{
    QByteArray bytes = first.isEmpty() ? "first " + QByteArray::number(n) + "\n" : first + "\n";
    while (bytes.size() < 1300000)
        bytes += "int value = 0; // a line of filler text\n";
    return bytes + "last" + QByteArray::number(n) + "\n";
}

const int firstPieceChars = 64 * 1024;

MdiChild *documentAt(MainWindow &w, int index)
{
    return qobject_cast<MdiChild *>(w.ui->mdiArea->subWindowList().value(index)->widget());
}

void activate(MainWindow &w, MdiChild *child)
{
    w.ui->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(child->parentWidget()));
}

QPair<int, int> cursorOf(MdiChild *child)
{
    const QTextCursor cursor = child->textCursor();
    return {cursor.blockNumber() + 1, cursor.positionInBlock() + 1};
}

QPair<int, int> placeOf(MdiChild *child)
{
    const GoToLine::Position place = child->cursorPlace();
    return {place.line, place.column};
}

// Holds no more than its first piece, and waits.
bool neverLoaded(MdiChild *child)
{
    return child->isLoading() && child->toPlainText().size() <= firstPieceChars + 100;
}

} // namespace

class TestManyFiles : public TestSupport::FolderTest
{
    Q_OBJECT

    QStringList paths;
    QList<QByteArray> texts;

    // The files on the command line, the window shown, the active document
    // loaded, and time past the moment a document in view but not painted
    // would start on its own.
    void start(MainWindow &w)
    {
        w.show();
        QTRY_VERIFY(!TestSupport::activeDocument(w)->isLoading());
        QTest::qWait(400);
    }

private slots:
    void initTestCase()
    {
        for (int n = 0; n < 5; ++n) {
            texts.append(longText(n));
            paths.append(makeFile(QStringLiteral("long%1.cpp").arg(n), texts.last()));
        }
    }

    void init()
    {
        QSettings().clear();
        for (int n = 0; n < 5; ++n)
            TestSupport::writeFile(paths.at(n), texts.at(n));
        TestSupport::setArguments(QStringList{QStringLiteral("varnedit")} + paths);
    }

    void cleanup() { TestSupport::clearAnswers(); }

    // The last file given is shown, as always; the others are not loaded
    // until the user turns to one, which then shows its whole file.
    void onlyTheShownDocumentLoads()
    {
        MainWindow w;
        start(w);
        QCOMPARE(TestSupport::activeDocument(w), documentAt(w, 4));
        QCOMPARE(documentAt(w, 4)->toPlainText().toUtf8(), texts.at(4));
        for (int n = 0; n < 4; ++n)
            QVERIFY2(neverLoaded(documentAt(w, n)), qPrintable(paths.at(n)));

        MdiChild *child = documentAt(w, 1);
        activate(w, child);
        QTRY_VERIFY(!child->isLoading());
        QCOMPARE(child->toPlainText().toUtf8(), texts.at(1));
        QVERIFY(!child->isWindowModified());
        QVERIFY(!child->document()->isUndoAvailable());
        // The status bar counts the whole text.
        const QLabel *cursorStatus = w.ui->statusBar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).value(1);
        QVERIFY2(cursorStatus->text().endsWith(QStringLiteral("字符数: %1").arg(texts.at(1).size())),
                 qPrintable(cursorStatus->text()));
        for (int n : {0, 2, 3})
            QVERIFY(neverLoaded(documentAt(w, n)));
    }

    // Save, the recovery journal, a modified mark, close and find on
    // documents the user never looked at.
    void commandsOnADocumentNeverShown()
    {
        MainWindow w;
        start(w);
        // Saved as it is: the whole file.
        MdiChild *saved = documentAt(w, 0);
        QVERIFY(saved->save());
        QCOMPARE(TestSupport::readFile(paths.at(0)), texts.at(0));

        // Another line ending chosen from its tab's menu: modified, the
        // journal holds the whole text, and the mark stays once it loads.
        MdiChild *changed = documentAt(w, 1);
        QVERIFY(neverLoaded(changed));
        changed->setLineEnding(TextFile::LineEnding::CRLF);
        QVERIFY(changed->isWindowModified());
        Recovery *recovery = w.findChild<Recovery *>();
        recovery->flushAll();
        const RecoveryJournal::Replay replayed
            = RecoveryJournal::replay(TestSupport::readFile(recovery->journalOf(changed)));
        QVERIFY(replayed.complete);
        QCOMPARE(TextFile::fromRawText(replayed.text).toUtf8(), texts.at(1));
        MdiChild *marked = documentAt(w, 2);
        marked->setLineEnding(TextFile::LineEnding::CRLF);
        activate(w, marked);
        QTRY_VERIFY(!marked->isLoading());
        QVERIFY(marked->isWindowModified());
        QVERIFY(marked->save());
        QCOMPARE(TestSupport::readFile(paths.at(2)), QByteArray(texts.at(2)).replace("\n", "\r\n"));

        // Closed unmodified: nothing asked, nothing loaded.
        MdiChild *closed = documentAt(w, 3);
        QVERIFY(neverLoaded(closed));
        QSignalSpy loaded(closed, &MdiChild::loaded);
        TestSupport::answerMessageBox(QStringLiteral("取消"));
        QVERIFY(closed->parentWidget()->close());
        QCOMPARE(TestSupport::pendingAnswers(), 1);
        QCOMPARE(loaded.count(), 0);

        // Found on the last line of a document turned to.
        MdiChild *searched = documentAt(w, 0);
        activate(w, searched);
        w.findChild<DialogFind *>()->ui->lineEdit_find->setText(QStringLiteral("last0"));
        w.ui->action_findNext->trigger();
        QCOMPARE(searched->textCursor().selectedText(), QStringLiteral("last0"));
        QCOMPARE(searched->textCursor().blockNumber(), searched->blockCount() - 2);
    }

    // A cursor place from the command line or the session far into a file
    // not shown waits for its line; quitting keeps it, and the next start
    // puts the cursor there once the user turns to the document.
    void cursorPlacesWaitForTheirLine()
    {
        TestSupport::setArguments(
            {QStringLiteral("varnedit"), paths.at(0) + ":30000:3", paths.at(1), paths.at(2) + ":20000"});
        {
            MainWindow w;
            start(w);
            // The document shown has its cursor there once loaded.
            QCOMPARE(cursorOf(documentAt(w, 2)), qMakePair(20000, 1));
            MdiChild *placed = documentAt(w, 0);
            QVERIFY(neverLoaded(placed));
            QCOMPARE(placeOf(placed), qMakePair(30000, 3));
            QVERIFY(w.close());
        }
        TestSupport::setArguments({QStringLiteral("varnedit")});
        MainWindow w;
        start(w);
        QCOMPARE(TestSupport::activeDocument(w), documentAt(w, 2));
        MdiChild *placed = documentAt(w, 0);
        QVERIFY(neverLoaded(placed));
        QCOMPARE(placeOf(placed), qMakePair(30000, 3));
        activate(w, placed);
        QTRY_VERIFY(!placed->isLoading());
        QCOMPARE(cursorOf(placed), qMakePair(30000, 3));
        QVERIFY(w.close());
    }

    // Read again (changed on disk, or in another encoding) while never
    // shown: it still waits, and shows the new text whole when turned to.
    void readAgainWhileNeverShown_data()
    {
        QTest::addColumn<bool>("onDisk");
        QTest::newRow("changed on disk") << true;
        QTest::newRow("reopened in another encoding") << false;
    }

    void readAgainWhileNeverShown()
    {
        QFETCH(bool, onDisk);
        MainWindow w;
        start(w);
        MdiChild *child = documentAt(w, 0);
        QByteArray now = texts.at(0);
        if (onDisk) {
            now = longText(0, "changed");
            TestSupport::writeFile(paths.at(0), now);
            QTRY_COMPARE(child->document()->firstBlock().text(), QStringLiteral("changed"));
        } else {
            child->reopenWith("ISO-8859-1");
            QVERIFY(child->encodingLabel().startsWith(QStringLiteral("ISO-8859-1")));
        }
        QVERIFY(neverLoaded(child));
        activate(w, child);
        QTRY_VERIFY(!child->isLoading());
        QCOMPARE(child->toPlainText().toUtf8(), now);
        QVERIFY(!child->isWindowModified());
    }
};

VARN_TEST_MAIN(TestManyFiles)
#include "tst_manyfiles.moc"
