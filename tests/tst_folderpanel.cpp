// 文件夹: the tree of the active document's folder (or a chosen one) that
// follows the active document, opens a file on a double click, and is
// shown again at the next start as wide as it was left.
#include "editorsettings.h"
#include "folderpanel.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QMdiSubWindow>
#include <QSettings>
#include <QToolButton>
#include <QTreeView>

class TestFolderPanel : public TestSupport::FolderTest
{
    Q_OBJECT

    static FolderPanel *panelOf(MainWindow &w) { return w.findChild<FolderPanel *>(); }

    static void showWindow(MainWindow &w)
    {
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

    static QString selectedPath(FolderPanel *panel)
    {
        const auto *model = qobject_cast<QFileSystemModel *>(panel->tree()->model());
        return model->filePath(panel->tree()->currentIndex());
    }

private slots:
    void init()
    {
        QSettings().clear();
        TestSupport::setArguments({QStringLiteral("varnedit")});
    }

    void cleanup() { TestSupport::clearAnswers(); }

    void hiddenUntilAskedFor()
    {
        MainWindow w;
        showWindow(w);
        QVERIFY(!panelOf(w)->isVisible());
        QVERIFY(!w.ui->action_folderPanel->isChecked());
        w.ui->action_folderPanel->trigger();
        QVERIFY(panelOf(w)->isVisible());
        QCOMPARE(w.dockWidgetArea(panelOf(w)), Qt::LeftDockWidgetArea);
        QVERIFY(EditorSettings::folderPanelShown(QSettings()));
    }

    void followsTheActiveDocument()
    {
        const QString one = makeFile("a/one.txt", "1\n");
        const QString two = makeFile("b/c/two.cpp", "2\n");
        MainWindow w;
        showWindow(w);
        w.ui->action_folderPanel->trigger();
        FolderPanel *panel = panelOf(w);
        TestSupport::dropFile(w, one);
        QCOMPARE(panel->folder(), QFileInfo(one).absolutePath());
        TestSupport::dropFile(w, two);
        QCOMPARE(panel->folder(), QFileInfo(two).absolutePath());
        QTRY_COMPARE(selectedPath(panel), two);
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(0));
        QCOMPARE(panel->folder(), QFileInfo(one).absolutePath());
        QTRY_COMPARE(selectedPath(panel), one);
        // An untitled document has no folder: the tree stays.
        w.ui->action_new->trigger();
        QCOMPARE(panel->folder(), QFileInfo(one).absolutePath());
    }

    void doubleClickOpensAFile()
    {
        const QString shown = makeFile("open/shown.txt", "shown\n");
        const QString other = makeFile("open/other.txt", "other text\n");
        MainWindow w;
        showWindow(w);
        w.ui->action_folderPanel->trigger();
        TestSupport::dropFile(w, shown);
        FolderPanel *panel = panelOf(w);
        auto *model = qobject_cast<QFileSystemModel *>(panel->tree()->model());
        QModelIndex index;
        QTRY_VERIFY((index = model->index(other)).isValid() && !panel->tree()->visualRect(index).isEmpty());
        const QPoint at = panel->tree()->visualRect(index).center();
        QTest::mouseClick(panel->tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(panel->tree()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(w.ui->mdiArea->subWindowList().size(), 2);
        QCOMPARE(TestSupport::activeDocument(w)->path, other);
        QCOMPARE(TestSupport::activeDocument(w)->toPlainText(), QStringLiteral("other text\n"));
        // A folder opens in the tree, not as a document.
        QDir().mkpath(file("open/sub"));
        QTRY_VERIFY((index = model->index(file("open/sub"))).isValid() && !panel->tree()->visualRect(index).isEmpty());
        QTest::mouseDClick(panel->tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           panel->tree()->visualRect(index).center());
        QApplication::processEvents();
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 2);
    }

    // A chosen folder stays while other documents are activated, until
    // "跟随文档" is ticked again.
    void aChosenFolderStays()
    {
        const QString one = makeFile("chosen/doc/one.txt", "1\n");
        QDir().mkpath(file("chosen/elsewhere"));
        MainWindow w;
        showWindow(w);
        w.ui->action_folderPanel->trigger();
        FolderPanel *panel = panelOf(w);
        TestSupport::whenModal([this](QWidget *dialog) { TestSupport::chooseFile(dialog, file("chosen/elsewhere")); });
        panel->findChild<QToolButton *>(QStringLiteral("button_chooseFolder"))->click();
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QCOMPARE(panel->folder(), file("chosen/elsewhere"));
        QVERIFY(!panel->followsDocuments());
        TestSupport::dropFile(w, one);
        QCOMPARE(panel->folder(), file("chosen/elsewhere"));
        panel->findChild<QToolButton *>(QStringLiteral("button_followDocument"))->click();
        QCOMPARE(panel->folder(), QFileInfo(one).absolutePath());
    }

    // Shown or hidden, and its width, as the user left them.
    void shownStateAndWidthKept()
    {
        {
            MainWindow w;
            showWindow(w);
            w.ui->action_folderPanel->trigger();
            QTRY_VERIFY(panelOf(w)->isVisible());
            QApplication::processEvents();
            w.resizeDocks({panelOf(w)}, {333}, Qt::Horizontal);
            QTRY_COMPARE(panelOf(w)->width(), 333);
            QTRY_COMPARE(EditorSettings::folderPanelWidth(QSettings()), 333);
        }
        {
            MainWindow w;
            showWindow(w);
            QVERIFY(panelOf(w)->isVisible());
            QVERIFY(w.ui->action_folderPanel->isChecked());
            QTRY_COMPARE(panelOf(w)->width(), 333);
            // Hidden by its own close button.
            panelOf(w)->close();
            QVERIFY(!w.ui->action_folderPanel->isChecked());
        }
        {
            MainWindow w;
            showWindow(w);
            QVERIFY(!panelOf(w)->isVisible());
            w.ui->action_folderPanel->trigger();
            QTRY_COMPARE(panelOf(w)->width(), 333);
        }
    }
};

VARN_TEST_MAIN(TestFolderPanel)
#include "tst_folderpanel.moc"
