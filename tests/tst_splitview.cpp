// One document shown twice in its tab: an edit in one view is in the other,
// undo, save and find act on the one document through the view the user is
// in, ending the split or closing a view keeps the document, closing the tab
// asks once.
#include "dialogfind.h"
#include "linenumberarea.h"
#include "document.h"
#include "documentmanager.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "recovery.h"
#include "selectionlayers.h"
#include "splitview.h"
#include "testsupport.h"
#include "ui_dialogfind.h"
#include "ui_mainwindow.h"

#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

class TestSplitView : public TestSupport::FolderTest
{
    Q_OBJECT

    // The window with `text` in a file, shown, its one document split.
    struct Split
    {
        MainWindow w;
        QMdiSubWindow *window = nullptr;
        SplitView *split = nullptr;
        MdiChild *first = nullptr;
        MdiChild *second = nullptr;
    };

    QString lines(int count)
    {
        QString text;
        for (int i = 1; i <= count; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        return text;
    }

    void openAndSplit(Split &s, const QString &name, const QString &text, QAction *command)
    {
        s.w.resize(900, 700);
        s.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.w));
        s.w.activateWindow();
        TestSupport::dropFile(s.w, makeFile(name, text.toUtf8()));
        s.window = s.w.ui->mdiArea->currentSubWindow();
        QVERIFY(s.window);
        s.first = qobject_cast<MdiChild *>(s.window->widget());
        QVERIFY(s.first);
        command->trigger();
        s.split = SplitView::of(s.window);
        QVERIFY(s.split);
        s.second = s.split->second();
        QCOMPARE(s.split->first(), s.first);
        QVERIFY(s.second && s.second != s.first);
        QCOMPARE(s.second->documentModel(), s.first->documentModel());
        QApplication::processEvents();
    }

    static void typeInto(MdiChild *view, int line, const QString &typed)
    {
        view->setFocus();
        QTextCursor cursor(view->document()->findBlockByNumber(line));
        view->setTextCursor(cursor);
        QTest::keyClicks(view, typed);
    }

private slots:
    void init()
    {
        QSettings().clear();
        TestSupport::setArguments({QStringLiteral("varnedit")});
    }

    void cleanup() { TestSupport::clearAnswers(); }

    void typingShowsInTheOtherView_data()
    {
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("side by side") << true;
        QTest::newRow("one above the other") << false;
    }

    void typingShowsInTheOtherView()
    {
        QFETCH(bool, sideBySide);
        Split s;
        openAndSplit(s, "typing.txt", lines(200), sideBySide ? s.w.ui->action_splitSideBySide : s.w.ui->action_splitAbove);
        QCOMPARE(s.split->orientation(), sideBySide ? Qt::Horizontal : Qt::Vertical);
        QVERIFY(s.first->isVisible() && s.second->isVisible());
        QVERIFY((sideBySide ? s.second->x() > s.first->x() : s.second->y() > s.first->y()));
        QVERIFY(!s.window->isWindowModified());

        typeInto(s.second, 150, "typed ");
        QCOMPARE(s.first->document()->findBlockByNumber(150).text(), QStringLiteral("typed line 151"));
        QCOMPARE(s.first->toPlainText(), s.second->toPlainText());
        // Each view its own cursor and scroll place.
        s.first->setTextCursor(QTextCursor(s.first->document()->findBlockByNumber(2)));
        s.first->verticalScrollBar()->setValue(0);
        QCOMPARE(s.second->textCursor().blockNumber(), 150);
        QCOMPARE(s.first->textCursor().blockNumber(), 2);
        QVERIFY(s.second->verticalScrollBar()->value() > 0);
        QCOMPARE(s.first->verticalScrollBar()->value(), 0);
        // The modified mark is the document's: the tab and the window title.
        QVERIFY(s.window->isWindowModified());
        QVERIFY(s.w.isWindowModified());
        QCOMPARE(s.window->windowTitle(), QStringLiteral("typing.txt[*]"));
        // The status bar follows the view typed in.
        QCOMPARE(TestSupport::activeDocument(s.w), s.second);
    }

    // Undo and redo are the document's, from either view.
    void undoFromEitherView_data()
    {
        QTest::addColumn<bool>("undoInFirst");
        QTest::newRow("typed in the second, undone in the first") << true;
        QTest::newRow("typed in the second, undone in it") << false;
    }

    void undoFromEitherView()
    {
        QFETCH(bool, undoInFirst);
        Split s;
        const QString text = lines(5);
        openAndSplit(s, "undo.txt", text, s.w.ui->action_splitSideBySide);
        typeInto(s.second, 1, "abc");
        QCOMPARE(s.first->document()->findBlockByNumber(1).text(), QStringLiteral("abcline 2"));
        (undoInFirst ? s.first : s.second)->setFocus();
        QApplication::processEvents();
        QCOMPARE(TestSupport::activeDocument(s.w), undoInFirst ? s.first : s.second);
        s.w.ui->action_undo->trigger();
        QCOMPARE(s.first->toPlainText(), text);
        QCOMPARE(s.second->toPlainText(), text);
        QVERIFY(!s.window->isWindowModified());
        s.w.ui->action_redo->trigger();
        QCOMPARE(s.second->document()->findBlockByNumber(1).text(), QStringLiteral("abcline 2"));
        QVERIFY(s.window->isWindowModified());
    }

    // Back to one view from either: the document, its edits, its journal
    // and the place of the view the user was in stay.
    void backToOneViewKeepsTheDocument_data()
    {
        QTest::addColumn<bool>("fromSecond");
        QTest::newRow("from the second view") << true;
        QTest::newRow("from the first view") << false;
    }

    void backToOneViewKeepsTheDocument()
    {
        QFETCH(bool, fromSecond);
        Split s;
        openAndSplit(s, "back.txt", lines(300), s.w.ui->action_splitAbove);
        QPointer<Document> document = s.first->documentModel();
        QPointer<MdiChild> second = s.second;
        typeInto(s.second, 250, "edit ");
        MdiChild *user = fromSecond ? s.second : s.first;
        typeInto(user, 200, "here ");
        QTRY_VERIFY(!s.w.findChild<DocumentManager *>()->recovery()->journalOf(s.first).isEmpty());
        const QString journal = s.w.findChild<DocumentManager *>()->recovery()->journalOf(s.first);

        s.w.ui->action_splitAbove->trigger();
        QVERIFY(!SplitView::of(s.window));
        QVERIFY(!s.w.ui->action_splitAbove->isChecked());
        QVERIFY(!second);
        QVERIFY(document);
        QCOMPARE(s.window->widget(), s.first);
        QVERIFY(s.first->isVisible());
        QCOMPARE(s.first->document()->findBlockByNumber(250).text(), QStringLiteral("edit line 251"));
        QCOMPARE(s.first->textCursor().blockNumber(), 200);
        QCOMPARE(s.first->textCursor().positionInBlock(), 5);
        QVERIFY(s.window->isWindowModified());
        QCOMPARE(s.window->windowTitle(), QStringLiteral("back.txt[*]"));
        QCOMPARE(s.w.findChild<DocumentManager *>()->recovery()->journalOf(s.first), journal);
        // Still one document that edits and undoes.
        s.w.ui->action_undo->trigger();
        s.w.ui->action_undo->trigger();
        QCOMPARE(s.first->toPlainText(), lines(300));
    }

    // A view going does not take the document with it: it is the tab's.
    void deletingTheFirstViewKeepsTheDocument()
    {
        Split s;
        openAndSplit(s, "own.txt", lines(3), s.w.ui->action_splitSideBySide);
        QPointer<Document> document = s.first->documentModel();
        delete s.first;
        QVERIFY(document);
        QCOMPARE(TestSupport::activeDocument(s.w), s.second);
        typeInto(s.second, 0, "x");
        QCOMPARE(document->textDocument()->firstBlock().text(), QStringLiteral("xline 1"));
        // Back to one view: the one that is left.
        s.w.ui->action_splitSideBySide->trigger();
        QCOMPARE(s.window->widget(), s.second);
        QVERIFY(s.second->isVisible());
        QCOMPARE(s.second->documentModel(), document.data());
    }

    // F5 saves the one document, typed into through the second view, and
    // runs it.
    void runActsOnTheOneDocument()
    {
        Split s;
        openAndSplit(s, "run.py", "print('one')\n", s.w.ui->action_splitAbove);
        typeInto(s.second, 1, "print('two')");
        s.w.ui->action_run->trigger();
        QCOMPARE(TestSupport::readFile(s.first->path), QByteArray("print('one')\nprint('two')"));
        QTRY_VERIFY_WITH_TIMEOUT(s.w.ui->textBrowser->toPlainText().contains("two"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!s.w.ui->action_stop->isEnabled(), 20000);
        QVERIFY(s.w.ui->textBrowser->toPlainText().contains("one"));
        QVERIFY(!s.window->isWindowModified());
    }

    // Closing the tab closes both views and asks about the changes once.
    void closingTheTabAsksOnce_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("不保存") << "不保存" << true;
        QTest::newRow("取消") << "取消" << false;
        QTest::newRow("保存") << "保存" << true;
    }

    void closingTheTabAsksOnce()
    {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        Split s;
        openAndSplit(s, "close.txt", lines(3), s.w.ui->action_splitSideBySide);
        const QString path = s.first->path;
        QPointer<Document> document = s.first->documentModel();
        QPointer<MdiChild> first = s.first;
        QPointer<MdiChild> second = s.second;
        typeInto(s.second, 0, "new ");
        Recovery *recovery = s.w.findChild<DocumentManager *>()->recovery();
        QTRY_VERIFY(!recovery->journalOf(s.first).isEmpty());
        const QString journal = recovery->journalOf(s.first);
        QTRY_VERIFY(QFileInfo::exists(journal));
        QString question;
        TestSupport::answerMessageBox(answer, &question);
        // A second question would take this one.
        TestSupport::answerMessageBox(QStringLiteral("取消"));
        s.w.ui->action_close->trigger();
        QTRY_VERIFY(!closed || !first);
        QCOMPARE(question, QStringLiteral("提示|“close.txt”已修改，是否保存？"));
        QCOMPARE(TestSupport::pendingAnswers(), 1);
        QCOMPARE(s.w.ui->mdiArea->subWindowList().isEmpty(), closed);
        QCOMPARE(!first, closed);
        QCOMPARE(!second, closed);
        QCOMPARE(!document, closed);
        QCOMPARE(TestSupport::readFile(path),
                 answer == "保存" ? ("new " + lines(3)).toUtf8() : lines(3).toUtf8());
        // The changes thrown away, or saved, need no recovery; kept, they do.
        recovery->waitForWrites();
        if (closed)
            QTRY_VERIFY(!QFileInfo::exists(journal));
        else
            QVERIFY(QFileInfo::exists(journal));
    }

    // 保存 from the second view writes the one document and clears the mark
    // of both.
    void saveFromTheSecondView()
    {
        Split s;
        openAndSplit(s, "save.txt", lines(3), s.w.ui->action_splitSideBySide);
        typeInto(s.second, 2, "3rd ");
        QVERIFY(s.first->isWindowModified() && s.second->isWindowModified());
        s.w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(s.first->path), QByteArray("line 1\nline 2\n3rd line 3\n"));
        QVERIFY(!s.window->isWindowModified());
        QVERIFY(!s.first->isWindowModified() && !s.second->isWindowModified());
    }

    // Find goes through the view the user is in; the switch command moves
    // between the two.
    void findAndSwitchActOnTheActiveView()
    {
        Split s;
        openAndSplit(s, "find.txt", lines(40), s.w.ui->action_splitSideBySide);
        s.first->setFocus();
        QApplication::processEvents();
        s.w.ui->action_switchView->trigger();
        QCOMPARE(TestSupport::activeDocument(s.w), s.second);
        QVERIFY(s.second->hasFocus());
        auto *dialog = s.w.findChild<DialogFind *>();
        dialog->ui->lineEdit_find->setText(QStringLiteral("line 30"));
        s.w.ui->action_findNext->trigger();
        QCOMPARE(s.second->textCursor().selectedText(), QStringLiteral("line 30"));
        QVERIFY(!s.first->textCursor().hasSelection());
        s.w.ui->action_switchView->trigger();
        QCOMPARE(TestSupport::activeDocument(s.w), s.first);
        // The switch has nothing to do in a tab shown once.
        s.w.ui->action_splitSideBySide->trigger();
        QVERIFY(!s.w.ui->action_switchView->isEnabled());
    }

    // The find dialog's marks are drawn in the view in use, and only there.
    void findMarksFollowTheViewInUse()
    {
        Split s;
        openAndSplit(s, "marks.txt", lines(40), s.w.ui->action_splitSideBySide);
        s.first->setFocus();
        QApplication::processEvents();
        s.w.ui->action_find->trigger();
        s.w.findChild<DialogFind *>()->ui->lineEdit_find->setText(QStringLiteral("line 3"));
        QTRY_VERIFY(!SelectionLayers::layer(s.first, SelectionLayers::FindMarks).isEmpty());
        s.w.ui->action_switchView->trigger();
        QCOMPARE(TestSupport::activeDocument(s.w), s.second);
        QTRY_VERIFY(!SelectionLayers::layer(s.second, SelectionLayers::FindMarks).isEmpty());
        QVERIFY(SelectionLayers::layer(s.first, SelectionLayers::FindMarks).isEmpty());
        for (const QTextEdit::ExtraSelection &mark : SelectionLayers::layer(s.second, SelectionLayers::FindMarks))
            QCOMPARE(mark.cursor.selectedText(), QStringLiteral("line 3"));
        s.w.findChild<DialogFind *>()->close();
    }

    // The second view takes the first's colours and size; the zoom is the
    // text's, the same in both.
    void secondViewLooksLikeTheFirst()
    {
        Split s;
        s.w.resize(900, 700);
        openAndSplit(s, "look.txt", lines(3), s.w.ui->action_splitAbove);
        QCOMPARE(s.second->palette().color(QPalette::Base), s.first->palette().color(QPalette::Base));
        QCOMPARE(s.second->palette().color(QPalette::Text), s.first->palette().color(QPalette::Text));
        const qreal size = s.first->QWidget::font().pointSizeF();
        s.second->setFocus();
        QApplication::processEvents();
        s.w.ui->action_zoomin->trigger();
        QCOMPARE(s.second->QWidget::font().pointSizeF(), size + 1);
        QCOMPARE(s.first->QWidget::font().pointSizeF(), size + 1);
        // The view toggles hold for both views.
        const bool wrapped = s.first->wordWrap();
        s.w.ui->action_wordWrap->trigger();
        QCOMPARE(s.first->wordWrap(), !wrapped);
        QCOMPARE(s.second->wordWrap(), !wrapped);
        // Turned from one above the other to side by side.
        s.w.ui->action_splitSideBySide->trigger();
        QCOMPARE(SplitView::of(s.window), s.split);
        QCOMPARE(s.split->orientation(), Qt::Horizontal);
        QVERIFY(s.w.ui->action_splitSideBySide->isChecked());
        QVERIFY(!s.w.ui->action_splitAbove->isChecked());
    }

    // A zoom in either view zooms both; through the steps neither view
    // changes width (each new width lays out every line again), and once
    // they stop both gutters fit the numbers, side by side with the text.
    void zoomHoldsBothViewsWidth()
    {
        Split s;
        QString text;
        for (int i = 1; i <= 3000; ++i)
            text += QStringLiteral("line %1 ").arg(i) + QStringLiteral("word ").repeated(i % 5 ? 2 : 40) + QLatin1Char('\n');
        openAndSplit(s, "zoom.txt", text, s.w.ui->action_splitAbove);
        s.second->setFocus();
        QApplication::processEvents();
        const int firstWidth = s.first->viewport()->width();
        const int secondWidth = s.second->viewport()->width();
        const qreal size = s.first->QWidget::font().pointSizeF();
        for (int step = 0; step < 8; ++step) {
            s.w.ui->action_zoomin->trigger();
            QApplication::processEvents();
            QCOMPARE(s.first->viewport()->width(), firstWidth);
            QCOMPARE(s.second->viewport()->width(), secondWidth);
        }
        QCOMPARE(s.first->QWidget::font().pointSizeF(), size + 8);
        QCOMPARE(s.second->QWidget::font().pointSizeF(), size + 8);
        const int needed = LineNumberArea::widthFor(s.first->QWidget::font(), 3001);
        QTRY_VERIFY(s.first->lineNumberAreaWidth() >= needed && s.second->lineNumberAreaWidth() >= needed);
        QCOMPARE(s.second->lineNumberAreaWidth(), s.first->lineNumberAreaWidth());
        for (MdiChild *view : {s.first, s.second}) {
            QCOMPARE(view->viewport()->geometry().left() - view->contentsRect().left(), view->gutterWidth());
            QVERIFY(view->viewport()->width() < firstWidth);
            // The lines wrap at the view's new width.
            const QTextBlock block = view->cursorForPosition(QPoint(0, 0)).block();
            view->document()->documentLayout()->blockBoundingRect(block);
            QCOMPARE(block.layout()->lineAt(0).width() + 2 * view->document()->documentMargin(),
                     qreal(view->viewport()->width()));
        }
    }

    // Split and back in separate windows as in tabs: the sub-window keeps
    // its title and shows the views.
    void inSeparateWindows()
    {
        Split s;
        s.w.ui->action_subWindowView->trigger();
        openAndSplit(s, "windows.txt", lines(50), s.w.ui->action_splitSideBySide);
        QCOMPARE(s.window->windowTitle(), QStringLiteral("windows.txt[*]"));
        QVERIFY(s.first->width() > 20 && s.second->width() > 20);
        QVERIFY(s.first->height() > 20 && s.second->height() > 20);
        s.w.ui->action_splitSideBySide->trigger();
        QCOMPARE(s.window->widget(), s.first);
        QCOMPARE(s.window->windowTitle(), QStringLiteral("windows.txt[*]"));
        QVERIFY(s.first->isVisible());
        QVERIFY(s.window->isVisible());
    }
};

VARN_TEST_MAIN(TestSplitView)
#include "tst_splitview.moc"
