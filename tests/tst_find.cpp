// Find and replace through the dialog, on the active document.
#include "dialogfind.h"
#include "highlighter.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "testsupport.h"
#include "textsearch.h"
#include "ui_dialogfind.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QString question = QStringLiteral("提示|找不到\"%1\",是否从头查起。");
const QString questionBackward = QStringLiteral("提示|找不到\"%1\",是否从末尾查起。");
const QString notFound = QStringLiteral("提示|找不到“%1”");

// The selection as "from-to", or the cursor position alone.
QString selectionOf(MdiChild *child)
{
    const QTextCursor c = child->textCursor();
    if (!c.hasSelection())
        return QString::number(c.position());
    return QStringLiteral("%1-%2").arg(c.selectionStart()).arg(c.selectionEnd());
}

// Answers the next box by "确定", which only the note that a term is not
// found has; any other box is closed unanswered, so that a test that meets
// one fails instead of waiting for it.
void acknowledgeNote(QString *shown)
{
    TestSupport::whenModal([shown](QWidget *box) {
        *shown = box->windowTitle() + QLatin1Char('|') + TestSupport::messageText(box);
        auto *messageBox = qobject_cast<QMessageBox *>(box);
        QVERIFY(messageBox);
        for (QAbstractButton *button : messageBox->buttons()) {
            if (button->text() == QStringLiteral("确定")) {
                button->click();
                return;
            }
        }
        messageBox->reject();
    });
}

} // namespace

class TestFind : public QObject
{
    Q_OBJECT

    MainWindow *w = nullptr;
    DialogFind *dialog = nullptr;
    MdiChild *child = nullptr;

    void withText(const QString &text)
    {
        child->setPlainText(text);
    }
    void setFields(const QString &find, const QString &replace = QString())
    {
        dialog->ui->lineEdit_find->setText(find);
        dialog->ui->lineEdit_replace->setText(replace);
    }
    void select(int from, int to)
    {
        QTextCursor c = child->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        child->setTextCursor(c);
    }
    void click(QPushButton *button) { button->click(); }

private slots:
    void init()
    {
        w = new MainWindow;
        w->show();
        w->ui->action_new->trigger();
        dialog = w->findChild<DialogFind *>();
        child = qobject_cast<MdiChild *>(w->ui->mdiArea->currentSubWindow()->widget());
    }

    void cleanup()
    {
        TestSupport::clearAnswers();
        delete w;
    }

    void dialogForm()
    {
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->size(), QSize(400, 150));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("查找"));
        QCOMPARE(dialog->ui->label_find->text(), QStringLiteral("查找："));
        QCOMPARE(dialog->ui->label_replace->text(), QStringLiteral("替换："));
        QStringList buttons;
        for (QPushButton *b : {dialog->ui->pushButton_find_last, dialog->ui->pushButton_find_next,
                               dialog->ui->pushButton_replace, dialog->ui->pushButton_replaceAll})
            buttons << b->text();
        QCOMPARE(buttons, QStringList({"上一个", "下一个", "替换", "全部替换"}));
    }

    void openingTakesTheSelection()
    {
        withText("one two");
        select(4, 7);
        w->ui->action_find->trigger();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->ui->lineEdit_find->text(), QStringLiteral("two"));
        child->moveCursor(QTextCursor::Start);
        w->ui->action_find->trigger();
        QCOMPARE(dialog->ui->lineEdit_find->text(), QString());

        // 替换 opens the same dialog for typing the replacement.
        setFields("x", "old");
        w->ui->action_replace->trigger();
        QCOMPARE(dialog->ui->lineEdit_find->text(), QStringLiteral("x"));
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->focusWidget(), dialog->ui->lineEdit_replace);
    }

    void findNextWrapsAfterAsking()
    {
        withText("abc xx abc");
        setFields("ABC");
        child->moveCursor(QTextCursor::Start);
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(selectionOf(child), QStringLiteral("0-3"));
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(selectionOf(child), QStringLiteral("7-10"));
        QString asked;
        TestSupport::answerMessageBox("否", &asked);
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(asked, question.arg("ABC"));
        QCOMPARE(selectionOf(child), QStringLiteral("7-10"));
        // The match at the very start is found again after "是".
        TestSupport::answerMessageBox("是");
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(selectionOf(child), QStringLiteral("0-3"));
    }

    void onlyOccurrenceIsFoundAgain()
    {
        withText("x needle y");
        select(2, 8);
        setFields("needle");
        TestSupport::answerMessageBox("是");
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(selectionOf(child), QStringLiteral("2-8"));
    }

    void emptyFieldNeverFinds()
    {
        withText("abc");
        setFields("");
        QString first, second;
        TestSupport::answerMessageBox("是", &first);
        acknowledgeNote(&second);
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(first, question.arg(""));
        QCOMPARE(second, notFound.arg(""));
        QCOMPARE(TestSupport::pendingAnswers(), 0);
    }

    // A term that is nowhere in the document: one question, then one note
    // that it is not there, and the cursor stays.
    void missingTermIsToldOnce_data()
    {
        QTest::addColumn<bool>("backward");
        QTest::newRow("next") << false;
        QTest::newRow("previous") << true;
    }

    void missingTermIsToldOnce()
    {
        QFETCH(bool, backward);
        withText("abc def");
        select(1, 2);
        setFields("xyz");
        QString asked, told;
        TestSupport::answerMessageBox("是", &asked);
        acknowledgeNote(&told);
        // Another box would take this answer.
        TestSupport::answerMessageBox("否");
        click(backward ? dialog->ui->pushButton_find_last : dialog->ui->pushButton_find_next);
        QCOMPARE(asked, (backward ? questionBackward : question).arg("xyz"));
        QCOMPARE(told, notFound.arg("xyz"));
        QCOMPARE(TestSupport::pendingAnswers(), 1);
        QCOMPARE(selectionOf(child), QStringLiteral("1-2"));
    }

    void enterInTheFieldFindsNext()
    {
        withText("a b a");
        child->moveCursor(QTextCursor::Start);
        w->ui->action_find->trigger();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        dialog->ui->lineEdit_find->setText("a");
        QTest::keyClick(dialog->ui->lineEdit_find, Qt::Key_Return);
        QCOMPARE(selectionOf(child), QStringLiteral("0-1"));
        QTest::keyClick(dialog->ui->lineEdit_find, Qt::Key_Return);
        QCOMPARE(selectionOf(child), QStringLiteral("4-5"));
        QVERIFY(dialog->isVisible());
    }

    void findPreviousWrapsFromTheEnd()
    {
        withText("ab ab ab");
        setFields("ab");
        child->moveCursor(QTextCursor::End);
        click(dialog->ui->pushButton_find_last);
        QCOMPARE(selectionOf(child), QStringLiteral("6-8"));
        click(dialog->ui->pushButton_find_last);
        QCOMPARE(selectionOf(child), QStringLiteral("3-5"));
        click(dialog->ui->pushButton_find_last);
        QCOMPARE(selectionOf(child), QStringLiteral("0-2"));
        QString asked;
        TestSupport::answerMessageBox("是", &asked);
        click(dialog->ui->pushButton_find_last);
        QCOMPARE(asked, questionBackward.arg("ab"));
        QCOMPARE(selectionOf(child), QStringLiteral("6-8"));
    }

    void replaceNeedsAnExactMatch()
    {
        withText("ABC abc");
        setFields("abc", "x");
        child->moveCursor(QTextCursor::Start);
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(selectionOf(child), QStringLiteral("0-3"));
        click(dialog->ui->pushButton_replace);
        QCOMPARE(child->toPlainText(), QStringLiteral("ABC abc"));
        QCOMPARE(selectionOf(child), QStringLiteral("0-3"));

        click(dialog->ui->pushButton_replaceAll);
        QCOMPARE(child->toPlainText(), QStringLiteral("ABC x"));
        QCOMPARE(selectionOf(child), QStringLiteral("5"));
    }

    void replaceThenFindsNext()
    {
        withText("a-a-a");
        setFields("a", "b");
        select(0, 1);
        click(dialog->ui->pushButton_replace);
        QCOMPARE(child->toPlainText(), QStringLiteral("b-a-a"));
        QCOMPARE(selectionOf(child), QStringLiteral("2-3"));
        // Each replacement is its own undo step.
        click(dialog->ui->pushButton_replace);
        QCOMPARE(child->toPlainText(), QStringLiteral("b-b-a"));
        child->undo();
        QCOMPARE(child->toPlainText(), QStringLiteral("b-a-a"));
    }

    void replaceAllOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("afterUndo");
        QTest::newRow("growing") << "a ba a" << "a" << "aa" << "aa baa aa" << "aa baa a";
        QTest::newRow("to nothing") << "xaxbx" << "x" << "" << "ab" << "abx";
        QTest::newRow("empty find") << "abc" << "" << "z" << "abc" << "abc";
        QTest::newRow("across lines") << "ab\nab" << "b" << "c\n" << "ac\n\nac\n" << "ac\n\nab";
    }

    void replaceAllOnce()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        withText(text);
        child->moveCursor(QTextCursor::End);
        setFields(find, replacement);
        click(dialog->ui->pushButton_replaceAll);
        QTEST(child->toPlainText(), "result");
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        if (find.isEmpty())
            QCOMPARE(selectionOf(child), QStringLiteral("0"));
        // One undo takes back the last replacement only.
        child->undo();
        QTEST(child->toPlainText(), "afterUndo");
    }

    // The search on a document alone, across lines and at their ends.
    void searchOverLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<QString>("found");
        QTest::newRow("next line") << "ab\ncab" << 1 << 1 << "ab" << false << "4-6";
        QTest::newRow("after the selection") << "abab" << 0 << 2 << "ab" << false << "2-4";
        QTest::newRow("ignores case") << "x\nAB" << 0 << 0 << "ab" << false << "2-4";
        QTest::newRow("none") << "abc" << 1 << 1 << "ab" << false << "";
        QTest::newRow("back to the line before") << "ab\ncab" << 4 << 6 << "ab" << true << "0-2";
        QTest::newRow("back from the line end") << "xab\nq" << 5 << 5 << "ab" << true << "1-3";
        QTest::newRow("back, not overlapping the cursor") << "aab" << 2 << 2 << "ab" << true << "";
        QTest::newRow("empty needle") << "abc" << 0 << 0 << "" << false << "";
    }

    void searchOverLines()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, needle);
        QFETCH(bool, backward);
        QTextDocument document(text);
        QTextCursor cursor(&document);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        const QTextCursor match = TextSearch::find(&document, cursor, needle,
                                                   backward ? QTextDocument::FindBackward : QTextDocument::FindFlags());
        QTEST(match.isNull() ? QString() : QStringLiteral("%1-%2").arg(match.selectionStart()).arg(match.selectionEnd()),
              "found");
    }

    void searchFollowsTheActiveDocument()
    {
        withText("first");
        w->ui->action_new->trigger();
        auto *second = qobject_cast<MdiChild *>(w->ui->mdiArea->currentSubWindow()->widget());
        QVERIFY(second != child);
        second->setPlainText("the first");
        second->moveCursor(QTextCursor::Start);
        setFields("first");
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(selectionOf(second), QStringLiteral("4-9"));
        QCOMPARE(selectionOf(child), QStringLiteral("0"));
    }

    // A long file still loading is searched whole: the rest goes in first.
    void findsInTheRestOfALoadingFile()
    {
        QTemporaryDir dir;
        QByteArray bytes;
        while (bytes.size() < 1300000)
            bytes += "int value = 0; // filler\n";
        bytes += "the last line\n";
        const QString path = dir.filePath(QStringLiteral("long.cpp"));
        TestSupport::writeFile(path, bytes);
        TestSupport::dropFile(*w, path);
        auto *loading = qobject_cast<MdiChild *>(w->ui->mdiArea->currentSubWindow()->widget());
        QVERIFY(loading->isLoading());
        setFields("last");
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(selectionOf(loading), QStringLiteral("%1-%2").arg(bytes.size() - 10).arg(bytes.size() - 6));
    }

    void noDocumentNothingHappens()
    {
        w->ui->mdiArea->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->ui->action_find->trigger();
        QVERIFY(!dialog->isVisible());
        click(dialog->ui->pushButton_find_next);
        click(dialog->ui->pushButton_replaceAll);
        QCOMPARE(TestSupport::pendingAnswers(), 0);
    }
};

VARN_TEST_MAIN(TestFind)
#include "tst_find.moc"
