// The main window's commands on documents: new, open (arguments, drops),
// save, save as, close with its question about changes, the status bar and
// the command line that follow the active document.
#include "mainwindow.h"
#include "highlighter.h"
#include "mdichild.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCodec>
#include <QToolBar>

#include <sys/stat.h>

namespace {

QStringList statusTexts(MainWindow &w)
{
    QStringList result;
    for (QLabel *label : w.ui->statusBar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        result.append(label->text());
    return result;
}

QLineEdit *commandLine(MainWindow &w)
{
    return w.ui->mainToolBar->findChild<QLineEdit *>();
}

MdiChild *documentAt(MainWindow &w, int index)
{
    return qobject_cast<MdiChild *>(w.ui->mdiArea->subWindowList().at(index)->widget());
}

QStringList titles(MainWindow &w)
{
    QStringList result;
    for (QMdiSubWindow *window : w.ui->mdiArea->subWindowList())
        result.append(window->widget()->windowTitle());
    return result;
}

void drop(MainWindow &w, const QList<QUrl> &urls)
{
    TestSupport::dropUrls(&w, urls);
}

// Runs the event loop until the quit command ends it, or fails after a while.
int runUntilQuit(QAction *quit)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(3000);
    QTimer::singleShot(0, quit, &QAction::trigger);
    const int result = QApplication::exec();
    guard.stop();
    return result;
}

} // namespace

class TestDocCommands : public TestSupport::FolderTest
{
    Q_OBJECT

public slots:
    // Stands in for the desktop's handler of file URLs.
    void openedByDesktop(const QUrl &url) { desktopUrls.append(url); }

private:
    QList<QUrl> desktopUrls;

private slots:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openedByDesktop");
    }

    void init()
    {
        QSettings().clear();
        TestSupport::setArguments({QStringLiteral("varnedit")});
        desktopUrls.clear();
    }

    void cleanup() { TestSupport::clearAnswers(); }

    void opensArgumentsInOrder()
    {
        const QString first = makeFile("one.txt", "1\n");
        const QString spaced = makeFile("with blank.cpp", "int x;\n");
        const QString viaUrl = makeFile("x y.txt", "3\n");
        TestSupport::setArguments({QStringLiteral("varnedit"), first,
                                   QUrl::fromLocalFile(viaUrl).toString(QUrl::FullyEncoded), spaced});
        MainWindow w;
        QCOMPARE(titles(w), QStringList({"one.txt[*]", "x y.txt[*]", "with blank.cpp[*]"}));
        QCOMPARE(documentAt(w, 1)->path, viaUrl);
        QCOMPARE(documentAt(w, 2)->path, spaced);
        QCOMPARE(statusTexts(w).at(0), QStringLiteral("打开 ") + spaced);
    }

    // Started with one file, that file is the active document once the
    // window is up, so that save, save as and close reach it.
    void oneArgumentIsTheActiveDocument()
    {
        const QString only = makeFile("only.txt", "old\n");
        TestSupport::setArguments({QStringLiteral("varnedit"), only});
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QApplication::processEvents();
        QVERIFY(w.ui->mdiArea->currentSubWindow());
        MdiChild *child = documentAt(w, 0);
        QTest::keyClicks(child, "new ");
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(only), QByteArray("new old\n"));
        QCOMPARE(statusTexts(w).at(0), QStringLiteral("保存 ") + only);
    }

    void opensDroppedFilesInOrder()
    {
        MainWindow w;
        drop(w, {QUrl::fromLocalFile(makeFile("d1.txt", "a")), QUrl::fromLocalFile(makeFile("d2.txt", "b")),
                 QUrl::fromLocalFile(makeFile("d 3.txt", "c"))});
        QCOMPARE(titles(w), QStringList({"d1.txt[*]", "d2.txt[*]", "d 3.txt[*]"}));
    }

    // However a file that is open already is named again, its window is
    // activated instead of a second one opened.
    void openFileIsActivatedAgain()
    {
        const QString path = makeFile("twice.txt", "t\n");
        const QString other = makeFile("other.txt", "o\n");
        const QString link = file("link.txt");
        QVERIFY(QFile::link(path, link));
        TestSupport::setArguments({QStringLiteral("varnedit"), path, path});
        MainWindow w;
        w.show();
        QCOMPARE(titles(w), QStringList({"twice.txt[*]"}));
        drop(w, {QUrl::fromLocalFile(other)});
        QCOMPARE(w.ui->mdiArea->currentSubWindow()->widget(), documentAt(w, 1));
        drop(w, {QUrl::fromLocalFile(link)});
        QCOMPARE(titles(w), QStringList({"twice.txt[*]", "other.txt[*]"}));
        QCOMPARE(w.ui->mdiArea->currentSubWindow()->widget(), documentAt(w, 0));
        QCOMPARE(statusTexts(w).at(0), path);

        // The open dialog, and a URL through another folder.
        drop(w, {QUrl::fromLocalFile(other)});
        TestSupport::whenModal([&](QWidget *d) { TestSupport::chooseFile(d, path); });
        w.ui->action_open->trigger();
        QCOMPARE(w.ui->mdiArea->currentSubWindow()->widget(), documentAt(w, 0));
        QDir(dir.path()).mkdir("sub");
        drop(w, {QUrl::fromLocalFile(other)});
        drop(w, {QUrl::fromLocalFile(dir.path() + "/sub/../twice.txt")});
        QCOMPARE(titles(w), QStringList({"twice.txt[*]", "other.txt[*]"}));
        QCOMPARE(w.ui->mdiArea->currentSubWindow()->widget(), documentAt(w, 0));
    }

    // Ctrl+W on the shown window is the 关闭 command, and asks about changes.
    void ctrlWClosesTheActiveDocument()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        drop(w, {QUrl::fromLocalFile(makeFile("w1.txt", "1\n")), QUrl::fromLocalFile(makeFile("w2.txt", "2\n"))});
        QTest::keyClick(documentAt(w, 1), Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(titles(w), QStringList({"w1.txt[*]"}));

        documentAt(w, 0)->insertPlainText(QStringLiteral("x"));
        QString question;
        TestSupport::answerMessageBox(QStringLiteral("取消"), &question);
        QTest::keyClick(documentAt(w, 0), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(question, QStringLiteral("提示|“w1.txt”已修改，是否保存？"));
        QCOMPARE(titles(w), QStringList({"w1.txt[*]"}));
    }

    // Closing the active tab activates the one to its right, or to its left
    // when it was the last; closing another tab leaves the active one. The
    // tabs count in the order they are shown, after one was moved too.
    void closingActivatesTheNeighbour_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("closed");
        QTest::addColumn<bool>("tabMoved");
        QTest::addColumn<QString>("activeAfter");
        QTest::newRow("middle") << 1 << 1 << false << "n2.txt";
        QTest::newRow("first") << 0 << 0 << false << "n1.txt";
        QTest::newRow("last") << 3 << 3 << false << "n2.txt";
        QTest::newRow("third") << 2 << 2 << false << "n3.txt";
        QTest::newRow("another tab") << 2 << 0 << false << "n2.txt";
        // n3 moved to the front: n3 n0 n1 n2.
        QTest::newRow("moved, first") << 0 << 0 << true << "n0.txt";
        QTest::newRow("moved, middle") << 2 << 2 << true << "n2.txt";
    }

    void closingActivatesTheNeighbour()
    {
        QFETCH(int, active);
        QFETCH(int, closed);
        QFETCH(bool, tabMoved);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QList<QUrl> urls;
        for (int i = 0; i < 4; ++i)
            urls << QUrl::fromLocalFile(makeFile(QStringLiteral("n%1.txt").arg(i), "n\n"));
        drop(w, urls);
        auto *tabs = w.ui->mdiArea->findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(tabs);
        if (tabMoved)
            tabs->moveTab(3, 0);
        QList<QMdiSubWindow *> windows = w.ui->mdiArea->subWindowList();
        QCOMPARE(windows.size(), 4);
        QCOMPARE(tabs->tabText(0), windows.at(0)->windowTitle().remove("[*]"));
        w.ui->mdiArea->setActiveSubWindow(windows.at(active));
        if (closed == active)
            w.ui->action_close->trigger();
        else
            emit tabs->tabCloseRequested(closed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 3);
        QVERIFY(w.ui->mdiArea->currentSubWindow());
        QTEST(w.ui->mdiArea->currentSubWindow()->widget()->windowTitle().remove("[*]"), "activeAfter");
        QTEST(QFileInfo(statusTexts(w).at(0)).fileName(), "activeAfter");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), w.ui->mdiArea->currentSubWindow()->windowTitle().remove("[*]"));
    }

    // A file that cannot be opened leaves the document that was active.
    void failedOpenKeepsTheActiveDocument()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        drop(w, {QUrl::fromLocalFile(makeFile("f0.txt", "0\n")), QUrl::fromLocalFile(makeFile("f1.txt", "1\n")),
                 QUrl::fromLocalFile(makeFile("f2.txt", "2\n"))});
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(0));
        TestSupport::answerMessageBox(QStringLiteral("OK"));
        drop(w, {QUrl::fromLocalFile(file("missing.txt"))});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 3);
        QCOMPARE(w.ui->mdiArea->currentSubWindow(), w.ui->mdiArea->subWindowList().at(0));
    }

    // A new document saved under a C/C++ name is coloured from then on; a
    // loaded one keeps its one highlighter.
    void savingAsCSourceColorsTheDocument()
    {
        MainWindow w;
        w.show();
        w.ui->action_new->trigger();
        MdiChild *child = documentAt(w, 0);
        child->setPlainText(QStringLiteral("int main() { return 0; }"));
        QCOMPARE(child->document()->findChildren<Highlighter *>().size(), 0);
        TestSupport::whenModal([&](QWidget *d) { TestSupport::chooseFile(d, file("new.txt")); });
        w.ui->action_save->trigger();
        QCOMPARE(child->document()->findChildren<Highlighter *>().size(), 0);
        TestSupport::whenModal([&](QWidget *d) { TestSupport::chooseFile(d, file("x.cpp")); });
        w.ui->action_saveas->trigger();
        QCOMPARE(TestSupport::readFile(file("x.cpp")), QByteArray("int main() { return 0; }"));
        QCOMPARE(child->document()->findChildren<Highlighter *>().size(), 1);
        QTRY_VERIFY(!child->document()->firstBlock().layout()->formats().isEmpty());

        drop(w, {QUrl::fromLocalFile(makeFile("loaded.c", "int x;\n"))});
        MdiChild *loaded = documentAt(w, 1);
        TestSupport::whenModal([&](QWidget *d) { TestSupport::chooseFile(d, file("again.c")); });
        w.ui->action_saveas->trigger();
        QCOMPARE(loaded->document()->findChildren<Highlighter *>().size(), 1);
    }

    void missingFileLeavesNoWindow()
    {
        MainWindow w;
        w.show();
        const QStringList before = statusTexts(w);
        QString shown;
        TestSupport::answerMessageBox(QStringLiteral("OK"), &shown);
        drop(w, {QUrl::fromLocalFile(file("missing.txt"))});
        QVERIFY(shown.startsWith(QStringLiteral("错误| %1:\n").arg(file("missing.txt"))));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.ui->mdiArea->subWindowList().isEmpty());
        QCOMPARE(statusTexts(w), before);
    }

    // A file that is not opened leaves the window's title as it was: its
    // name is not shown over no document, or over another one.
    void failedOpenLeavesTheTitle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("another");
        // (A large file is no longer refused nor asked about: it opens in
        // the large-file view.)
        for (const QString kind : {"folder", "missing"}) {
            QTest::newRow(qPrintable(kind)) << kind << false;
            QTest::newRow(qPrintable(kind + ", another open")) << kind << true;
        }
    }

    void failedOpenLeavesTheTitle()
    {
        QFETCH(QString, kind);
        QFETCH(bool, another);
        const QString path = file("refused.txt");
        if (kind == "too large")
            TestSupport::resizeFile(path, qint64(600) * 1024 * 1024);
        else if (kind == "large, declined")
            TestSupport::resizeFile(path, qint64(65) * 1024 * 1024);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        MainWindow w;
        w.show();
        if (another)
            drop(w, {QUrl::fromLocalFile(makeFile("open.txt", "o\n"))});
        const QString title = another ? QStringLiteral("open.txt[*] - 青岚编辑器") : QStringLiteral("青岚编辑器");
        QCOMPARE(w.windowTitle(), title);
        TestSupport::answerMessageBox(kind == "large, declined" ? QStringLiteral("否") : QStringLiteral("OK"));
        drop(w, {QUrl::fromLocalFile(path)});
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), another ? 1 : 0);
        QCOMPARE(w.windowTitle(), title);
        if (kind == "folder")
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }

    // A link whose file is not there yet opens as a new document under the
    // link's name; its save creates the file the link points to. Where that
    // file's folder is missing too, it cannot be opened.
    void danglingLinkOpensAsNewFile()
    {
        QVERIFY(QDir().mkpath(file("link-target")));
        const QString target = file("link-target/target.txt");
        const QString link = file("dangling-link.txt");
        QVERIFY(QFile::link(target, link));
        MainWindow w;
        w.show();
        TestSupport::answerMessageBox(QStringLiteral("OK"));
        drop(w, {QUrl::fromLocalFile(link)});
        QCOMPARE(TestSupport::pendingAnswers(), 1);
        TestSupport::clearAnswers();
        MdiChild *child = TestSupport::activeDocument(w);
        QVERIFY(child);
        QCOMPARE(child->path, link);
        QCOMPARE(child->toPlainText(), QString());
        QVERIFY(!child->isReadOnly());
        QVERIFY2(statusTexts(w).at(0).contains(target), qPrintable(statusTexts(w).at(0)));
        // Opened again: the same document.
        drop(w, {QUrl::fromLocalFile(link)});
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 1);

        child->insertPlainText(QStringLiteral("through the link\n"));
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(target), QByteArray("through the link\n"));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(!child->isWindowModified());

        const QString nowhere = file("dangling-nowhere.txt");
        QVERIFY(QFile::link(file("no/such/folder/x.txt"), nowhere));
        QString shown;
        TestSupport::answerMessageBox(QStringLiteral("OK"), &shown);
        drop(w, {QUrl::fromLocalFile(nowhere)});
        QVERIFY2(shown.startsWith(QStringLiteral("错误|")), qPrintable(shown));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 1);
    }

    // A file that may not be written, which stops root too, opens read-only
    // and says so in the status bar and its tab; saved as another file it
    // is editable again.
    void unwritableFileOpensReadOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("immutable") << "immutable";
        QTest::newRow("read-only mount") << "ro mount";
    }

    void unwritableFileOpensReadOnly()
    {
        QFETCH(QString, kind);
        const QString said = QStringLiteral("只读文件，不能写入：请用“另存为”保存修改");
        const QString folder = file("unwritable-" + kind);
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/locked.txt";
        TestSupport::writeFile(path, "locked\n");
        struct Undo
        {
            QString kind, path, folder;
            ~Undo()
            {
                if (kind == "immutable")
                    QProcess::execute("chattr", {"-i", path});
                else
                    QProcess::execute("umount", {folder});
            }
        };
        if (kind == "immutable") {
            if (QProcess::execute("chattr", {"+i", path}) != 0)
                QSKIP("this file system keeps no immutable flag, or chattr is missing");
        } else if (QProcess::execute("mount", {"--bind", "-o", "ro", folder, folder}) != 0) {
            QSKIP("no read-only mount can be made here");
        }
        const Undo undo{kind, path, folder};

        MainWindow w;
        w.show();
        drop(w, {QUrl::fromLocalFile(makeFile("writable.txt", "w\n")), QUrl::fromLocalFile(path)});
        MdiChild *child = TestSupport::activeDocument(w);
        QCOMPARE(child->path, path);
        QVERIFY(child->isReadOnly());
        QVERIFY(TestSupport::menuEntry(w.ui->mdiArea->currentSubWindow()->systemMenu(), QStringLiteral("只读"))->isChecked());
        QCOMPARE(statusTexts(w).at(0), QStringLiteral("打开 %1  （%2）").arg(path, said));
        auto *tabs = w.ui->mdiArea->findChild<QTabBar *>();
        QVERIFY(tabs);
        QCOMPARE(tabs->tabToolTip(1), said);
        QCOMPARE(tabs->tabToolTip(0), QString());
        QVERIFY(!documentAt(w, 0)->isReadOnly());
        // Away and back: said again.
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(0));
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(1));
        QVERIFY2(statusTexts(w).at(0).contains(said), qPrintable(statusTexts(w).at(0)));

        const QString copy = file("unlocked-" + kind + ".txt");
        TestSupport::whenModal([&](QWidget *dialog) { TestSupport::chooseFile(dialog, copy); });
        w.ui->action_saveas->trigger();
        QCOMPARE(child->path, copy);
        QCOMPARE(TestSupport::readFile(copy), QByteArray("locked\n"));
        QVERIFY(!child->isReadOnly());
        QCOMPARE(tabs->tabToolTip(1), QString());
        QCOMPARE(TestSupport::readFile(path), QByteArray("locked\n"));
    }

    void newDocument()
    {
        MainWindow w;
        w.show();
        w.ui->action_new->trigger();
        QCOMPARE(titles(w), QStringList({"未命名[*]"}));
        MdiChild *child = documentAt(w, 0);
        QVERIFY(child->path.isEmpty());
        QVERIFY(!child->isWindowModified());
        QCOMPARE(child->palette().color(QPalette::Text), QColor(Qt::white));
        QCOMPARE(child->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(statusTexts(w).at(1), QStringLiteral("行,列：1,0"));
        // The text starts right after the gutter, with no band between them.
        QCOMPARE(child->viewport()->geometry().left() - child->contentsRect().left(),
                 child->gutterWidth());
        // Read-only can be switched from the window menu; there is no folder to open.
        QMdiSubWindow *window = w.ui->mdiArea->subWindowList().at(0);
        QAction *readOnly = TestSupport::menuEntry(window->systemMenu(), QStringLiteral("只读"));
        QVERIFY(readOnly && readOnly->isCheckable() && !readOnly->isChecked());
        readOnly->trigger();
        QVERIFY(child->isReadOnly());
        QVERIFY(!TestSupport::menuEntry(window->systemMenu(), QStringLiteral("打开文件所在路径")));
        child->insertPlainText(QStringLiteral("x"));
        QCOMPARE(statusTexts(w).at(1), QStringLiteral("行,列: 1,1  字符数: 1"));
    }

    void saveOfUntitledAsksForAName()
    {
        MainWindow w;
        w.show();
        w.ui->action_new->trigger();
        documentAt(w, 0)->insertPlainText(QStringLiteral("text"));
        QString proposed;
        TestSupport::whenModal([&](QWidget *dialog) {
            proposed = qobject_cast<QFileDialog *>(dialog)->selectedFiles().value(0);
            TestSupport::rejectDialog(dialog);
        });
        w.ui->action_save->trigger();
        QCOMPARE(proposed, QDir::current().absoluteFilePath(QStringLiteral("未命名.txt")));
        QCOMPARE(titles(w), QStringList({"未命名[*]"}));
        QVERIFY(documentAt(w, 0)->path.isEmpty());
        QVERIFY(documentAt(w, 0)->isWindowModified());
    }

    void saveAsMovesTheDocument()
    {
        const QString original = makeFile("orig.txt", "keep\n");
        const QString folder = file("new #1 50%");
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QLatin1String("/moved.txt");
        MainWindow w;
        w.show();
        drop(w, {QUrl::fromLocalFile(original)});
        MdiChild *child = documentAt(w, 0);
        child->insertPlainText(QStringLiteral("new "));

        QString proposed;
        TestSupport::whenModal([&](QWidget *dialog) {
            proposed = qobject_cast<QFileDialog *>(dialog)->selectedFiles().value(0);
            TestSupport::chooseFile(dialog, target);
        });
        w.ui->action_saveas->trigger();
        QCOMPARE(proposed, original);
        QCOMPARE(titles(w), QStringList({"moved.txt[*]"}));
        QVERIFY(!child->isWindowModified());
        QCOMPARE(child->path, target);
        QCOMPARE(statusTexts(w).at(0), QStringLiteral("保存 ") + target);
        QCOMPARE(TestSupport::readFile(target), QByteArray("new keep\n"));
        QCOMPARE(TestSupport::readFile(original), QByteArray("keep\n"));

        QAction *openFolder = TestSupport::menuEntry(w.ui->mdiArea->subWindowList().at(0)->systemMenu(),
                                        QStringLiteral("打开文件所在路径"));
        QVERIFY(openFolder);
        openFolder->trigger();
        QCOMPARE(desktopUrls.size(), 1);
        QCOMPARE(desktopUrls.at(0).toLocalFile(), folder);
    }

    void statusFollowsTheActiveDocument()
    {
        const QString ab = makeFile("ab.txt", "ab\nc");
        const QString latin = makeFile("latin.txt", "caf\xe9\r\n");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        drop(w, {QUrl::fromLocalFile(ab)});
        // The last label, the count of errors and warnings, is empty for a text file.
        QCOMPARE(statusTexts(w),
                 QStringList({"打开 " + ab, "行,列: 1,0  字符数: 4", "UTF-8 · LF", "缩进: 制表符", ""}));
        MdiChild *first = documentAt(w, 0);
        first->moveCursor(QTextCursor::End);
        QCOMPARE(statusTexts(w).at(1), QStringLiteral("行,列: 2,1  字符数: 4"));

        drop(w, {QUrl::fromLocalFile(latin)});
        QCOMPARE(statusTexts(w).at(1), QStringLiteral("行,列: 1,0  字符数: 5"));
        QCOMPARE(statusTexts(w).at(2), QStringLiteral("ISO-8859-1 · CRLF"));
        // Back on the first document, the cursor and the count are its own.
        { QMdiSubWindow *sub = w.ui->mdiArea->subWindowList().at(0);
          sub->setWindowState(sub->windowState() & ~Qt::WindowActive);
          w.ui->mdiArea->setActiveSubWindow(sub); }
        QCOMPARE(statusTexts(w), QStringList({ab, "行,列: 2,1  字符数: 4", "UTF-8 · LF", "缩进: 制表符", ""}));

        w.ui->mdiArea->closeAllSubWindows();
        QCOMPARE(statusTexts(w), QStringList({"", "", "", "", ""}));
    }

    // A file's indentation is found as it is read and shown in the status
    // bar; 缩进 changes it for that document, whose keys then write it.
    void indentationPerDocument()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TestSupport::dropFile(w, makeFile("four.py", "def f():\n    return 1\n"));
        MdiChild *four = documentAt(w, 0);
        QCOMPARE(four->indentation(), Indentation::spaces(4));
        QCOMPARE(statusTexts(w).at(3), QStringLiteral("缩进: 4 个空格"));
        TestSupport::dropFile(w, makeFile("plain.txt", "a\nb\n"));
        MdiChild *plain = documentAt(w, 1);
        QCOMPARE(plain->indentation(), Indentation::tab());
        QCOMPARE(statusTexts(w).at(3), QStringLiteral("缩进: 制表符"));

        // Enter and Tab in the first document write four blanks.
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(0));
        QCOMPARE(statusTexts(w).at(3), QStringLiteral("缩进: 4 个空格"));
        four->setFocus();
        four->moveCursor(QTextCursor::Start);
        four->moveCursor(QTextCursor::EndOfBlock);
        QTest::keyClick(four, Qt::Key_Return);
        QTest::keyClick(four, Qt::Key_Tab);
        QCOMPARE(four->document()->findBlockByNumber(1).text(), QStringLiteral("    "));
        QTest::keyClick(four, Qt::Key_Tab);
        QCOMPARE(four->document()->findBlockByNumber(1).text(), QStringLiteral("        "));
        QTest::keyClick(four, Qt::Key_Backtab);
        QCOMPARE(four->document()->findBlockByNumber(1).text(), QStringLiteral("    "));

        // Two blanks, chosen from the menu, for this document only.
        QMenu *menu = TestSupport::menuEntry(w.ui->menu_edit, QStringLiteral("缩进"))->menu();
        QMetaObject::invokeMethod(menu, "aboutToShow");
        QVERIFY(TestSupport::menuEntry(menu, QStringLiteral("4 个空格"))->isChecked());
        TestSupport::menuEntry(menu, QStringLiteral("2 个空格"))->trigger();
        QCOMPARE(four->indentation(), Indentation::spaces(2));
        QCOMPARE(plain->indentation(), Indentation::tab());
        QCOMPARE(statusTexts(w).at(3), QStringLiteral("缩进: 2 个空格"));
        QTest::keyClick(four, Qt::Key_Tab);
        QCOMPARE(four->document()->findBlockByNumber(1).text(), QStringLiteral("      "));
        // A read of the file again keeps the choice (the edits are given up).
        TestSupport::answerMessageBox(QStringLiteral("是"));
        four->reopenWith("UTF-8");
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QCOMPARE(four->indentation(), Indentation::spaces(2));

        // Made the default: new documents and files without indented lines
        // take it.
        QVERIFY(QSettings().value("Indentation").isNull());
        TestSupport::menuEntry(menu, QStringLiteral("设为新文件的默认缩进"))->trigger();
        QCOMPARE(QSettings().value("Indentation").toString(), QStringLiteral("2"));
        w.ui->action_new->trigger();
        QCOMPARE(TestSupport::activeDocument(w)->indentation(), Indentation::spaces(2));
        QCOMPARE(statusTexts(w).at(3), QStringLiteral("缩进: 2 个空格"));
        TestSupport::dropFile(w, makeFile("plain2.txt", "a\nb\n"));
        QCOMPARE(TestSupport::activeDocument(w)->indentation(), Indentation::spaces(2));
        TestSupport::dropFile(w, makeFile("tabs.c", "f() {\n\tx;\n}\n"));
        QCOMPARE(TestSupport::activeDocument(w)->indentation(), Indentation::tab());
    }

    // The encoding label says what the document is read and saved in, after
    // every read, reopen and save.
    void encodingLabelFollowsTheFile()
    {
        const QString latin = makeFile("label-latin.txt", "caf\xc3\xa9\r\n");
        const QString marked = makeFile("label-bom.txt", "\xef\xbb\xbfx\n");
        MainWindow w;
        w.show();
        drop(w, {QUrl::fromLocalFile(marked)});
        QCOMPARE(statusTexts(w).at(2), QStringLiteral("UTF-8 BOM · LF"));
        drop(w, {QUrl::fromLocalFile(latin)});
        MdiChild *child = TestSupport::activeDocument(w);
        QCOMPARE(statusTexts(w).at(2), QStringLiteral("UTF-8 · CRLF"));
        child->reopenWith("ISO-8859-1");
        QCOMPARE(child->toPlainText(), QString::fromLatin1("caf\xc3\xa9\n"));
        QCOMPARE(statusTexts(w).at(2), QStringLiteral("ISO-8859-1 · CRLF"));
        child->reopenWith("UTF-8");
        QCOMPARE(statusTexts(w).at(2), QStringLiteral("UTF-8 · CRLF"));

        w.ui->action_new->trigger();
        QVERIFY(statusTexts(w).at(2).endsWith(QStringLiteral(" · LF")));
    }

    // A read-only document is never written over its file, by 保存 or by
    // the run command's save first; 另存为 still writes it elsewhere.
    void readOnlyDocumentIsNotSaved()
    {
        // A NUL byte: no encoding reads this file without loss.
        static const char raw[] = "hello\nna\xefve\x00 caf\xe9 \xe4\xb8\xad\xe6\x96\x87\n";
        const QByteArray invalid(raw, sizeof raw - 1);
        const QString lossy = makeFile("inv.txt", invalid);
        const QString script = makeFile("ro.py", "print(1)\n");
        MainWindow w;
        w.show();
        TestSupport::answerMessageBox(QStringLiteral("OK"));
        drop(w, {QUrl::fromLocalFile(lossy)});
        MdiChild *child = TestSupport::activeDocument(w);
        QVERIFY(child->isReadOnly());
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(lossy), invalid);
        QVERIFY2(statusTexts(w).at(0).contains(QStringLiteral("只读")), qPrintable(statusTexts(w).at(0)));

        const QString copy = file("copy.txt");
        TestSupport::whenModal([&](QWidget *dialog) { TestSupport::chooseFile(dialog, copy); });
        w.ui->action_saveas->trigger();
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QCOMPARE(child->path, copy);
        QVERIFY(TestSupport::readFile(copy).startsWith("hello\nna"));
        QCOMPARE(TestSupport::readFile(lossy), invalid);

        // Edited, then made read-only by the user: F5 runs the file as it is
        // on disk and leaves it alone.
        drop(w, {QUrl::fromLocalFile(script)});
        MdiChild *py = TestSupport::activeDocument(w);
        py->insertPlainText(QStringLiteral("x = 2\n"));
        TestSupport::menuEntry(w.ui->mdiArea->currentSubWindow()->systemMenu(), QStringLiteral("只读"))->trigger();
        QVERIFY(py->isReadOnly());
        w.ui->action_run->trigger();
        QCOMPARE(TestSupport::readFile(script), QByteArray("print(1)\n"));
        QVERIFY(py->isWindowModified());
    }

    // Closing a modified read-only document and choosing 保存 saves it as
    // another file.
    void closingReadOnlyDocumentSavesAs()
    {
        const QString original = makeFile("keep.txt", "keep\n");
        const QString target = file("kept-as.txt");
        MainWindow w;
        w.show();
        drop(w, {QUrl::fromLocalFile(original)});
        MdiChild *child = TestSupport::activeDocument(w);
        child->insertPlainText(QStringLiteral("new "));
        TestSupport::menuEntry(w.ui->mdiArea->currentSubWindow()->systemMenu(), QStringLiteral("只读"))->trigger();
        TestSupport::answerMessageBox(QStringLiteral("保存"));
        TestSupport::whenModal([&](QWidget *dialog) { TestSupport::chooseFile(dialog, target); });
        w.ui->action_close->trigger();
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QCOMPARE(TestSupport::readFile(original), QByteArray("keep\n"));
        QCOMPARE(TestSupport::readFile(target), QByteArray("new keep\n"));
    }

    void commandLineFollowsTheExtension()
    {
        const QString gl = makeFile("DEMO.CPP", "#include <stdio.h>\n#include <GL/glut.h>\nint main() {}\n");
        const QString py = makeFile("s.py", "print(1)\n");
        const QString txt = makeFile("notes.txt", "n\n");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.ui->textBrowser->isHidden());
        drop(w, {QUrl::fromLocalFile(gl)});
        QCOMPARE(commandLine(w)->text(), QStringLiteral("g++ %1 -o %2 -l GL -l GLU -l glut"));
        drop(w, {QUrl::fromLocalFile(py)});
        QCOMPARE(commandLine(w)->text(), QStringLiteral("python ./%1"));
        // A text file has no command: none is shown, the tool tip says why.
        drop(w, {QUrl::fromLocalFile(txt)});
        QCOMPARE(commandLine(w)->text(), QString());
        QVERIFY2(commandLine(w)->toolTip().contains(QStringLiteral("没有可运行的命令")),
                 qPrintable(commandLine(w)->toolTip()));
        QVERIFY(w.ui->textBrowser->isHidden());

        // While the output pane is switched on, activating a document shows it.
        w.ui->action_window_output->setChecked(true);
        w.ui->textBrowser->hide();
        { QMdiSubWindow *sub = w.ui->mdiArea->subWindowList().at(0);
          sub->setWindowState(sub->windowState() & ~Qt::WindowActive);
          qDebug() << "state" << sub->windowState();
          w.ui->mdiArea->setActiveSubWindow(sub); }
        QCOMPARE(commandLine(w)->text(), QStringLiteral("g++ %1 -o %2 -l GL -l GLU -l glut"));
        QVERIFY(w.ui->textBrowser->isVisible());
    }

    void closeAsksAboutChanges_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("onDisk");

        const QByteArray old("old\n"), edited("edited old\n");
        for (const char *how : {"tab", "window"}) {
            auto row = [how](const char *state, const char *answer, bool closed, const QByteArray &disk) {
                QTest::addRow("%s, %s, %s", state, answer, how)
                    << QString::fromLatin1(state) << QString::fromUtf8(answer) << QString::fromLatin1(how)
                    << closed << disk;
            };
            row("unmodified", "", true, old);
            row("modified", "保存", true, edited);
            row("modified", "不保存", true, old);
            row("modified", "取消", false, old);
            row("untitled", "保存", true, QByteArray("edited "));
            row("untitled", "保存, then cancel the dialog", false, QByteArray());
            row("untitled", "不保存", true, QByteArray());
            row("untitled", "取消", false, QByteArray());
            row("save fails", "保存", false, QByteArray());
            row("save fails", "不保存", true, QByteArray());
            row("save fails", "取消", false, QByteArray());
        }
    }

    void closeAsksAboutChanges()
    {
        QFETCH(QString, state);
        QFETCH(QString, answer);
        QFETCH(QString, how);
        QFETCH(bool, closed);
        QFETCH(QByteArray, onDisk);

        const QString path = makeFile("doc.txt", "old\n");
        const QString untitledTarget = file("saved-untitled.txt");
        QFile::remove(untitledTarget);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        if (state == QLatin1String("untitled"))
            w.ui->action_new->trigger();
        else
            drop(w, {QUrl::fromLocalFile(path)});
        MdiChild *child = documentAt(w, 0);
        if (state != QLatin1String("unmodified"))
            child->insertPlainText(QStringLiteral("edited "));
        if (state == QLatin1String("save fails"))
            child->path = file("no such folder/doc.txt");

        QString question;
        if (state != QLatin1String("unmodified")) {
            TestSupport::answerMessageBox(answer.section(QLatin1Char(','), 0, 0), &question);
        }
        if (state == QLatin1String("untitled") && answer.startsWith(QStringLiteral("保存"))) {
            TestSupport::whenModal([&](QWidget *dialog) {
                if (answer.contains(QLatin1String("cancel")))
                    TestSupport::rejectDialog(dialog);
                else
                    TestSupport::chooseFile(dialog, untitledTarget);
            });
        }
        if (state == QLatin1String("save fails") && answer == QStringLiteral("保存"))
            TestSupport::answerMessageBox(QStringLiteral("OK"));

        if (how == QLatin1String("tab")) {
            QTabBar *tabs = w.ui->mdiArea->findChild<QTabBar *>();
            QVERIFY(tabs);
            auto *closeButton = qobject_cast<QAbstractButton *>(tabs->tabButton(0, QTabBar::RightSide));
            QVERIFY(closeButton);
            closeButton->click();
        } else {
            QCOMPARE(w.close(), closed);
            QCOMPARE(w.isVisible(), !closed);
        }
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.ui->mdiArea->subWindowList().isEmpty(), closed);

        if (state == QLatin1String("unmodified"))
            QVERIFY(question.isEmpty());
        else if (state == QLatin1String("untitled"))
            QCOMPARE(question, QStringLiteral("提示|“未命名”已修改，是否保存？"));
        else
            QCOMPARE(question, QStringLiteral("提示|“doc.txt”已修改，是否保存？"));

        if (state == QLatin1String("untitled")) {
            QCOMPARE(TestSupport::readFile(untitledTarget), onDisk);
        } else if (state == QLatin1String("save fails")) {
            QCOMPARE(TestSupport::readFile(path), QByteArray("old\n"));
        } else {
            QCOMPARE(TestSupport::readFile(path), onDisk);
        }
    }

    void closeWindowAsksForEachDocument()
    {
        const QString a = makeFile("a.txt", "a\n");
        const QString b = makeFile("b.txt", "b\n");
        MainWindow w;
        w.show();
        drop(w, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        documentAt(w, 0)->insertPlainText(QStringLiteral("1"));
        documentAt(w, 1)->insertPlainText(QStringLiteral("2"));
        QString first, second;
        TestSupport::answerMessageBox(QStringLiteral("不保存"), &first);
        TestSupport::answerMessageBox(QStringLiteral("取消"), &second);
        QVERIFY(!w.close());
        QCOMPARE(first, QStringLiteral("提示|“a.txt”已修改，是否保存？"));
        QCOMPARE(second, QStringLiteral("提示|“b.txt”已修改，是否保存？"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(titles(w), QStringList({"b.txt[*]"}));
        QVERIFY(!QSettings().contains(QStringLiteral("geometry")));
    }

    // 保存 with nothing changed writes nothing, not even line breaks made
    // alike; a line ending or an encoding the user chose is a change, and
    // 另存为 always writes.
    void unchangedSaveWritesNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("saved");
        const QByteArray mixed("one\r\ntwo\r\nthree\n");
        QTest::newRow("nothing") << "" << mixed;
        QTest::newRow("line ending chosen") << "LF（Unix、Linux）" << QByteArray("one\ntwo\nthree\n");
        QTest::newRow("encoding chosen") << "UTF-8（带 BOM）" << QByteArray("\xef\xbb\xbfone\r\ntwo\r\nthree\r\n");
        QTest::newRow("typed and undone") << "undo" << mixed;
    }

    void unchangedSaveWritesNothing()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, saved);
        const QByteArray mixed("one\r\ntwo\r\nthree\n");
        const QString path = makeFile("mixed.txt", mixed);
        MainWindow w;
        w.show();
        drop(w, {QUrl::fromLocalFile(path)});
        MdiChild *child = TestSupport::activeDocument(w);
        QVERIFY(child);
        struct stat before;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
        if (change == "undo") {
            // Back to the file's text by undo: Qt counts it unmodified.
            child->insertPlainText(QStringLiteral("x"));
            child->undo();
            QVERIFY(!child->isWindowModified());
        } else if (!change.isEmpty()) {
            QAction *entry = TestSupport::menuEntry(w.ui->mdiArea->currentSubWindow()->systemMenu(), change);
            QVERIFY(entry);
            entry->trigger();
            QVERIFY(child->isWindowModified());
        }
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(path), saved);
        struct stat after;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &after) == 0);
        if (saved == mixed) {
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            QCOMPARE(statusTexts(w).at(0), QStringLiteral("文件已保存，没有要保存的修改"));
        } else {
            QCOMPARE(statusTexts(w).at(0), QStringLiteral("保存 ") + path);
        }
        QVERIFY(!child->isWindowModified());

        // Saved as another file, the unchanged text is written there.
        const QString copy = file("mixed-copy.txt");
        TestSupport::whenModal([&](QWidget *dialog) { TestSupport::chooseFile(dialog, copy); });
        w.ui->action_saveas->trigger();
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(statusTexts(w).at(0), QStringLiteral("保存 ") + copy);
        QFile::remove(copy);
    }

    // A document whose file was deleted or renamed on disk says so, in its
    // tab's tool tip and (while active) in the status bar, until a save
    // creates the file again; the other documents' tabs say nothing.
    void removedFileIsShown_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted") << "delete";
        QTest::newRow("renamed") << "rename";
    }

    void removedFileIsShown()
    {
        QFETCH(QString, how);
        const QString missing = QStringLiteral("文件已在磁盘上被删除或改名，保存时将重新创建");
        MainWindow w;
        w.show();
        drop(w, {QUrl::fromLocalFile(makeFile("stays.txt", "s\n")),
                 QUrl::fromLocalFile(makeFile("goes.txt", "g\n"))});
        auto *tabs = w.ui->mdiArea->findChild<QTabBar *>();
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), 2);
        if (how == "delete")
            QVERIFY(QFile::remove(file("goes.txt")));
        else
            QVERIFY(QFile::rename(file("goes.txt"), file("went.txt")));
        QTRY_COMPARE(tabs->tabToolTip(1), missing);
        QCOMPARE(tabs->tabToolTip(0), QString());
        QVERIFY(statusTexts(w).at(0).startsWith(missing));
        QVERIFY(documentAt(w, 1)->isWindowModified());

        // Away and back: the status bar says it again.
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(0));
        QCOMPARE(statusTexts(w).at(0), file("stays.txt"));
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(1));
        QVERIFY(statusTexts(w).at(0).startsWith(missing));
        // Still there after the view changed to windows and back to tabs.
        w.ui->action_subWindowView->trigger();
        w.ui->action_tabbedView->trigger();
        tabs = w.ui->mdiArea->findChild<QTabBar *>();
        QCOMPARE(tabs->tabToolTip(1), missing);

        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(file("goes.txt")), QByteArray("g\n"));
        QCOMPARE(tabs->tabToolTip(1), QString());
        QCOMPARE(statusTexts(w).at(0), QStringLiteral("保存 ") + file("goes.txt"));
        QVERIFY(!documentAt(w, 1)->isWindowModified());
    }

    void quitAsksFirst()
    {
        MainWindow w;
        w.show();
        drop(w, {QUrl::fromLocalFile(makeFile("q.txt", "q\n"))});
        documentAt(w, 0)->insertPlainText(QStringLiteral("x"));

        TestSupport::answerMessageBox(QStringLiteral("取消"));
        QCOMPARE(runUntilQuit(w.ui->action_quit), 1);
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 1);

        TestSupport::answerMessageBox(QStringLiteral("不保存"));
        QCOMPARE(runUntilQuit(w.ui->action_quit), 0);
        QCOMPARE(TestSupport::readFile(file("q.txt")), QByteArray("q\n"));
        QVERIFY(QSettings().contains(QStringLiteral("geometry")));
    }
};

VARN_TEST_MAIN(TestDocCommands)
#include "tst_doccommands.moc"
