// Find and replace through the dialog, on the active document.
#include "dialogfind.h"
#include "editorsettings.h"
#include "findcontroller.h"
#include "findmarks.h"
#include "highlighter.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "selectionlayers.h"
#include "testsupport.h"
#include "textsearch.h"
#include "ui_dialogfind.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// The boxes are compared as "title|text". %1 takes the term; the two questions put it in straight
// quotes and the note in curly ones.
const QString question = QStringLiteral("提示|找不到\"%1\",是否从头查起。");
const QString questionBackward = QStringLiteral("提示|找不到\"%1\",是否从末尾查起。");
const QString notFound = QStringLiteral("提示|找不到“%1”");

// The selection as "from-to", or the cursor position alone.
QString selectionOf(MdiChild *child)
{
    // "4-7" is a selection and "4" a bare cursor, so one comparison also tells whether anything is
    // selected. The ends are sorted, so the direction of the selection does not show.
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
    // The handler runs later, when the box is up, and writes through the pointer then. The
    // caller's string has to live until that box has been answered.
    TestSupport::whenModal([shown](QWidget *box) {
        *shown = box->windowTitle() + QLatin1Char('|') + TestSupport::messageText(box);
        auto *messageBox = qobject_cast<QMessageBox *>(box);
        // Inside the lambda a failed check leaves only the lambda. The test is marked as failed,
        // but its own code goes on.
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

// The options as a row of a table says them: "c" case, "w" whole words,
// "r" regular expression.
TextSearch::Options optionsOf(const QString &flags)
{
    // The order of the letters does not matter: "rc" and "cr" give the same options, and an empty
    // string gives none.
    TextSearch::Options options;
    options.caseSensitive = flags.contains(QLatin1Char('c'));
    options.wholeWords = flags.contains(QLatin1Char('w'));
    options.regularExpression = flags.contains(QLatin1Char('r'));
    return options;
}

// Unlike selectionOf(), this takes a cursor, so it also serves for matches that are not selected
// in an editor.
QString spanOf(const QTextCursor &c)
{
    return QStringLiteral("%1-%2").arg(c.selectionStart()).arg(c.selectionEnd());
}

// The marks the find term has in the editor's view, as "from-to".
QStringList marksOf(MdiChild *child)
{
    // Only the find layer is read, so highlights that other features put into the editor do not
    // disturb the comparison.
    QStringList marks;
    for (const QTextEdit::ExtraSelection &selection : SelectionLayers::layer(child, SelectionLayers::FindMarks))
        marks << spanOf(selection.cursor);
    return marks;
}

} // namespace

// Each run gets a new main window with one empty document. The tests fill the dialog's fields,
// press its buttons or trigger the window's actions, and then read the document, its selection and
// the status bar; a few call TextSearch or FindController directly.
class TestFind : public QObject
{
    Q_OBJECT

    MainWindow *w = nullptr;
    // Found inside the window, which owns it, so the pointer is good only until cleanup() deletes
    // w.
    DialogFind *dialog = nullptr;
    // The document init() opened. It does not follow the active window: a test that opens another
    // document has to look that one up itself.
    MdiChild *child = nullptr;

    // setPlainText() also clears the undo history and puts the cursor at the start, so undo steps
    // counted afterwards belong to the test.
    void withText(const QString &text)
    {
        child->setPlainText(text);
    }
    // Without a second argument the replacement is emptied, not left as it was.
    void setFields(const QString &find, const QString &replace = QString())
    {
        dialog->ui->lineEdit_find->setText(find);
        dialog->ui->lineEdit_replace->setText(replace);
    }
    // The anchor goes to the first position and the cursor to the second, and the search treats
    // this like a selection made by hand.
    void select(int from, int to)
    {
        QTextCursor c = child->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        child->setTextCursor(c);
    }
    void click(QPushButton *button) { button->click(); }
    // All three boxes are set, so an option missing from the flags is switched off. tick("")
    // therefore gives a plain search whatever was ticked before.
    void tick(const QString &flags)
    {
        const TextSearch::Options options = optionsOf(flags);
        dialog->ui->checkBox_caseSensitive->setChecked(options.caseSensitive);
        dialog->ui->checkBox_wholeWords->setChecked(options.wholeWords);
        dialog->ui->checkBox_regularExpression->setChecked(options.regularExpression);
    }
    // The match count and the result of a replace-all appear in the first label directly in the
    // bar. The label is looked up afresh on each call.
    QString status() const
    {
        return w->ui->statusBar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).value(0)->text();
    }
    FindMarks *marks() const { return w->findChild<FindMarks *>(); }

private slots:
    // The settings are cleared before the window is built, because the dialog's options are kept
    // there and ticks left by an earlier test would change how this one searches.
    void init()
    {
        QSettings().clear();
        w = new MainWindow;
        w->show();
        w->ui->action_new->trigger();
        dialog = w->findChild<DialogFind *>();
        child = qobject_cast<MdiChild *>(w->ui->mdiArea->currentSubWindow()->widget());
    }

    // Waiting answers are dropped first, so that none is given to a box of the next test. Deleting
    // the window takes the dialog and the documents with it.
    void cleanup()
    {
        TestSupport::clearAnswers();
        delete w;
    }

    // The form is checked on a dialog that has not been opened yet. Equal minimum and maximum
    // sizes are what keep it from being resized.
    void dialogForm()
    {
        QVERIFY(!dialog->isVisible());
        // Grown only where its new rows need it, and not resizable.
        QCOMPARE(dialog->width(), 400);
        QVERIFY(dialog->height() >= 150);
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("查找"));
        QCOMPARE(dialog->ui->label_find->text(), QStringLiteral("查找："));
        QCOMPARE(dialog->ui->label_replace->text(), QStringLiteral("替换："));
        QStringList buttons;
        for (QPushButton *b : {dialog->ui->pushButton_find_last, dialog->ui->pushButton_find_next,
                               dialog->ui->pushButton_replace, dialog->ui->pushButton_replaceAll})
            buttons << b->text();
        QCOMPARE(buttons, QStringList({"上一个", "下一个", "替换", "全部替换"}));
        // The rows of the form keep their order; the options come before the
        // buttons, and the line for a faulty expression last.
        QVBoxLayout *rows = dialog->ui->verticalLayout;
        // indexOf() gives -1 for a layout or widget that is not in the form, so a row that went
        // missing fails here just like one out of place.
        QCOMPARE(rows->indexOf(dialog->ui->horizontalLayout_2), 0);
        QCOMPARE(rows->indexOf(dialog->ui->horizontalLayout_3), 1);
        QCOMPARE(rows->indexOf(dialog->ui->horizontalLayout_options), 2);
        QCOMPARE(rows->indexOf(dialog->ui->horizontalLayout), 3);
        QCOMPARE(rows->indexOf(dialog->ui->label_message), 4);
        QStringList boxes;
        for (QCheckBox *box : {dialog->ui->checkBox_caseSensitive, dialog->ui->checkBox_wholeWords,
                               dialog->ui->checkBox_regularExpression}) {
            boxes << box->text();
            QVERIFY(!box->isChecked());
        }
        QCOMPARE(boxes, QStringList({"区分大小写", "全词匹配", "正则表达式"}));
        QCOMPARE(dialog->ui->label_message->text(), QString());
    }

    // Ticking a box is enough to store it; the dialog is neither opened nor closed here. The
    // second window reads the settings when it is built, so it has to come after the ticks.
    void optionsAreKeptInTheSettings()
    {
        tick("cr");
        QSettings settings;
        QCOMPARE(settings.value("FindCaseSensitive").toBool(), true);
        QCOMPARE(settings.value("FindWholeWords").toBool(), false);
        QCOMPARE(settings.value("FindRegularExpression").toBool(), true);
        MainWindow again;
        auto *other = again.findChild<DialogFind *>();
        QVERIFY(other->ui->checkBox_caseSensitive->isChecked());
        QVERIFY(!other->ui->checkBox_wholeWords->isChecked());
        QVERIFY(other->ui->checkBox_regularExpression->isChecked());
    }

    void openingTakesTheSelection()
    {
        withText("one two");
        select(4, 7);
        w->ui->action_find->trigger();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->ui->lineEdit_find->text(), QStringLiteral("two"));
        // With the selection gone, opening for a search empties the field rather than keeping the
        // old "two".
        child->moveCursor(QTextCursor::Start);
        w->ui->action_find->trigger();
        QCOMPARE(dialog->ui->lineEdit_find->text(), QString());

        // 替换 opens the same dialog for typing the replacement.
        setFields("x", "old");
        // Opening for a replacement keeps the term "x" although nothing is selected, where 查找 just
        // emptied the field.
        w->ui->action_replace->trigger();
        QCOMPARE(dialog->ui->lineEdit_find->text(), QStringLiteral("x"));
        // The focus is checked only once the dialog is the active window, as the window system may
        // take a while to activate it.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->focusWidget(), dialog->ui->lineEdit_replace);
        // With no term to find yet, the term is typed first.
        setFields("", "old");
        w->ui->action_replace->trigger();
        QCOMPARE(dialog->focusWidget(), dialog->ui->lineEdit_find);
    }

    // The term is upper case and the text lower case, so the matches at 0-3 and 7-10 also show
    // that case is ignored by default. Past the last one the question comes; "否" leaves the
    // selection where it is.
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

    // The search starts behind the selection, at 8, and finds nothing there. After the wrap it
    // comes to the match that is already selected, and this must count as found.
    void onlyOccurrenceIsFoundAgain()
    {
        withText("x needle y");
        select(2, 8);
        setFields("needle");
        TestSupport::answerMessageBox("是");
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(selectionOf(child), QStringLiteral("2-8"));
    }

    // An empty term takes the same path as a missing one: the question first, then the note. No
    // answers are left over, which shows that exactly these two boxes came.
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

    // Three answers are queued and used in the order of the boxes. The question and the note take
    // the first two; the third has to remain, so the final count of 1 proves that no further box
    // came up.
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

    // The field keeps the focus, so pressing Enter again goes on to the next match. Return must
    // not close the dialog either, although it would trigger a default button that accepts.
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

    // Backward the search starts before the selection: 6-8, then 3-5, then 0-2. After the question
    // it goes on from the end and comes back to 6-8.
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

    // Finding ignores case, but replacing does not: "ABC" is found for "abc" and stays untouched
    // and selected. Replace-all skips it as well, replaces the second word and leaves the cursor
    // behind the new "x", at 5.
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

    // The replacement at 0 is followed at once by a search, which selects the next "a" at 2-3. A
    // second press therefore replaces that one without another search by the user.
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

    // The rows check that the text put in is not searched again. In "growing" each "a" becomes
    // "aa" once, giving "aa baa aa"; searching the inserted letters as well would not end.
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
        // A replacement with a line break splits the line it goes into. The search has to go on
        // behind the new break, and the last undo has to join that line again.
        QTest::newRow("across lines") << "ab\nab" << "b" << "c\n" << "ac\n\nac\n" << "ac\n\nab";
    }

    void replaceAllOnce()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        withText(text);
        // The cursor is put at the end to show that replace-all covers the text from its start,
        // without asking whether to wrap.
        child->moveCursor(QTextCursor::End);
        setFields(find, replacement);
        click(dialog->ui->pushButton_replaceAll);
        QTEST(child->toPlainText(), "result");
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        // With an empty term nothing is replaced, yet the cursor goes to the start.
        if (find.isEmpty())
            QCOMPARE(selectionOf(child), QStringLiteral("0"));
        // One undo takes back the last replacement only.
        child->undo();
        QTEST(child->toPlainText(), "afterUndo");
    }

    // Replace all lays the lines it changed out once, afterwards: a line
    // made longer wraps on screen, the scroll range follows, and the view
    // draws and places the cursor by the new text.
    void replaceAllLaysOutTheNewLines()
    {
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("line %1 x").arg(i);
        withText(lines.join(QLatin1Char('\n')));
        child->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        QApplication::processEvents();
        // The range is read after the events have run, so that it belongs to a finished layout.
        const int rangeBefore = child->verticalScrollBar()->maximum();
        // As many letters as fit across the view, plus five. A line holding them needs at least
        // two rows, whatever the font or the window size.
        const QString wide = QString(child->viewport()->width() / child->fontMetrics().horizontalAdvance('w') + 5, 'w');
        // The blank is part of the term, and the replacement starts with one too, so the line
        // number stays separate from the long word.
        setFields(" x", QLatin1Char(' ') + wide);
        click(dialog->ui->pushButton_replaceAll);
        QApplication::processEvents();
        // The layout is put off until the end, but the undo history is not shortened: there is a
        // step for each of the 400 lines.
        QCOMPARE(child->document()->availableUndoSteps() >= 400, true);
        QCOMPARE(child->toPlainText().count(wide), 400);
        const QTextBlock first = child->document()->firstBlock();
        QCOMPARE(first.text(), QStringLiteral("line 0 ") + wide);
        // The first line is brought into view before its rows are counted, since the editor lays
        // out lines as it needs them.
        child->moveCursor(QTextCursor::Start);
        QApplication::processEvents();
        QVERIFY(first.layout()->lineCount() >= 2);
        QTRY_VERIFY(child->verticalScrollBar()->maximum() > rangeBefore);
        // The cursor at the end of the first line stands on its last row.
        QTextCursor end(first);
        end.movePosition(QTextCursor::EndOfBlock);
        child->setTextCursor(end);
        // The first row of the line is at the top of the view. A cursor placed by the old one-row
        // layout would have its top at about 0 and fail.
        QVERIFY(child->cursorRect().top() >= child->fontMetrics().height());
        // A single undo, so only the last replacement is taken back and the final line reads as
        // before.
        child->undo();
        QCOMPARE(child->document()->lastBlock().text(), QStringLiteral("line 399 x"));
    }

    // The search on a document alone, across lines and at their ends.
    void searchOverLines_data()
    {
        // The columns from and to are the anchor and the position of the cursor; equal numbers
        // mean no selection. An empty string in found means that the search gave nothing.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<QString>("found");
        // Positions count the line break: in "ab\ncab" the second "ab" starts at 4. The first
        // starts at 0, before the cursor at 1, and is not returned.
        QTest::newRow("next line") << "ab\ncab" << 1 << 1 << "ab" << false << "4-6";
        QTest::newRow("after the selection") << "abab" << 0 << 2 << "ab" << false << "2-4";
        QTest::newRow("ignores case") << "x\nAB" << 0 << 0 << "ab" << false << "2-4";
        // "ab" stands at 0, before the cursor, and is not found. The search itself does not wrap;
        // the question and the second try belong to the dialog.
        QTest::newRow("none") << "abc" << 1 << 1 << "ab" << false << "";
        QTest::newRow("back to the line before") << "ab\ncab" << 4 << 6 << "ab" << true << "0-2";
        QTest::newRow("back from the line end") << "xab\nq" << 5 << 5 << "ab" << true << "1-3";
        // "ab" lies at 1-3 and the cursor at 2. Going back, a match has to end at or before the
        // cursor, so this one does not count.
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

    // The same dialog serves both documents. It searches the one that is active when the button is
    // pressed, and the cursor of the first stays at 0.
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
        // The file has to be long enough that it is not loaded in one go; the check of isLoading()
        // below guards this. If a change made loading faster or its pieces larger, that check
        // would fail first.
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
        // The last line is 14 bytes with its break, and "last" starts 4 bytes into it, so it runs
        // from size - 10 to size - 6. The file is plain ASCII with single line feeds, so bytes and
        // positions agree.
        QCOMPARE(selectionOf(loading), QStringLiteral("%1-%2").arg(bytes.size() - 10).arg(bytes.size() - 6));
    }

    // Every match of a document by the options: as counted, as "下一个"
    // meets them from the start, and as "上一个" meets them from the end.
    void matchesByOptions_data()
    {
        // The matches are written as "from-to" pairs in text order, separated by blanks; an empty
        // string means none.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("matches");
        QTest::newRow("plain ignores case") << "abc ABC" << "abc" << "" << "0-3 4-7";
        QTest::newRow("case") << "abc ABC" << "ABC" << "c" << "4-7";
        // The match at 17 is followed by a full stop and counts. "concat" has a letter before the
        // term, and "cat_x" has an underscore after it, which belongs to the word.
        QTest::newRow("whole words") << "cat concat cat_x cat." << "cat" << "w" << "0-3 17-20";
        QTest::newRow("whole words, case") << "Cat cat" << "cat" << "cw" << "4-7";
        // The term begins with a dash, which is no word character, so the "a" before it does no
        // harm. At 4 the "x" is followed by "y", and that end has to be a word's end.
        QTest::newRow("whole word edged with a sign") << "a-x -xy" << "-x" << "w" << "1-3";
        QTest::newRow("whole words in Chinese") << "中文 中文字" << "中文" << "w" << "0-2";
        QTest::newRow("whole words take the term as text") << "a.b axb" << "a.b" << "w" << "0-3";
        QTest::newRow("expression") << "ab12 cd345" << "[a-z]+\\d+" << "r" << "0-4 5-10";
        QTest::newRow("expression ignores case") << "AB ab" << "ab" << "r" << "0-2 3-5";
        QTest::newRow("expression, case") << "AB ab" << "ab" << "rc" << "3-5";
        QTest::newRow("line ends") << "ab\nab" << "b$" << "r" << "1-2 4-5";
        QTest::newRow("line starts") << "aa\naa" << "^a" << "r" << "0-1 3-4";
        // Lines are searched one by one, so neither the dot nor \s in the next row can reach over
        // a line end.
        QTest::newRow("dot stays in the line") << "a\nb" << "a.b" << "r" << "";
        QTest::newRow("blanks stay in the line") << "a\n b" << "a\\s+b" << "r" << "";
        QTest::newRow("looking behind") << "xa ya" << "(?<=y)a" << "r" << "4-5";
        // "x*" matches only the empty string here. Empty matches are not returned: they select
        // nothing, and a search going on from one would stay in place.
        QTest::newRow("never empty") << "abc" << "x*" << "r" << "";
        QTest::newRow("empty ones passed over") << "a1b22" << "\\d*" << "r" << "1-2 3-5";
        // At 3 the first alternative "ab" fails because a "c" follows. The expression must go on
        // to its second alternative there, so the word's end has to be part of the matching and
        // not a check made on the first match alone.
        QTest::newRow("whole words of an expression") << "ab abc" << "ab|abc" << "rw" << "0-2 3-6";
        QTest::newRow("word characters of every script") << "名字 x" << "^\\w+" << "r" << "0-2";
        // An emoji takes two positions, hence 0-2 and 3-5. "x*" matches emptily in front of it,
        // and passing over that must neither split the pair nor miss the second alternative at the
        // same place.
        QTest::newRow("beyond the basic plane") << "\U0001F600x\U0001F600" << "x*|\\p{So}" << "r" << "0-2 2-3 3-5";
        QTest::newRow("faulty expression") << "a(b" << "(" << "r" << "";
        // Far from where the search starts, a plain term is looked for in
        // the whole text at once.
        const QString lines = QString(1500, QLatin1Char('\n'));
        QTest::newRow("far on") << lines + "abc ABC" << "abc" << "" << "1500-1503 1504-1507";
        QTest::newRow("far on, case") << lines + "abc ABC" << "ABC" << "c" << "1504-1507";
        QTest::newRow("far back") << "abc ABC" + lines + "x" << "abc" << "" << "0-3 4-7";
        // The search over the whole text still has to keep to single lines, like the search line
        // by line.
        QTest::newRow("far, never over a line end") << lines + "ab\ncd" << "b\nc" << "" << "";
        // In "aaaa" there are three places where "aa" fits, but each search starts behind the
        // match before, so 0-2 and 2-4 are met. Going backward from the end gives the same pairs.
        QTest::newRow("overlapping, as the search meets them") << "aaaa\nbaab" << "aa" << "" << "0-2 2-4 6-8";
    }

    void matchesByOptions()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(QString, options);
        QFETCH(QString, matches);
        QTextDocument document(text);
        const TextSearch::Query query(term, optionsOf(options));
        QStringList counted;
        // The limit of 100 lies above the number of matches in any row, so the list is not cut
        // short.
        for (int start : TextSearch::matchPositions(&document, query, 100).starts)
            counted << QString::number(start);
        QStringList forward, backward;
        QTextCursor cursor(&document);
        // Each match found is the starting point of the next search. This loop ends only because a
        // match is never empty and the search does not wrap.
        for (QTextCursor m = TextSearch::find(&document, cursor, query); !m.isNull(); m = TextSearch::find(&document, m, query))
            forward << spanOf(m);
        cursor.movePosition(QTextCursor::End);
        // Prepending turns the order round, so both directions can be compared with the same
        // expected string.
        for (QTextCursor m = TextSearch::find(&document, cursor, query, QTextDocument::FindBackward); !m.isNull();
             m = TextSearch::find(&document, m, query, QTextDocument::FindBackward))
            backward.prepend(spanOf(m));
        QCOMPARE(forward.join(' '), matches);
        QCOMPARE(backward.join(' '), matches);
        // Counting gives start positions only, so the starts are cut out of the pairs: "4-7"
        // becomes "4".
        QStringList starts;
        for (const QString &match : forward)
            starts << match.section('-', 0, 0);
        QCOMPARE(counted, starts);
    }

    void faultyExpressionIsTold()
    {
        // The group is still open at the end of the pattern, so the fault is reported at offset 3,
        // behind the last character. As plain text or as whole words the same term is valid, since
        // its bracket is then just a character.
        const TextSearch::Query query("a(b", optionsOf("r"));
        QVERIFY(!query.isValid());
        QVERIFY(!query.errorString().isEmpty());
        QCOMPARE(query.errorOffset(), 3);
        QVERIFY(TextSearch::Query("a(b").isValid());
        QVERIFY(TextSearch::Query("a(b", optionsOf("w")).isValid());
    }

    void replacementGroups_data()
    {
        // The backslashes are doubled for C++: the row "backslash" holds \\1, where the first two
        // become one backslash and the 1 stays an ordinary digit. A group the expression does not
        // have becomes empty, and a lone backslash at the end is kept.
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::newRow("groups") << "\\2 at \\1" << "host at me";
        QTest::newRow("whole match") << "<\\0>" << "<me@host>";
        QTest::newRow("a group that is not there") << "[\\3]" << "[]";
        QTest::newRow("backslash") << "\\\\1" << "\\1";
        QTest::newRow("other escapes stay") << "a\\nb\\" << "a\\nb\\";
    }

    void replacementGroups()
    {
        QFETCH(QString, replacement);
        // Group 1 is "me", group 2 is "host", and group 0 is the whole "me@host".
        const QRegularExpressionMatch match = QRegularExpression("(\\w+)@(\\w+)").match("me@host");
        QTEST(TextSearch::expandReplacement(replacement, match), "result");
    }

    // "全部替换" by the options, each replacement one undo step. With
    // 区分大小写 off a match must still have the term's case to be replaced.
    void replaceAllByOptions_data()
    {
        // The column replaced is the number of replacements, which replaceAllByOptions() uses as
        // the number of undo steps it expects.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("replaced");
        QTest::newRow("case") << "ABC abc ABC" << "ABC" << "x" << "c" << "x abc x" << 2;
        QTest::newRow("whole words") << "cat concat cat" << "cat" << "dog" << "w" << "dog concat dog" << 2;
        QTest::newRow("whole words keep the case rule") << "Cat cat" << "cat" << "dog" << "w" << "Cat dog" << 1;
        // Without "c" the expression matches "Colour" too, but that match is left alone, since the
        // expression does not match it when case counts.
        QTest::newRow("expression keeps the case rule") << "Colour colour" << "colou?r" << "color" << "r"
                                                        << "Colour color" << 1;
        QTest::newRow("expression, case") << "Colour colour" << "[Cc]olou?r" << "color" << "rc" << "color color" << 2;
        QTest::newRow("groups") << "a=b c=d" << "(\\w)=(\\w)" << "\\2=\\1" << "r" << "b=a d=c" << 2;
        QTest::newRow("line ends") << "ab\nab" << "b$" << "c" << "r" << "ac\nac" << 2;
        // "^" matches only emptily, at the start of each line, so there is nothing to replace and
        // the text stays.
        QTest::newRow("empty matches") << "x\ny" << "^" << "-" << "r" << "x\ny" << 0;
        QTest::newRow("faulty expression") << "a(b" << "(" << "x" << "r" << "a(b" << 0;
        // Each match is looked for in its line as the replacements before it
        // left it, not as the line was at the start.
        QTest::newRow("looks behind a replacement") << "aaa\naa" << "(?<=b)a|^a" << "b" << "r" << "bbb\nbb" << 5;
        // In "a-b" the "a" goes first, giving "x-b". Then "-b" matches, since its dash needs no
        // word edge before it and the "b" ends the word. That makes two replacements for each
        // half.
        QTest::newRow("replacement ends a word") << "a-b a-b" << "-b|a" << "x" << "rw" << "xx xx" << 4;
        // After the first replacement the rest of the line, " ab", stands in a new line. The
        // search has to find its "b" there and then go on to the line that was the second.
        QTest::newRow("replacement splits the line") << "ab ab\nab" << "b" << "c\n" << "r" << "ac\n ac\n\nac\n" << 3;
        // The 3000 line breaks put the second match far from the first, so it is reached by the
        // search over the whole text.
        QTest::newRow("far apart") << QString("x" + QString("\n").repeated(3000) + "x") << "x" << "yy" << ""
                                   << QString("yy" + QString("\n").repeated(3000) + "yy") << 2;
    }

    void replaceAllByOptions()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(QString, replacement);
        QFETCH(QString, options);
        QFETCH(int, replaced);
        withText(text);
        tick(options);
        setFields(term, replacement);
        click(dialog->ui->pushButton_replaceAll);
        QTEST(child->toPlainText(), "result");
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        // One undo step for each replacement.
        for (int i = 1; i < replaced; ++i)
            child->undo();
        // All but one of the expected steps are undone by now. If something was replaced, the text
        // must still differ, which shows there were not fewer steps; the last undo must then bring
        // the original back, which shows there were not more.
        QCOMPARE(child->toPlainText() == text, replaced == 0);
        child->undo();
        QCOMPARE(child->toPlainText(), text);
    }

    // "全部替换" comes to the same text, count and cursor as replacing each
    // next match in turn, the search going on after each replacement (the
    // way "替换" goes), over many short texts of letters, dashes, blanks and
    // line breaks, for plain terms, whole words and expressions (some that
    // look behind, some whose replacement adds a line break).
    void replaceAllIsEachNextInTurn()
    {
        // Fifteen queries run on each of 60 texts, which makes 900 comparisons. Replace-all works
        // in its own way for speed, and this test ties it to the plain loop of find and replace: a
        // change to one that is not matched in the other shows up here.
        const struct {
            const char *term;
            const char *options;
            const char *replacement;
        } queries[] = {
            {"a", "", "x"},    {"ab", "", ""},    {"a", "", "aa"},     {"A", "c", "b"},    {"ab", "w", "b"},
            {"a-", "w", "x"},  {"a|b", "r", "ba"}, {"(?<=a)b", "r", "a"}, {"b\\b", "r", ""}, {"^a", "r", "\n"},
            {"a$", "r", "b"},  {"(a)(b)?", "r", "\\2\\1"}, {"-a|b-", "rw", "a"}, {"a", "w", "a\na"}, {"ba", "rc", "ab"},
        };
        // A fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(34);
        // "a" is in the list twice, so it comes up twice as often as the others and makes more
        // matches and more neighbouring ones.
        const QString letters = QStringLiteral("aabAB- \n");
        for (int round = 0; round < 60; ++round) {
            QString text;
            // The upper bound is not included, so a text has 1 to 29 characters.
            for (int i = random.bounded(1, 30); i > 0; --i)
                text += letters.at(random.bounded(letters.size()));
            for (const auto &q : queries) {
                const TextSearch::Query query(QString::fromUtf8(q.term), optionsOf(QString::fromLatin1(q.options)));
                const QString replacement = QString::fromUtf8(q.replacement);
                QTextDocument all(text);
                int replaced = 0;
                // The cursor that comes back is compared as well, with position and anchor: it is
                // where the user's cursor stands afterwards.
                const QTextCursor allEnd = TextSearch::replaceAll(&all, query, replacement, &replaced);
                QTextDocument inTurn(text);
                QTextCursor at(&inTurn);
                int count = 0;
                for (QTextCursor match = TextSearch::find(&inTurn, at, query); !match.isNull();
                     match = TextSearch::find(&inTurn, at, query)) {
                    // The result adds 1 for a match that was replaced and 0 for one left alone
                    // because its case differs.
                    count += TextSearch::replaceSelection(match, query, replacement);
                    // The search goes on from this cursor in both cases. A match that was left
                    // alone is still selected in it, so the next search starts behind that match
                    // instead of finding it again.
                    at = match;
                }
                // The message names the query and the text, since the number of the round alone
                // would not tell which of the cases failed.
                const QString what = QStringLiteral("\"%1\" %2 \"%3\" in \"%4\"")
                                         .arg(q.term, q.options, q.replacement, text);
                QVERIFY2(all.toPlainText() == inTurn.toPlainText(), qPrintable(what));
                QVERIFY2(replaced == count, qPrintable(what));
                QVERIFY2(allEnd.position() == at.position() && allEnd.anchor() == at.anchor(), qPrintable(what));
            }
        }
    }

    // "全部替换" says in the status bar how many it replaced, in place of the
    // count the last find showed there, which no longer holds.
    void replaceAllTellsHowMany_data()
    {
        // The counts are of replacements, not of matches found: "Ab x ab" gives 1, because "Ab"
        // differs in case. With only such matches the text is the same as for a term that is not
        // there.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("shown");
        QTest::newRow("three") << "a x a x a" << "a" << "" << "已替换 3 个";
        QTest::newRow("one, one of another case") << "Ab x ab" << "ab" << "" << "已替换 1 个";
        QTest::newRow("expression") << "a1 x b22 c" << "\\d+" << "r" << "已替换 2 个";
        QTest::newRow("only another case") << "AB x" << "ab" << "" << "没有可替换的“ab”";
        QTest::newRow("none") << "a x a" << "zz" << "" << "没有可替换的“zz”";
        // An empty term says nothing, but the old count has to go all the same.
        QTest::newRow("empty term") << "a x a" << "" << "" << "";
    }

    void replaceAllTellsHowMany()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(QString, options);
        withText(text);
        tick(options);
        // A search for "x" first puts a count into the status bar, so the check at the end shows
        // that it was replaced. Each row's text therefore needs an "x".
        setFields("x", "-");
        child->moveCursor(QTextCursor::Start);
        click(dialog->ui->pushButton_find_next);
        QVERIFY(status().startsWith(QStringLiteral("第 1 个，共 ")));
        setFields(term, "-");
        click(dialog->ui->pushButton_replaceAll);
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QTEST(status(), "shown");
    }

    // "替换" replaces a selection only where a search with these options
    // would have found it, the case of the term respected.
    void replaceNeedsAMatch_data()
    {
        // The columns from and to give the selection made before the button is pressed. Where it
        // may not be replaced, the result equals the text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("result");
        QTest::newRow("case") << "ABC abc" << 0 << 3 << "abc" << "c" << "ABC abc";
        QTest::newRow("case, exact") << "ABC abc" << 4 << 7 << "abc" << "c" << "ABC x";
        // The selected letters are equal to the term, but "con" stands before them. The check has
        // to look at the line around the selection, not only at the selected text.
        QTest::newRow("inside a word") << "concat" << 3 << 6 << "cat" << "w" << "concat";
        QTest::newRow("a whole word") << "a cat" << 2 << 5 << "cat" << "w" << "a x";
        // "ab" satisfies the expression by itself, but a search at 0 takes the longer "abbb". The
        // selection has to be the match a search would give, so it is not replaced; the next row
        // selects all of it.
        QTest::newRow("part of a match") << "abbb" << 0 << 2 << "ab+" << "r" << "abbb";
        QTest::newRow("a match") << "abbb" << 0 << 4 << "ab+" << "r" << "x";
        // The selected "a" stands behind an "x", so looking behind for "y" fails. The same letter
        // at 4 would pass.
        QTest::newRow("a match seen in its line") << "xa ya" << 1 << 2 << "(?<=y)a" << "r" << "xa ya";
        QTest::newRow("over two lines") << "ab\nab" << 0 << 5 << "ab.ab" << "r" << "ab\nab";
    }

    void replaceNeedsAMatch()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, term);
        QFETCH(QString, options);
        withText(text);
        tick(options);
        setFields(term, "x");
        select(from, to);
        // A replacement searches on, and may find no more.
        TestSupport::answerMessageBox("否");
        click(dialog->ui->pushButton_replace);
        QTEST(child->toPlainText(), "result");
        TestSupport::clearAnswers();
    }

    // The faulty term also occurs in the text as written, so a button that fell back to a plain
    // search would find or replace it and be noticed.
    void faultyExpressionIsNeverSearched()
    {
        withText("a(b a(b");
        select(1, 2);
        tick("r");
        setFields("a(b", "x");
        QVERIFY(dialog->ui->label_message->text().startsWith(QStringLiteral("正则表达式有误：")));
        // Any box would take this answer.
        TestSupport::answerMessageBox("是");
        for (QPushButton *button : {dialog->ui->pushButton_find_next, dialog->ui->pushButton_find_last,
                                    dialog->ui->pushButton_replace, dialog->ui->pushButton_replaceAll})
            click(button);
        // The answer queued above is still there after four buttons, so none of them opened a box.
        // The fault is told in the dialog's own line instead.
        QCOMPARE(TestSupport::pendingAnswers(), 1);
        QCOMPARE(child->toPlainText(), QStringLiteral("a(b a(b"));
        QCOMPARE(selectionOf(child), QStringLiteral("1-2"));
        // The dialog comes up to say what is wrong, also for F3.
        QVERIFY(dialog->isVisible());
        // Hidden first, so that the check after the key shows that the key brought the dialog
        // back.
        dialog->hide();
        w->ui->action_findNext->trigger();
        QVERIFY(dialog->isVisible());
        QCOMPARE(selectionOf(child), QStringLiteral("1-2"));
        // Mended, or read as plain text, it is searched for.
        dialog->ui->checkBox_regularExpression->setChecked(false);
        QCOMPARE(dialog->ui->label_message->text(), QString());
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(selectionOf(child), QStringLiteral("4-7"));
    }

    void statusBarCountsTheMatches()
    {
        withText("a x a x a");
        setFields("a", "b");
        child->moveCursor(QTextCursor::Start);
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(status(), QStringLiteral("第 1 个，共 3 个"));
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(status(), QStringLiteral("第 2 个，共 3 个"));
        click(dialog->ui->pushButton_find_last);
        QCOMPARE(status(), QStringLiteral("第 1 个，共 3 个"));
        // Counted again after the text changed.
        click(dialog->ui->pushButton_replace);
        QCOMPARE(child->toPlainText(), QStringLiteral("b x a x a"));
        QCOMPARE(status(), QStringLiteral("第 1 个，共 2 个"));
        // And for another term.
        setFields("x");
        click(dialog->ui->pushButton_find_next);
        QCOMPARE(status(), QStringLiteral("第 2 个，共 2 个"));
    }

    void countText_data()
    {
        // match is the start of the current match. Its place among the starts gives the number
        // shown: 5 is the second entry of 2, 5, 9.
        QTest::addColumn<QVector<int>>("starts");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("match");
        QTest::addColumn<QString>("text");
        QTest::newRow("counted") << QVector<int>{2, 5, 9} << true << 5 << "第 2 个，共 3 个";
        QTest::newRow("beyond the limit") << QVector<int>{2, 5, 9} << false << 5 << "第 2 个，共超过 3 个";
        // Counting stopped before 12 was reached, so its number is not known and only the total is
        // shown, as a lower bound. The row below leaves the number out as well, as 3 is not in the
        // list.
        QTest::newRow("past the counted ones") << QVector<int>{2, 5, 9} << false << 12 << "共超过 3 个";
        QTest::newRow("not among them") << QVector<int>{2, 5, 9} << true << 3 << "共 3 个";
    }

    void countText()
    {
        QFETCH(QVector<int>, starts);
        QFETCH(bool, complete);
        QFETCH(int, match);
        TextSearch::MatchPositions positions;
        positions.starts = starts;
        positions.complete = complete;
        QTEST(matchPositionText(positions, match), "text");
    }

    void countStopsAtTheLimit()
    {
        // There are six matches, at 0 to 3 and at 5 and 6. With a limit of 5 the list is full
        // before the text is done and must say so; with a limit equal to the number of matches it
        // has to count as complete.
        QTextDocument document(QStringLiteral("aaaa\naa"));
        const TextSearch::MatchPositions some = TextSearch::matchPositions(&document, TextSearch::Query("a"), 5);
        QCOMPARE(some.starts, QVector<int>({0, 1, 2, 3, 5}));
        QVERIFY(!some.complete);
        const TextSearch::MatchPositions all = TextSearch::matchPositions(&document, TextSearch::Query("a"), 6);
        QCOMPARE(all.starts.size(), 6);
        QVERIFY(all.complete);
    }

    // The matches on the visible lines are marked while the dialog is open,
    // and follow scrolling, editing, the term and the active document.
    void marksTheMatchesInView()
    {
        QString text;
        for (int i = 0; i < 2000; ++i)
            text += QStringLiteral("line %1 needle\n").arg(i, 4, 10, QLatin1Char('0'));
        withText(text);
        child->moveCursor(QTextCursor::Start);
        setFields("needle");
        QVERIFY(marksOf(child).isEmpty());
        // Nothing is selected, so opening the dialog empties the field, and the term is typed once
        // more.
        w->ui->action_find->trigger();
        dialog->ui->lineEdit_find->setText("needle");
        // Marks normally follow a little later. This call brings them up to date at once; further
        // down the QTRY checks wait for the delayed update instead.
        marks()->updateNow();
        const QStringList top = marksOf(child);
        // Some but far from all of the 2000 lines are marked. The bounds are wide because the
        // number of visible lines depends on the font and the window.
        QVERIFY(top.size() > 5);
        QVERIFY(top.size() < 200);
        QCOMPARE(top.first(), QStringLiteral("10-16"));
        const int lineLength = 17;
        QCOMPARE(top.at(1), QStringLiteral("%1-%2").arg(10 + lineLength).arg(16 + lineLength));
        for (const QTextEdit::ExtraSelection &mark : SelectionLayers::layer(child, SelectionLayers::FindMarks))
            QCOMPARE(mark.cursor.selectedText(), QStringLiteral("needle"));

        // At the end, the last lines are marked and the first are not. The
        // editor scrolls to its cursor with the scroll bar's signals blocked.
        child->moveCursor(QTextCursor::End);
        QTRY_VERIFY(!marksOf(child).contains(top.first()));
        QVERIFY(marksOf(child).contains(QStringLiteral("%1-%2").arg(1999 * lineLength + 10).arg(1999 * lineLength + 16)));
        // Back at the top by the scroll bar.
        child->verticalScrollBar()->setValue(0);
        QTRY_COMPARE(marksOf(child), top);
        child->verticalScrollBar()->setValue(child->verticalScrollBar()->maximum());
        QTRY_VERIFY(!marksOf(child).contains(top.first()));

        // A new match in view is marked.
        const int before = marksOf(child).size();
        // A copy of the cursor is used and not set back on the editor, so the insertion does not
        // move the view. It goes into the empty last line, and the other marks stay.
        QTextCursor c = child->textCursor();
        c.movePosition(QTextCursor::End);
        c.insertText("needle");
        QTRY_COMPARE(marksOf(child).size(), before + 1);

        // Another term, and a faulty one, which marks nothing.
        tick("r");
        // Each full line now has two matches, "line" and "needle", and the last line only its
        // inserted "needle": twice the earlier count plus one.
        dialog->ui->lineEdit_find->setText("ne+dle|line");
        QTRY_COMPARE(marksOf(child).size(), 2 * before + 1);
        dialog->ui->lineEdit_find->setText("(");
        QTRY_VERIFY(marksOf(child).isEmpty());
        dialog->ui->lineEdit_find->setText("needle");
        QTRY_VERIFY(!marksOf(child).isEmpty());

        // Another document takes the marks with it.
        w->ui->action_new->trigger();
        auto *second = qobject_cast<MdiChild *>(w->ui->mdiArea->currentSubWindow()->widget());
        // The second document gets its marks, and the first must have lost its own in the same
        // step, so that a document in the background keeps none.
        second->setPlainText("a needle");
        QTRY_COMPARE(marksOf(second), QStringList({"2-8"}));
        QVERIFY(marksOf(child).isEmpty());

        // So does a file opened meanwhile.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dropped.txt"));
        TestSupport::writeFile(path, "needle\n");
        TestSupport::dropFile(*w, path);
        MdiChild *dropped = TestSupport::activeDocument(*w);
        QTRY_COMPARE(marksOf(dropped), QStringList({"0-6"}));
        QVERIFY(marksOf(second).isEmpty());
        w->ui->mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(second->parentWidget()));
        QTRY_COMPARE(marksOf(second), QStringList({"2-8"}));

        // Closing the dialog takes them off.
        dialog->close();
        QVERIFY(marksOf(second).isEmpty());
        w->ui->action_find->trigger();
        QCOMPARE(marksOf(second), QStringList({"2-8"}));
    }

    // A file named on the command line is marked too, though its window
    // was activated before the main window was shown.
    void marksAFileOpenedAtStart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("start.txt"));
        TestSupport::writeFile(path, "one needle\n");
        // The window reads the arguments while it is built, so they are set before it and put back
        // right after. init() does not reset them here, and a check that failed before the reset
        // would leave the path for the windows of later tests.
        TestSupport::setArguments({QStringLiteral("varnedit"), path});
        MainWindow started;
        TestSupport::setArguments({QStringLiteral("varnedit")});
        started.show();
        QVERIFY(QTest::qWaitForWindowExposed(&started));
        started.ui->action_find->trigger();
        started.findChild<DialogFind *>()->ui->lineEdit_find->setText("needle");
        started.findChild<FindMarks *>()->updateNow();
        QCOMPARE(marksOf(TestSupport::activeDocument(started)), QStringList({"4-10"}));
    }

    // The keys go through the window's actions, so they search with the term in the field although
    // the dialog was not opened.
    void findNextKeys()
    {
        withText("ab ab ab");
        setFields("ab");
        child->moveCursor(QTextCursor::Start);
        w->ui->action_findNext->trigger();
        QCOMPARE(selectionOf(child), QStringLiteral("0-2"));
        w->ui->action_findNext->trigger();
        QCOMPARE(selectionOf(child), QStringLiteral("3-5"));
        QCOMPARE(status(), QStringLiteral("第 2 个，共 3 个"));
        w->ui->action_findPrevious->trigger();
        QCOMPARE(selectionOf(child), QStringLiteral("0-2"));
        QVERIFY(!dialog->isVisible());
        // The same keys work while the dialog has the focus.
        QVERIFY(dialog->actions().contains(w->ui->action_findNext));
        QVERIFY(dialog->actions().contains(w->ui->action_findPrevious));
        // With no term yet, they bring up the dialog for one.
        setFields("");
        w->ui->action_findNext->trigger();
        QVERIFY(dialog->isVisible());
        QCOMPARE(TestSupport::pendingAnswers(), 0);
    }

    // The controller needs no main window: it searches the document it is
    // given, marks and counts, replaces, and tells its status through its
    // message; with no document it does nothing.
    void controllerOnItsOwn()
    {
        // The controller is declared after the dialog, the settings and the document it uses, so
        // it is destroyed before them.
        DialogFind ownDialog;
        QSettings settings;
        MdiChild document;
        document.resize(400, 300);
        document.show();
        document.setPlainText("ab ab ab");
        MdiChild *active = &document;
        // The controller asks this function for the document whenever it needs one. The pointer is
        // captured by reference, so setting it to null further down is all it takes to leave the
        // controller without a document.
        FindController controller(&ownDialog, settings, [&active] { return active; });
        QStringList messages;
        connect(&controller, &FindController::message, [&messages](const QString &m) { messages << m; });
        // The field is still empty, so this call opens the dialog and sends no message; the list
        // checked below starts with the first real match.
        controller.findNext();
        QVERIFY(ownDialog.isVisible());
        ownDialog.ui->lineEdit_find->setText("ab");
        controller.findNext();
        QCOMPARE(selectionOf(&document), QStringLiteral("0-2"));
        controller.findNext();
        QCOMPARE(messages, QStringList({"第 1 个，共 3 个", "第 2 个，共 3 个"}));
        controller.findPreviousAgain();
        QCOMPARE(selectionOf(&document), QStringLiteral("0-2"));
        // No main window is there to report which document is active, so the test says so itself
        // before the marks are brought up to date.
        controller.followActiveDocument();
        controller.findChild<FindMarks *>()->updateNow();
        QCOMPARE(marksOf(&document), QStringList({"0-2", "3-5", "6-8"}));
        ownDialog.ui->lineEdit_replace->setText("x");
        controller.replaceAll();
        QCOMPARE(document.toPlainText(), QStringLiteral("x x x"));
        QCOMPARE(messages.last(), QStringLiteral("已替换 3 个"));

        ownDialog.hide();
        // From here on there is no document. Opening for a search, opening for a replacement and
        // replacing must all return without showing the dialog or a box.
        active = nullptr;
        controller.openForFind();
        controller.openForReplace();
        controller.replace();
        QVERIFY(!ownDialog.isVisible());
        QCOMPARE(TestSupport::pendingAnswers(), 0);
    }

    void noDocumentNothingHappens()
    {
        w->ui->mdiArea->closeAllSubWindows();
        // Closed windows may be deleted only when their deferred delete events are handled, which
        // this call does at once. The member child may point to a deleted document afterwards, so
        // the rest of the test does not use it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->ui->action_find->trigger();
        QVERIFY(!dialog->isVisible());
        // The buttons are pressed on a dialog that is not shown, so a missing document is met in
        // the search and replace code itself and not only when the dialog is opened.
        click(dialog->ui->pushButton_find_next);
        click(dialog->ui->pushButton_replaceAll);
        w->ui->action_findNext->trigger();
        w->ui->action_findPrevious->trigger();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(TestSupport::pendingAnswers(), 0);
    }
};

VARN_TEST_MAIN(TestFind)
#include "tst_find.moc"
