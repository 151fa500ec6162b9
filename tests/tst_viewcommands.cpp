// Settings and theme colours, the view and editing commands, printing and
// the windows of the help menu.
#include "editorsettings.h"
#include "helpwindows.h"
#include "highlighter.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "testsupport.h"
#include "themedialog.h"
#include "ui_mainwindow.h"
#include "ui_themedialog.h"
#include "varneditversion.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTextBlock>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

namespace {

// Triggering the action returns with the dialog still open, since the dialog is not modal. The
// newest match is taken because an earlier dialog may still be a child of the window, as when
// colorWithoutDocumentIsStored opens a second one. Returns null when no dialog was created.
ThemeDialog *openTheme(MainWindow &w)
{
    w.ui->action_theme->trigger();
    const QList<ThemeDialog *> dialogs = w.findChildren<ThemeDialog *>();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

// Answers the colour dialog with `color`, or cancels it when invalid.
void answerColor(const QColor &color)
{
    // This must be called before the step that opens the colour dialog, because that step does not
    // come back until the dialog is answered. The colour is captured by value: the handler runs
    // after this function has returned, when the caller's temporary QColor is gone.
    TestSupport::whenModal([color](QWidget *d) {
        auto *dialog = qobject_cast<QColorDialog *>(d);
        QVERIFY(dialog);
        if (!color.isValid()) {
            dialog->reject();
            return;
        }
        dialog->setCurrentColor(color);
        dialog->accept();
    });
}

// A syntax highlighter built on a document is a child of that document, so counting children shows
// how many are attached. Two would mean the same text is coloured twice.
int highlighters(MdiChild *child)
{
    return child->document()->findChildren<Highlighter *>().size();
}

// The theme dialog's buttons serve as swatches: the chosen colour sits in the Button role of their
// palette, not in their text.
QColor buttonColor(QPushButton *button)
{
    return button->palette().color(QPalette::Button);
}

} // namespace

// FolderTest supplies the folder and the makeFile helper that the tests use for their input. Each
// test builds its own window, so what passes from one window to the next goes through QSettings,
// which init empties.
class TestViewCommands : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and before every data row. The tests count on
    // empty settings for their defaults, such as white text on black, and on an argument list that
    // holds nothing but the program name.
    void init()
    {
        QSettings().clear();
        TestSupport::setArguments({QStringLiteral("varnedit")});
    }
    // Runs after a failed test too, so an answer that was queued but never used cannot reply to a
    // dialog of the next test.
    void cleanup() { TestSupport::clearAnswers(); }

    // Red is the low byte, green the next and blue the third. Orange is 255 + 128 * 256 + 0 *
    // 65536 = 33023, and pure blue is 255 * 65536 = 16711680. Reading the number as 0xRRGGBB would
    // swap red and blue, which the red and blue rows catch.
    void colorPacking_data()
    {
        QTest::addColumn<int>("packed");
        QTest::addColumn<QColor>("color");
        QTest::newRow("orange") << 33023 << QColor(255, 128, 0);
        QTest::newRow("red") << 255 << QColor(255, 0, 0);
        QTest::newRow("blue") << 16711680 << QColor(0, 0, 255);
        QTest::newRow("white") << 16777215 << QColor(255, 255, 255);
    }

    // Both directions are checked, so a value that is stored and read back stays the same. The
    // extra bits used at the end leave the sign bit clear, which keeps the number a positive int.
    void colorPacking()
    {
        QFETCH(int, packed);
        QFETCH(QColor, color);
        QCOMPARE(EditorSettings::intToColor(packed), color);
        QCOMPARE(EditorSettings::colorToInt(color), packed);
        // Bits above blue are no part of the colour.
        QCOMPARE(EditorSettings::intToColor(packed | 0x7F000000), color);
    }

    void storedValues()
    {
        QSettings settings;
        QCOMPARE(EditorSettings::textColor(settings), QColor(Qt::white));
        QCOMPARE(EditorSettings::baseColor(settings), QColor(Qt::black));
        // The white default holds only while the key is missing. Text that is no number converts
        // to 0, and 0 unpacks to black.
        settings.setValue("ColorTextGeneral", "not a number");
        QCOMPARE(EditorSettings::textColor(settings), QColor(Qt::black));
        // The stored form is family, point size, weight and an italic flag, joined by commas.
        // Weight 75 reads as bold and 50 is the normal weight, so the last line of this test
        // expects 50,0 for a plain font.
        settings.setValue("Font", "Serif,14,75,1");
        const QFont font = EditorSettings::font(settings);
        QCOMPARE(font.family(), QStringLiteral("Serif"));
        QCOMPARE(font.pointSize(), 14);
        QVERIFY(font.bold() && font.italic());
        QCOMPARE(EditorSettings::fontToString(font), QStringLiteral("Serif,14,75,1"));
        QCOMPARE(EditorSettings::fontToString(QFont("Mono", 9, 50, false)), QStringLiteral("Mono,9,50,0"));
    }

    void themeDialogShowsTheStoredColors()
    {
        MainWindow w;
        w.show();
        ThemeDialog *dialog = openTheme(w);
        // The dialog has to be modeless: openTheme relies on the trigger returning while the
        // dialog stays open, and other tests go on using the window beside it.
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("主题"));
        QCOMPARE(dialog->size(), QSize(400, 300));
        QCOMPARE(dialog->ui->listWidget->count(), 1);
        QCOMPARE(dialog->ui->listWidget->item(0)->text(), QStringLiteral("通用"));
        QCOMPARE(buttonColor(dialog->ui->pushButton_color_text), QColor(Qt::white));
        QCOMPARE(buttonColor(dialog->ui->pushButton_color_base), QColor(Qt::black));
        // A file loaded now is white on black.
        TestSupport::dropFile(w, makeFile("a.txt", "a"));
        QCOMPARE(TestSupport::activeDocument(w)->palette().color(QPalette::Text), QColor(Qt::white));
        QCOMPARE(TestSupport::activeDocument(w)->palette().color(QPalette::Base), QColor(Qt::black));
    }

    // With no document to colour, the choice must still reach the settings and the button, and a
    // file loaded later must pick it up from there.
    void colorWithoutDocumentIsStored()
    {
        MainWindow w;
        w.show();
        ThemeDialog *dialog = openTheme(w);
        // The answer is queued first, then pressed() is emitted by hand. The emit returns only
        // once the colour dialog has been answered, so the setting and the button can be read on
        // the very next lines.
        answerColor(QColor(255, 128, 0));
        emit dialog->ui->pushButton_color_text->pressed();
        QCOMPARE(QSettings().value("ColorTextGeneral").toInt(), 33023);
        QCOMPARE(buttonColor(dialog->ui->pushButton_color_text), QColor(255, 128, 0));
        answerColor(QColor(0, 0, 255));
        emit dialog->ui->pushButton_color_base->pressed();
        QCOMPARE(QSettings().value("ColorBaseGeneral").toInt(), 16711680);

        TestSupport::dropFile(w, makeFile("b.txt", "b"));
        QCOMPARE(TestSupport::activeDocument(w)->palette().color(QPalette::Text), QColor(255, 128, 0));
        QCOMPARE(TestSupport::activeDocument(w)->palette().color(QPalette::Base), QColor(0, 0, 255));
        // A new theme dialog starts from the stored colours.
        QCOMPARE(buttonColor(openTheme(w)->ui->pushButton_color_text), QColor(255, 128, 0));
    }

    // A file is open here so that all three places a colour can reach are watched: the settings,
    // the button and the active document.
    void cancelledColorChangesNothing()
    {
        MainWindow w;
        w.show();
        TestSupport::dropFile(w, makeFile("c.txt", "c"));
        ThemeDialog *dialog = openTheme(w);
        answerColor(QColor());
        emit dialog->ui->pushButton_color_text->pressed();
        // Asking whether the key exists is stricter than comparing its value: writing the white
        // default back on cancel would also fail here.
        QVERIFY(!QSettings().contains("ColorTextGeneral"));
        QCOMPARE(buttonColor(dialog->ui->pushButton_color_text), QColor(Qt::white));
        QCOMPARE(TestSupport::activeDocument(w)->palette().color(QPalette::Text), QColor(Qt::white));
    }

    // An untitled document starts without a highlighter and gains one when a colour is chosen for
    // it, while a loaded file has one already. The test follows both, to show that a colour change
    // never leaves a second highlighter behind.
    void colorChangeColorsTheActiveDocument()
    {
        MainWindow w;
        w.show();
        w.ui->action_new->trigger();
        MdiChild *untitled = TestSupport::activeDocument(w);
        untitled->setPlainText("int x;");
        QCOMPARE(highlighters(untitled), 0);
        ThemeDialog *dialog = openTheme(w);
        answerColor(QColor(10, 20, 30));
        emit dialog->ui->pushButton_color_base->pressed();
        QCOMPARE(untitled->palette().color(QPalette::Base), QColor(10, 20, 30));
        QCOMPARE(highlighters(untitled), 1);
        // A newly attached highlighter does its first pass later, from the event loop, so the
        // formats are waited for rather than read at once.
        QTRY_VERIFY(!untitled->document()->firstBlock().layout()->formats().isEmpty());

        // The next new document is white on black, uncoloured.
        w.ui->action_new->trigger();
        QCOMPARE(TestSupport::activeDocument(w)->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(highlighters(TestSupport::activeDocument(w)), 0);

        // A loaded document keeps exactly one highlighter through changes.
        TestSupport::dropFile(w, makeFile("d.cpp", "int main() {}\n"));
        // The dialog was opened while the untitled document was active, yet these changes go to
        // the file dropped since: the target is whatever document is active at the time of the
        // press. Three rounds are used because highlighters added per change would pile up to more
        // than one.
        for (const QColor &c : {QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9)}) {
            answerColor(c);
            emit dialog->ui->pushButton_color_text->pressed();
        }
        QCOMPARE(TestSupport::activeDocument(w)->palette().color(QPalette::Text), QColor(7, 8, 9));
        QCOMPARE(highlighters(TestSupport::activeDocument(w)), 1);
        QCOMPARE(highlighters(untitled), 1);
    }

    void reindentCommand()
    {
        MainWindow w;
        w.show();
        w.ui->action_new->trigger();
        MdiChild *child = TestSupport::activeDocument(w);
        child->setPlainText("f {\nx;\n}\ntail");
        w.ui->action_indent->trigger(); // nothing selected
        QCOMPARE(child->toPlainText(), QStringLiteral("f {\nx;\n}\ntail"));
        // textCursor() returns a copy. Moving it selects nothing in the editor until setTextCursor
        // hands it back.
        QTextCursor c = child->textCursor();
        c.setPosition(0);
        // Position 9 is the start of "tail": the three lines before it take 4, 3 and 2 characters
        // with their line breaks. The selection therefore covers those lines and leaves "tail"
        // out.
        c.setPosition(9, QTextCursor::KeepAnchor);
        child->setTextCursor(c);
        w.ui->action_indent->trigger();
        QCOMPARE(child->toPlainText(), QStringLiteral("f {\n\tx;\n}\ntail"));
        QVERIFY(!child->textCursor().hasSelection());
        // One tab was inserted before "x;", so the old end of the selection, 9, is now 10, still
        // at the start of "tail". The selection itself is dropped.
        QCOMPARE(child->textCursor().position(), 10);
        child->undo();
        QCOMPARE(child->toPlainText(), QStringLiteral("f {\nx;\n}\ntail"));
    }

    // Lines chosen inside a block keep its level; a whole file that ends in
    // a line break gets nothing after its last line; one undo takes it back.
    void reindentInsideABlock_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to"); // -1: the end of the document
        QTest::addColumn<QString>("result");
        const QString code = QStringLiteral("int f(int n) {\n\tif (n) {\n  x = 1;\n  return n; }\n\t  y();\n}\n");
        // Position 19 is the bracket after "if" on the second line and 51 is the "y" on the fifth.
        // Lines that are only partly selected are reindented whole, and the first line, outside
        // the selection, still counts: its open brace is what puts "y();" one tab in. The result
        // equals that of the whole file.
        QTest::newRow("from mid-line inside the block")
            << code << 19 << 51 << "int f(int n) {\n\tif (n) {\n\t\tx = 1;\n\t\treturn n; }\n\ty();\n}\n";
        QTest::newRow("whole file") << code << 0 << -1
                                    << "int f(int n) {\n\tif (n) {\n\t\tx = 1;\n\t\treturn n; }\n\ty();\n}\n";
        // Position 7 is the start of the "c;" line. A selection that ends there does not include
        // that line, so it keeps its place although the brace above it is still open.
        QTest::newRow("up to a line start") << "a {\nb;\nc;\n" << 0 << 7 << "a {\n\tb;\nc;\n";
        // Position 3 is the start of the second line, so the comment's opening is not selected. It
        // must be noticed all the same: the brace inside the comment opens no level, the closing
        // mark gets one blank, and "b;" stays at the margin.
        QTest::newRow("inside a comment opened above") << "/*\nif (a) {\n*/\nb;\n" << 3 << -1
                                                       << "/*\nif (a) {\n */\nb;\n";
    }

    void reindentInsideABlock()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        MainWindow w;
        w.show();
        w.ui->action_new->trigger();
        MdiChild *child = TestSupport::activeDocument(w);
        child->setPlainText(text);
        QTextCursor c = child->textCursor();
        c.setPosition(from);
        if (to < 0)
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        else
            c.setPosition(to, QTextCursor::KeepAnchor);
        child->setTextCursor(c);
        w.ui->action_indent->trigger();
        QTEST(child->toPlainText(), "result");
        child->undo();
        QCOMPARE(child->toPlainText(), text);
    }

    void fontCommand()
    {
        // Written before the window exists, so that the dialog has a font to open on that differs
        // from the defaults in family, size, weight and slant.
        QSettings().setValue("Font", "DejaVu Serif,14,75,1");
        MainWindow w;
        w.show();
        w.ui->action_font->trigger(); // no document: no dialog
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        w.ui->action_new->trigger();
        MdiChild *child = TestSupport::activeDocument(w);
        child->setPlainText("abc");
        // The chosen font is applied to the selection, so the text is selected before the command;
        // the character format read further down shows the effect.
        child->selectAll();

        QFont shown, chosen;
        TestSupport::whenModal([&](QWidget *d) {
            auto *dialog = qobject_cast<QFontDialog *>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("选择字体"));
            shown = dialog->currentFont();
            dialog->setCurrentFont(QFont("DejaVu Sans Mono", 11, QFont::Bold, true));
            // The font is read back from the dialog because it may settle on another family when
            // the requested one is not installed. Later checks compare with this value and fix
            // only the size, weight and italic parts.
            chosen = dialog->currentFont();
            dialog->accept();
        });
        w.ui->action_font->trigger();
        // It opened on the stored bold italic font.
        QCOMPARE(shown.family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(shown.bold() && shown.italic());
        QCOMPARE(shown.pointSize(), 14);
        QCOMPARE(chosen.pointSize(), 11);
        QCOMPARE(QSettings().value("Font").toString(), EditorSettings::fontToString(chosen));
        QVERIFY(QSettings().value("Font").toString().endsWith(",11,75,1"));
        QCOMPARE(child->textCursor().charFormat().font().pointSize(), 11);

        // A cancelled dialog must leave the font stored by the accepted one.
        TestSupport::whenModal(TestSupport::rejectDialog);
        w.ui->action_font->trigger();
        QCOMPARE(QSettings().value("Font").toString(), EditorSettings::fontToString(chosen));
    }

    // Cascading and tiling only make sense for separate windows, so either command has to leave
    // the tabbed view by itself. The tabbed view is restored in between, so that the tile command
    // is tested on the switch too.
    void arrangement()
    {
        MainWindow w;
        w.show();
        w.ui->action_new->trigger();
        w.ui->action_new->trigger();
        QCOMPARE(w.ui->mdiArea->viewMode(), QMdiArea::TabbedView);
        w.ui->action_cascade->trigger();
        QCOMPARE(w.ui->mdiArea->viewMode(), QMdiArea::SubWindowView);
        const QList<QMdiSubWindow *> windows = w.ui->mdiArea->subWindowList();
        // Changing the view mode alone could leave the windows on top of each other; different
        // positions show that they were really cascaded.
        QVERIFY(windows.at(0)->pos() != windows.at(1)->pos());
        w.ui->action_tabbedView->trigger();
        QCOMPARE(w.ui->mdiArea->viewMode(), QMdiArea::TabbedView);
        w.ui->action_tile->trigger();
        QCOMPARE(w.ui->mdiArea->viewMode(), QMdiArea::SubWindowView);
    }

    // A switch of tabs resizes no document: a new width would lay out its
    // whole text again.
    void tabSwitchResizesNoDocument()
    {
        // Counts resize events without holding them back: returning false lets each event go on to
        // its widget. The object is declared before the window, so it is destroyed after the
        // widgets it watches.
        struct ResizeCount : QObject
        {
            int count = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                count += e->type() == QEvent::Resize;
                return false;
            }
        } resizes;
        MainWindow w;
        w.resize(800, 600);
        w.show();
        for (int i = 0; i < 3; ++i)
            w.ui->action_new->trigger();
        // The first layout resizes the documents too. Those events are delivered here, before the
        // filters are installed, so they are not counted.
        QApplication::processEvents();
        const QList<QMdiSubWindow *> windows = w.ui->mdiArea->subWindowList();
        for (QMdiSubWindow *window : windows)
            window->widget()->installEventFilter(&resizes);
        // The list is walked twice, so each document is activated again after the others have been
        // shown, and the step from the last tab back to the first is covered. The walk ends on the
        // last window, which the check after the view change relies on.
        for (QMdiSubWindow *window : windows + windows) {
            w.ui->mdiArea->setActiveSubWindow(window);
            QApplication::processEvents();
            QVERIFY(window->isMaximized());
            QVERIFY(window->isVisible());
        }
        QCOMPARE(resizes.count, 0);

        // In separate windows only the active one stays maximized.
        w.ui->action_subWindowView->trigger();
        QCOMPARE(w.ui->mdiArea->activeSubWindow(), windows.last());
        QVERIFY(windows.last()->isMaximized());
        QVERIFY(!windows.first()->isMaximized());
        QVERIFY(!windows.at(1)->isMaximized());
    }

    // While a long file loads, paste and cut go in at once; undo puts the
    // rest in first and takes them back.
    void editCommandsDuringALoad()
    {
        // The file has to be large enough that loading is still going on when the drop returns.
        // The isLoading checks below guard this: with a file that loads at once, the test would
        // say nothing about edits during a load.
        QByteArray bytes;
        for (int i = 0; bytes.size() < 1300000; ++i)
            bytes += "line " + QByteArray::number(i) + "\n";
        const QString path = file(QStringLiteral("long.txt"));
        TestSupport::writeFile(path, bytes);
        MainWindow w;
        w.show();
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        QVERIFY(child->isLoading());
        QTextCursor c = child->textCursor();
        c.setPosition(0);
        c.setPosition(5, QTextCursor::KeepAnchor);
        child->setTextCursor(c);
        w.ui->action_cut->trigger();
        w.ui->action_paste->trigger();
        w.ui->action_paste->trigger();
        QVERIFY(child->isLoading());
        QVERIFY(child->isWindowModified());
        QCOMPARE(child->toPlainText().left(12), QStringLiteral("line line 0\n"));
        // Each paste and the cut are steps of their own.
        w.ui->action_undo->trigger();
        // Three steps were made, and the first undo takes back the second paste. The cut and the
        // first paste now cancel out, so the text equals the file, yet the document still counts
        // as modified because two steps remain.
        QVERIFY(!child->isLoading());
        QCOMPARE(child->toPlainText().toUtf8(), bytes);
        QVERIFY(child->isWindowModified());
        w.ui->action_undo->trigger();
        QCOMPARE(child->toPlainText().toUtf8(), bytes.mid(5));
        w.ui->action_undo->trigger();
        QCOMPARE(child->toPlainText().toUtf8(), bytes);
        QVERIFY(!child->isWindowModified());
        // Putting in the rest of the file must not be a step of its own; otherwise one more undo
        // would take loaded text away.
        QVERIFY(!child->document()->isUndoAvailable());
        w.ui->action_redo->trigger();
        QCOMPARE(child->toPlainText().toUtf8(), bytes.mid(5));
    }

    void editCommandsActOnTheActiveDocument()
    {
        MainWindow w;
        w.show();
        for (QAction *a : {w.ui->action_undo, w.ui->action_redo, w.ui->action_copy, w.ui->action_cut,
                           w.ui->action_paste, w.ui->action_zoomin, w.ui->action_zoomout, w.ui->action_indent})
            a->trigger(); // no document: nothing
        w.ui->action_new->trigger();
        MdiChild *child = TestSupport::activeDocument(w);
        child->setPlainText("one two");
        QTextCursor c = child->textCursor();
        // Positions 4 to 7 are the word "two". Cutting it leaves the blank after "one", and
        // pasting at the start adds none, which gives "twoone ".
        c.setPosition(4);
        c.setPosition(7, QTextCursor::KeepAnchor);
        child->setTextCursor(c);
        w.ui->action_cut->trigger();
        QCOMPARE(child->toPlainText(), QStringLiteral("one "));
        child->moveCursor(QTextCursor::Start);
        w.ui->action_paste->trigger();
        QCOMPARE(child->toPlainText(), QStringLiteral("twoone "));
        w.ui->action_undo->trigger();
        QCOMPARE(child->toPlainText(), QStringLiteral("one "));
        w.ui->action_redo->trigger();
        QCOMPARE(child->toPlainText(), QStringLiteral("twoone "));
        // The cast makes sure that QWidget's own font() is called, whatever MdiChild offers under
        // that name.
        const int size = static_cast<QWidget *>(child)->font().pointSize();
        const int gutter = child->lineNumberAreaWidth();
        w.ui->action_zoomin->trigger();
        QCOMPARE(static_cast<QWidget *>(child)->font().pointSize(), size + 1);
        // The text is shown in the widget's font, and the gutter follows it.
        QCOMPARE(child->document()->defaultFont().pointSize(), size + 1);
        // One point may be too little to change the gutter's width in whole pixels, so twenty more
        // steps are added. They are taken back directly and the first one by the command: 1 + 20 -
        // 20 - 1 brings back the starting size.
        for (int i = 0; i < 20; ++i)
            child->zoomIn(1);
        QTRY_VERIFY(child->lineNumberAreaWidth() > gutter);
        child->zoomOut(20);
        w.ui->action_zoomout->trigger();
        QCOMPARE(static_cast<QWidget *>(child)->font().pointSize(), size);
    }

    // 重做 has one set of keys, Ctrl+Y and Ctrl+Shift+Z: the 编辑 menu and the
    // editor's own menu show the same, and each key redoes one step, in the
    // document and with the focus elsewhere in the window.
    void redoKeys_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("inDocument");
        QTest::newRow("Ctrl+Y in the document") << QKeySequence("Ctrl+Y") << true;
        QTest::newRow("Ctrl+Shift+Z in the document") << QKeySequence("Ctrl+Shift+Z") << true;
        QTest::newRow("Ctrl+Y in the output pane") << QKeySequence("Ctrl+Y") << false;
        QTest::newRow("Ctrl+Shift+Z in the output pane") << QKeySequence("Ctrl+Shift+Z") << false;
    }

    void redoKeys()
    {
        QFETCH(QKeySequence, key);
        QFETCH(bool, inDocument);
        const QList<QKeySequence> keys = {QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")};
        MainWindow w;
        w.show();
        // Shortcuts reach only an active window, so key presses sent earlier could be lost.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.ui->action_new->trigger();
        MdiChild *child = TestSupport::activeDocument(w);
        QCOMPARE(w.ui->action_redo->shortcuts(), keys);

        // Two steps, apart in the text so that they are not merged into one.
        child->insertPlainText(QStringLiteral("x"));
        child->moveCursor(QTextCursor::Start);
        child->insertPlainText(QStringLiteral("y"));
        // "x" went in first and "y" in front of it, so two undos empty the document. One redo must
        // then give "x" and a second "yx"; a key that redid both steps at once, or none, fails at
        // the first comparison.
        child->undo();
        child->undo();
        QCOMPARE(child->toPlainText(), QString());
        QWidget *focus = child;
        if (!inDocument) {
            // The output pane has to be shown first, because a hidden widget cannot take the
            // focus.
            w.ui->action_window_output->setChecked(true);
            focus = w.ui->textBrowser;
        }
        focus->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focus);
        QTest::keySequence(focus, key);
        QCOMPARE(child->toPlainText(), QStringLiteral("x"));
        QTest::keySequence(focus, key);
        QCOMPARE(child->toPlainText(), QStringLiteral("yx"));

        // The editor's own menu shows the same keys as the 编辑 menu, for
        // redo and the other entries the two menus share.
        QMap<QString, QList<QKeySequence>> shown;
        // The texts are kept besides the shortcuts because a menu draws whatever follows a tab
        // character in an entry's text in its key column. A key shown that way would not appear in
        // shortcuts().
        QMap<QString, QString> texts;
        // The context menu runs an event loop of its own, so sending the event below blocks until
        // the menu closes. The timer is started first and fires inside that loop, where it reads
        // the entries and closes the menu.
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *action : menu->actions()) {
                shown.insert(action->objectName(), action->shortcuts());
                texts.insert(action->objectName(), action->text());
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), child->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(child->viewport(), &event);
        // A missing entry would give an empty list, so this also proves that the menu has a redo
        // entry under that object name.
        QCOMPARE(shown.value("edit-redo"), keys);
        QCOMPARE(shown.value("edit-undo"), w.ui->action_undo->shortcuts());
        QCOMPARE(shown.value("edit-cut"), w.ui->action_cut->shortcuts());
        QCOMPARE(shown.value("edit-copy"), w.ui->action_copy->shortcuts());
        QCOMPARE(shown.value("edit-paste"), w.ui->action_paste->shortcuts());
        // No other key written into their texts.
        for (const char *name : {"edit-undo", "edit-redo", "edit-cut", "edit-copy", "edit-paste"})
            QVERIFY2(!texts.value(name).contains(QLatin1Char('\t')), qPrintable(texts.value(name)));
    }

    // 自动换行 and 显示空白 hold for the open documents and the new ones,
    // and are kept for the next start.
    void viewTogglesAreKept()
    {
        {
            // The inner block destroys the first window before the settings are read and a second
            // window is built, which stands for closing and starting the program again.
            MainWindow w;
            QVERIFY(w.ui->action_wordWrap->isChecked());
            QVERIFY(!w.ui->action_showWhitespace->isChecked());
            w.ui->action_new->trigger();
            MdiChild *open = TestSupport::activeDocument(w);
            QVERIFY(open->wordWrap());
            QVERIFY(!open->showsWhitespace());
            w.ui->action_wordWrap->trigger();
            w.ui->action_showWhitespace->trigger();
            QCOMPARE(open->lineWrapMode(), QPlainTextEdit::NoWrap);
            QVERIFY(open->showsWhitespace());
            // The first document was open when the options changed; this one is created afterwards
            // and from a file, so it has to take up the current state by itself.
            TestSupport::dropFile(w, makeFile("toggles.txt", "a b\n"));
            MdiChild *loaded = TestSupport::activeDocument(w);
            QVERIFY(loaded != open);
            QVERIFY(!loaded->wordWrap());
            QVERIFY(loaded->showsWhitespace());
        }
        QCOMPARE(QSettings().value("WordWrap").toBool(), false);
        QCOMPARE(QSettings().value("ShowWhitespace").toBool(), true);
        MainWindow again;
        QVERIFY(!again.ui->action_wordWrap->isChecked());
        QVERIFY(again.ui->action_showWhitespace->isChecked());
        again.ui->action_new->trigger();
        QVERIFY(!TestSupport::activeDocument(again)->wordWrap());
        again.ui->action_wordWrap->trigger();
        QVERIFY(TestSupport::activeDocument(again)->wordWrap());
        QCOMPARE(QSettings().value("WordWrap").toBool(), true);
    }

    // A line of one huge word wraps anywhere while wrapping is on (wrapping
    // at word boundaries would look for a blank for ever); off, it is one
    // screen line.
    void hugeLineWrapsAnywhereOrNotAtAll()
    {
        MainWindow w;
        w.show();
        // The file is a single line of 200000 letters without a blank, so there is no word
        // boundary at which it could be wrapped.
        TestSupport::dropFile(w, makeFile("huge.txt", QByteArray(200000, 'x')));
        MdiChild *child = TestSupport::activeDocument(w);
        QCOMPARE(child->wordWrapMode(), QTextOption::WrapAnywhere);
        QVERIFY(child->document()->firstBlock().layout()->lineCount() > 1);
        w.ui->action_wordWrap->trigger();
        // Switching wrapping off leaves the word wrap mode as it was; the single layout line below
        // shows that the text is no longer wrapped.
        QCOMPARE(child->wordWrapMode(), QTextOption::WrapAnywhere);
        QCOMPARE(child->document()->firstBlock().layout()->lineCount(), 1);
    }

    // Blanks, tabs and line ends are drawn, faintly, only when asked.
    void whitespaceIsDrawn()
    {
        MdiChild child;
        child.resize(300, 100);
        // No blinking cursor between the pictures.
        child.setCursorWidth(0);
        // Blanks, tabs and a line end are the only content, so the picture without marks holds no
        // glyphs and every differing pixel comes from the marks.
        child.setPlainText(QStringLiteral("    \t\t    \n"));
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        const QImage plain = child.viewport()->grab().toImage();
        child.setShowWhitespace(true);
        const QImage shown = child.viewport()->grab().toImage();
        QVERIFY(plain != shown);
        // Drawn in the text's colour, much weaker: no pixel as strong.
        const QColor text = child.palette().color(QPalette::Text);
        const QColor base = child.palette().color(QPalette::Base);
        int marked = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (c == plain.pixelColor(x, y))
                    continue;
                ++marked;
                // A mark may have less than half the text's contrast with the background. For
                // white on black the limit is 255 / 2 = 127, so a pixel of lightness 126 passes
                // and one of 127 fails.
                QVERIFY2(qAbs(c.lightness() - base.lightness()) < qAbs(text.lightness() - base.lightness()) / 2,
                         qPrintable(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(c.name())));
            }
        }
        // The loop passes trivially when the pictures hardly differ, so a minimum number of
        // changed pixels is asked for.
        QVERIFY(marked > 10);
        child.setShowWhitespace(false);
        QCOMPARE(child.viewport()->grab().toImage(), plain);
    }

    // 重置缩放 (Ctrl+0) goes back to the font's size; Ctrl+= zooms in as
    // Ctrl++ does.
    void zoomShortcutsAndReset()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.ui->action_resetZoom->trigger(); // no document: nothing
        QCOMPARE(w.ui->action_resetZoom->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
        QVERIFY(w.ui->action_zoomin->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl++"))));
        w.ui->action_new->trigger();
        MdiChild *child = TestSupport::activeDocument(w);
        child->setFocus();
        const qreal size = static_cast<QWidget *>(child)->font().pointSizeF();
        const qreal tab = child->tabStopDistance();
        // Sent as a real key press, not through the action, so that the shortcut itself is tested.
        // The window must be active and the document focused for that.
        QTest::keyClick(child, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(static_cast<QWidget *>(child)->font().pointSizeF(), size + 1);
        // A tab stays four blanks wide.
        QVERIFY(child->tabStopDistance() > tab);
        QCOMPARE(child->tabStopDistance(),
                 4 * QFontMetricsF(static_cast<QWidget *>(child)->font()).horizontalAdvance(' '));
        // The size is now two steps up. The reset must take both back at once, where a plain zoom
        // out would leave one.
        w.ui->action_zoomin->trigger();
        QTest::keyClick(child, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(static_cast<QWidget *>(child)->font().pointSizeF(), size);
        QCOMPARE(child->tabStopDistance(), tab);
        // The key presses must be used up as shortcuts and not typed into the document as "=" or
        // "0".
        QVERIFY(child->toPlainText().isEmpty());
        // Text with a font of its own comes back to the size as well.
        child->setPlainText("abc");
        child->selectAll();
        QTextCharFormat own;
        // A size set on the text itself overrides the document's font, so resetting only the
        // widget's font would leave these letters 7 points too large.
        own.setFontPointSize(size + 7);
        child->mergeCurrentCharFormat(own);
        w.ui->action_resetZoom->trigger();
        // A block format may carry no size of its own; resolving it against the default font gives
        // the size that is really used. The fragment below is asked directly, since its size was
        // set explicitly.
        QCOMPARE(child->document()->firstBlock().charFormat().font().resolve(child->document()->defaultFont()).pointSizeF(),
                 size);
        QCOMPARE(child->document()->lastBlock().begin().fragment().charFormat().fontPointSize(), size);
    }

    // The tab width (缩进 → 制表符宽度) is how wide tabs are drawn, in every
    // document, and what Shift+Tab and 排版 count a tab as; it is kept.
    void tabWidthSetting()
    {
        MainWindow w;
        w.ui->action_new->trigger();
        MdiChild *child = TestSupport::activeDocument(w);
        const qreal blank = QFontMetricsF(static_cast<QWidget *>(child)->font()).horizontalAdvance(' ');
        QCOMPARE(child->tabWidth(), 4);
        QCOMPARE(child->tabStopDistance(), 4 * blank);
        QMenu *indentation = TestSupport::menuEntry(w.ui->menu_edit, QStringLiteral("缩进"))->menu();
        QMenu *widths = TestSupport::menuEntry(indentation, QStringLiteral("制表符宽度"))->menu();
        // The document is already open when the width changes, so it has to follow at once: a tab
        // goes from 4 to 8 blanks in the widget's font.
        TestSupport::menuEntry(widths, QStringLiteral("8"))->trigger();
        QCOMPARE(child->tabWidth(), 8);
        QCOMPARE(child->tabStopDistance(), 8 * blank);
        QCOMPARE(QSettings().value("TabWidth").toInt(), 8);
        // Built without a main window, this editor can know the new width only from the settings.
        MdiChild later;
        QCOMPARE(later.tabWidth(), 8);
        // Text that is no number would convert to 0, a useless tab width, so the default of 4 has
        // to take its place.
        QSettings().setValue("TabWidth", "wide");
        MdiChild odd;
        QCOMPARE(odd.tabWidth(), 4);
    }

    void printsTheActiveDocument()
    {
        MainWindow w;
        const QString pdf = dir.filePath("out.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The slot is called by name through the meta-object system. The returned flag says only
        // that a matching slot was found and called; whether anything was printed is judged by the
        // file.
        QVERIFY(QMetaObject::invokeMethod(&w, "printDocument", Q_ARG(QPrinter *, &printer)));
        QVERIFY(!QFile::exists(pdf)); // nothing painted without a document

        TestSupport::dropFile(w, makeFile("print.txt", "Printed words here\nsecond line\n"));
        // This line is never saved, so finding it in the output shows that the document is printed
        // and not the file on disk.
        TestSupport::activeDocument(w)->appendPlainText("unsaved tail");
        QVERIFY(QMetaObject::invokeMethod(&w, "printDocument", Q_ARG(QPrinter *, &printer)));
        QProcess pdftotext;
        // The "-" sends the extracted text to standard output. The pdftotext tool must be
        // installed; without it waitForFinished returns false and the test fails here.
        pdftotext.start("pdftotext", {pdf, "-"});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains("Printed words here") && text.contains("unsaved tail"), qPrintable(text));
    }

    // Two windows times two ways of closing them. The action is given by its object name, which
    // helpWindows looks up in the window, and "first" is the first line of the text shown.
    void helpWindows_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("escape");
        QTest::newRow("help, 确定") << "action_help" << "帮助" << "快捷键" << false;
        QTest::newRow("help, Escape") << "action_help" << "帮助" << "快捷键" << true;
        QTest::newRow("changelog, 确定") << "action_changelog" << "更新历史" << "1.15" << false;
        QTest::newRow("changelog, Escape") << "action_changelog" << "更新历史" << "1.15" << true;
    }

    void helpWindows()
    {
        QFETCH(QString, action);
        QFETCH(bool, escape);
        MainWindow w;
        QString title, text;
        bool closed = false;
        // Title and text are copied while the dialog is open and compared after the trigger has
        // returned. The closed flag is also set in here, so it shows that the key or the button
        // hid the dialog at once.
        TestSupport::whenModal([&](QWidget *d) {
            title = d->windowTitle();
            text = d->findChild<QTextBrowser *>()->toPlainText();
            QCOMPARE(d->size(), QSize(400, 300));
            if (escape) {
                QTest::keyClick(d, Qt::Key_Escape);
            } else {
                for (QPushButton *b : d->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("确定"))
                        b->click();
            }
            closed = !d->isVisible();
        });
        w.findChild<QAction *>(action)->trigger();
        QTEST(title, "title");
        QTEST(text.section('\n', 0, 0), "first");
        QVERIFY(closed);
        if (action == "action_changelog") {
            // An entry is the version, the month and the changes, with a blank line before the
            // next one, newest first. A new release needs this text and the changelog rows of
            // helpWindows_data changed.
            QVERIFY(text.startsWith("1.15\n2025-08\n增加段注释。\n\n1.14\n2025-06\n增加导出HTML。"));
            QVERIFY(text.contains("\n\n1.0\n2017-"));
        }
    }

    void aboutBoxes()
    {
        MainWindow w;
        QString about, aboutQt;
        TestSupport::whenModal([&](QWidget *d) {
            // Title and message are joined with a bar so that one comparison covers both.
            about = d->windowTitle() + '|' + TestSupport::messageText(d);
            QVERIFY(!qobject_cast<QMessageBox *>(d)->iconPixmap().isNull());
            qobject_cast<QMessageBox *>(d)->buttons().value(0)->click();
        });
        w.ui->action_about->trigger();
        // This version is written out, while the next check takes it from VARNEDIT_VERSION, which
        // the compiler joins to the neighbouring literals. Raising the macro makes this line fail
        // until it is changed as well.
        QVERIFY(about.startsWith(QStringLiteral("关于|青岚编辑器 1.15\n\n一款基于 Qt 的文本编辑程序。\n")));
        // The version is the build's own, and the box names no placeholder
        // contact or home page.
        QVERIFY(about.startsWith(QStringLiteral("关于|青岚编辑器 " VARNEDIT_VERSION "\n")));
        QVERIFY(!about.contains(QStringLiteral("联系")));
        QVERIFY(!about.contains(QStringLiteral("主页")));
        QVERIFY(!about.contains(QStringLiteral("example.org")));
        // The version history's newest entry is that version.
        QVERIFY(HelpWindows::changelogText().startsWith(QStringLiteral(VARNEDIT_VERSION "\n")));
        TestSupport::whenModal([&](QWidget *d) {
            aboutQt = d->windowTitle();
            qobject_cast<QMessageBox *>(d)->buttons().value(0)->click();
        });
        w.ui->action_aboutQt->trigger();
        QCOMPARE(aboutQt, QStringLiteral("关于 Qt"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included at the
// end, after the class definition it refers to.
VARN_TEST_MAIN(TestViewCommands)
#include "tst_viewcommands.moc"
