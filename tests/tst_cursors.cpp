// The column selection and the extra cursors in the editor: keys, mouse,
// undo, the clipboard.
#include "mainwindow.h"
#include "mdichild.h"
#include "selectionlayers.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextBlock>

namespace {

void putCursor(MdiChild &child, int position)
{
    QTextCursor cursor = child.textCursor();
    cursor.setPosition(position);
    child.setTextCursor(cursor);
}

// The position of a line and index of the text.
int positionOf(MdiChild &child, int line, int index)
{
    return child.document()->findBlockByNumber(line).position() + index;
}

void altShift(MdiChild &child, Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(&child, key, Qt::AltModifier | Qt::ShiftModifier);
}

void mouse(MdiChild &child, QEvent::Type type, int position, Qt::KeyboardModifiers modifiers)
{
    QTextCursor at(child.document());
    at.setPosition(position);
    const QPoint point = child.cursorRect(at).center() + QPoint(1, 0);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, child.viewport()->mapToGlobal(point), Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(child.viewport(), &event);
}

void ctrlClick(MdiChild &child, int position)
{
    mouse(child, QEvent::MouseButtonPress, position, Qt::ControlModifier);
    mouse(child, QEvent::MouseButtonRelease, position, Qt::ControlModifier);
}

} // namespace

class TestCursors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void blockTypingIsOneUndoStep();
    void blockPadsShortLinesOnlyWhenTyping();
    void blockCountsTabs();
    void blockCopyDeletePaste();
    void blockBackspaceWithoutWidth();
    void altDragSelectsRectangle();
    void nextOccurrence_data();
    void nextOccurrence();
    void nextOccurrenceFromRectangle();
    void nextOccurrenceNotFound();
    void nextOccurrenceAtWordEnd();
    void escapeGoesBackToOne();
    void ctrlClickKeysAtEveryCursor();
    void ctrlClickInTheWindow();
    void pasteLineAtEachCursor();
    void readOnlyIsNotChanged();
    void cursorSetElsewhereDropsExtraCursors();
    void extraCursorsArePainted();
    void cursorsFollowEditsInAnotherView();
    void inputMethodTextAtEveryCursor();
    void windowClipboardCommandsAtEveryCursor();
    void editorMenuAtEveryCursor();
    void cursorsRunIntoOne();
    void tabWritesTheIndentation_data();
    void tabWritesTheIndentation();

private:
    MdiChild *child = nullptr;
};

void TestCursors::init()
{
    child = new MdiChild;
    child->newFile();
    child->resize(700, 400);
    child->show();
    QVERIFY(QTest::qWaitForWindowExposed(child));
}

void TestCursors::cleanup()
{
    delete child;
    child = nullptr;
}

// Alt+Shift+Down twice and a key: the key's text on three lines, and one
// undo takes it from all three.
void TestCursors::blockTypingIsOneUndoStep()
{
    child->setPlainText(QStringLiteral("abc\ndef\nghi\njkl"));
    putCursor(*child, 1);
    altShift(*child, Qt::Key_Down, 2);
    QVERIFY(child->multiCursors().hasBlock());
    QCOMPARE(child->multiCursors().cursors().size(), 3);
    QTest::keyClicks(child, QStringLiteral("X"));
    QCOMPARE(child->toPlainText(), QStringLiteral("aXbc\ndXef\ngXhi\njkl"));
    QTest::keyClicks(child, QStringLiteral("Y"));
    QCOMPARE(child->toPlainText(), QStringLiteral("aXYbc\ndXYef\ngXYhi\njkl"));
    child->undo();
    QCOMPARE(child->toPlainText(), QStringLiteral("aXbc\ndXef\ngXhi\njkl"));
    child->undo();
    QCOMPARE(child->toPlainText(), QStringLiteral("abc\ndef\nghi\njkl"));
}

void TestCursors::blockPadsShortLinesOnlyWhenTyping()
{
    const QString text = QStringLiteral("abcdef\nab\n\nabcdef");
    child->setPlainText(text);
    putCursor(*child, 4);
    altShift(*child, Qt::Key_Down, 3);
    QCOMPARE(child->toPlainText(), text);
    QVERIFY(!child->document()->isModified());
    QTest::keyClicks(child, QStringLiteral("|"));
    QCOMPARE(child->toPlainText(), QStringLiteral("abcd|ef\nab  |\n    |\nabcd|ef"));
}

// A tab takes the columns to the next stop (4 by default).
void TestCursors::blockCountsTabs()
{
    child->setPlainText(QStringLiteral("\tx\nabcdefgh\nab\tc"));
    putCursor(*child, 1);
    altShift(*child, Qt::Key_Down, 2);
    QTest::keyClicks(child, QStringLiteral("Y"));
    QCOMPARE(child->toPlainText(), QStringLiteral("\tYx\nabcdYefgh\nab\tYc"));
}

void TestCursors::blockCopyDeletePaste()
{
    child->setPlainText(QStringLiteral("abcd\nefgh\nijkl"));
    putCursor(*child, 1);
    altShift(*child, Qt::Key_Right, 2);
    altShift(*child, Qt::Key_Down, 2);
    QTest::keyClick(child, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bc\nfg\njk"));
    QCOMPARE(child->toPlainText(), QStringLiteral("abcd\nefgh\nijkl"));
    QTest::keyClick(child, Qt::Key_Delete);
    QCOMPARE(child->toPlainText(), QStringLiteral("ad\neh\nil"));
    // Typing goes on in the column the text was taken from.
    QTest::keyClicks(child, QStringLiteral("-"));
    QCOMPARE(child->toPlainText(), QStringLiteral("a-d\ne-h\ni-l"));
    QTest::keyClick(child, Qt::Key_Escape);
    QVERIFY(!child->multiCursors().isActive());

    // The copied rectangle pasted at one cursor goes in as a rectangle,
    // lines added where the text ends first.
    putCursor(*child, positionOf(*child, 1, 3));
    QTest::keyClick(child, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(child->toPlainText(), QStringLiteral("a-d\ne-hbc\ni-lfg\n   jk"));
    child->undo();
    QCOMPARE(child->toPlainText(), QStringLiteral("a-d\ne-h\ni-l"));

    // A plain text of as many lines as the rectangle: a line into each.
    QApplication::clipboard()->setText(QStringLiteral("1\n2\n3"));
    putCursor(*child, 0);
    altShift(*child, Qt::Key_Down, 2);
    QTest::keyClick(child, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(child->toPlainText(), QStringLiteral("1a-d\n2e-h\n3i-l"));
}

void TestCursors::blockBackspaceWithoutWidth()
{
    child->setPlainText(QStringLiteral("abc\nd\nefg"));
    putCursor(*child, 2);
    altShift(*child, Qt::Key_Down, 2);
    QTest::keyClick(child, Qt::Key_Backspace);
    // The short line does not reach the column: it is left alone.
    QCOMPARE(child->toPlainText(), QStringLiteral("ac\nd\neg"));
    QTest::keyClicks(child, QStringLiteral("Z"));
    QCOMPARE(child->toPlainText(), QStringLiteral("aZc\ndZ\neZg"));
}

void TestCursors::altDragSelectsRectangle()
{
    child->setPlainText(QStringLiteral("abcdef\nghijkl\nmnopqr\nstuvwx"));
    mouse(*child, QEvent::MouseButtonPress, positionOf(*child, 0, 1), Qt::AltModifier);
    mouse(*child, QEvent::MouseMove, positionOf(*child, 2, 4), Qt::AltModifier);
    mouse(*child, QEvent::MouseButtonRelease, positionOf(*child, 2, 4), Qt::AltModifier);
    QVERIFY(child->multiCursors().hasBlock());
    QStringList selected;
    for (const QTextCursor &cursor : child->multiCursors().cursors())
        selected.append(cursor.selectedText());
    QCOMPARE(selected, QStringList({"bcd", "hij", "nop"}));
    QCOMPARE(SelectionLayers::layer(child, SelectionLayers::ExtraCursors).size(), 3);
    QTest::keyClick(child, Qt::Key_Backspace);
    QCOMPARE(child->toPlainText(), QStringLiteral("aef\ngkl\nmqr\nstuvwx"));
    // A plain click goes back to one cursor.
    mouse(*child, QEvent::MouseButtonPress, 0, Qt::NoModifier);
    mouse(*child, QEvent::MouseButtonRelease, 0, Qt::NoModifier);
    QVERIFY(!child->multiCursors().isActive());
    QVERIFY(SelectionLayers::layer(child, SelectionLayers::ExtraCursors).isEmpty());
}

// Ctrl+D twice: three occurrences, replaced by what is typed in one step
// to undo. From a cursor in a word the word is looked for whole; from a
// selection, its text anywhere.
void TestCursors::nextOccurrence_data()
{
    QTest::addColumn<bool>("fromSelection");
    QTest::addColumn<QString>("expected");
    QTest::newRow("word at the cursor") << false << "qux bar foobar qux baz qux foo";
    QTest::newRow("selection") << true << "qux bar quxbar qux baz foo foo";
}

// A selection over lines, and a word that stands once: Ctrl+D leaves the
// one cursor as it is, caret shown.
void TestCursors::nextOccurrenceNotFound()
{
    const int width = child->cursorWidth();
    child->setPlainText(QStringLiteral("ab\nab\nsolo"));
    QTextCursor cursor = child->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    child->setTextCursor(cursor);
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(!child->multiCursors().isActive());
    QCOMPARE(child->textCursor().selectionEnd(), 4);
    putCursor(*child, positionOf(*child, 2, 1));
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(!child->multiCursors().isActive());
    QCOMPARE(child->textCursor().selectedText(), QStringLiteral("solo"));
    QCOMPARE(child->cursorWidth(), width);
    // A later Ctrl+click starts from where the cursor is now.
    putCursor(*child, 1);
    ctrlClick(*child, 4);
    QTest::keyClicks(child, QStringLiteral("-"));
    QCOMPARE(child->toPlainText(), QStringLiteral("a-b\na-b\nsolo"));
}

// The cursor right after a word, before a comma: Ctrl+D takes the word, not
// the comma.
void TestCursors::nextOccurrenceAtWordEnd()
{
    child->setPlainText(QStringLiteral("f(a, b);\ng(a, c);"));
    putCursor(*child, 3);
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(child->textCursor().selectedText(), QStringLiteral("a"));
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClicks(child, QStringLiteral("z"));
    QCOMPARE(child->toPlainText(), QStringLiteral("f(z, b);\ng(z, c);"));
}

// From a rectangle, Ctrl+D starts again from the cursor's word.
void TestCursors::nextOccurrenceFromRectangle()
{
    child->setPlainText(QStringLiteral("ab\nab\nab"));
    putCursor(*child, 0);
    altShift(*child, Qt::Key_Down);
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(!child->multiCursors().hasBlock());
    QCOMPARE(child->multiCursors().cursors().size(), 2);
    QCOMPARE(child->textCursor().selectedText(), QStringLiteral("ab"));
}

void TestCursors::nextOccurrence()
{
    QFETCH(bool, fromSelection);
    QFETCH(QString, expected);
    const QString text = QStringLiteral("foo bar foobar foo baz foo foo");
    child->setPlainText(text);
    QTextCursor cursor = child->textCursor();
    cursor.setPosition(fromSelection ? 0 : 1);
    if (fromSelection)
        cursor.setPosition(3, QTextCursor::KeepAnchor);
    child->setTextCursor(cursor);
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(child->multiCursors().cursors().size(), 3);
    QTest::keyClicks(child, QStringLiteral("qux"));
    QCOMPARE(child->toPlainText(), expected);
    child->undo();
    child->undo();
    child->undo();
    QCOMPARE(child->toPlainText(), text);
}

void TestCursors::escapeGoesBackToOne()
{
    child->setPlainText(QStringLiteral("ab ab ab"));
    putCursor(*child, 0);
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(child->multiCursors().isActive());
    QVERIFY(!SelectionLayers::layer(child, SelectionLayers::ExtraCursors).isEmpty());
    QTest::keyClick(child, Qt::Key_Escape);
    QVERIFY(!child->multiCursors().isActive());
    QVERIFY(SelectionLayers::layer(child, SelectionLayers::ExtraCursors).isEmpty());
    // The cursor kept is the last one added, with its selection.
    QCOMPARE(child->textCursor().selectionStart(), 6);
    QTest::keyClicks(child, QStringLiteral("c"));
    QCOMPARE(child->toPlainText(), QStringLiteral("ab ab c"));
}

// In the window, where a plain text has no language server, Ctrl+click on a
// word adds a cursor too.
void TestCursors::ctrlClickInTheWindow()
{
    MainWindow w;
    w.resize(900, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("words.txt"));
    TestSupport::writeFile(path, "one\ntwo\nthree\n");
    TestSupport::dropFile(w, path);
    MdiChild *view = TestSupport::activeDocument(w);
    QVERIFY(view);
    putCursor(*view, 1);
    ctrlClick(*view, positionOf(*view, 2, 2));
    QVERIFY(view->multiCursors().isActive());
    QCOMPARE(view->multiCursors().cursors().size(), 2);
    QTest::keyClicks(view, QStringLiteral("+"));
    QCOMPARE(view->toPlainText(), QStringLiteral("o+ne\ntwo\nth+ree\n"));
    TestSupport::answerMessageBox(QStringLiteral("不保存"));
    w.close();
    TestSupport::clearAnswers();
}

// Ctrl+click adds a cursor; End, Home, the arrows and Backspace act at
// every cursor.
void TestCursors::ctrlClickKeysAtEveryCursor()
{
    child->setPlainText(QStringLiteral("one\ntwo\nthree"));
    putCursor(*child, 1);
    ctrlClick(*child, positionOf(*child, 2, 1));
    QCOMPARE(child->multiCursors().cursors().size(), 2);
    QTest::keyClick(child, Qt::Key_End);
    QTest::keyClicks(child, QStringLiteral("!"));
    QCOMPARE(child->toPlainText(), QStringLiteral("one!\ntwo\nthree!"));
    QTest::keyClick(child, Qt::Key_Home);
    QTest::keyClick(child, Qt::Key_Right);
    QTest::keyClick(child, Qt::Key_Backspace);
    QCOMPARE(child->toPlainText(), QStringLiteral("ne!\ntwo\nhree!"));
    QTest::keyClick(child, Qt::Key_Down);
    QTest::keyClick(child, Qt::Key_Delete);
    QCOMPARE(child->toPlainText(), QStringLiteral("ne!\nwo\nree!"));
    // Ctrl+Right goes a word on at both.
    QTest::keyClick(child, Qt::Key_Home);
    QTest::keyClick(child, Qt::Key_Right, Qt::ControlModifier);
    QVERIFY(child->multiCursors().isActive());
    QTest::keyClicks(child, QStringLiteral("#"));
    QCOMPARE(child->toPlainText(), QStringLiteral("ne!\nwo#\nree#!"));
    QTest::keyClick(child, Qt::Key_Backspace);
    QTest::keyClick(child, Qt::Key_Home);
    // Shift+Right selects at both; typing replaces both selections.
    QTest::keyClick(child, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(child, QStringLiteral("W"));
    QCOMPARE(child->toPlainText(), QStringLiteral("ne!\nWo\nWee!"));
    child->undo();
    QCOMPARE(child->toPlainText(), QStringLiteral("ne!\nwo\nree!"));
}

void TestCursors::pasteLineAtEachCursor()
{
    child->setPlainText(QStringLiteral("a\nb\nc"));
    putCursor(*child, 1);
    ctrlClick(*child, 3);
    ctrlClick(*child, 5);
    QApplication::clipboard()->setText(QStringLiteral("1\n2\n3"));
    QTest::keyClick(child, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(child->toPlainText(), QStringLiteral("a1\nb2\nc3"));
    QApplication::clipboard()->setText(QStringLiteral("xy"));
    QTest::keyClick(child, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(child->toPlainText(), QStringLiteral("a1xy\nb2xy\nc3xy"));
    // Cut takes every cursor's selection, one a line.
    QTest::keyClick(child, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(child, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("y\ny\ny"));
    QCOMPARE(child->toPlainText(), QStringLiteral("a1x\nb2x\nc3x"));
}

void TestCursors::readOnlyIsNotChanged()
{
    const QString text = QStringLiteral("abc\ndef\nghi");
    child->setPlainText(text);
    child->setReadOnly(true);
    putCursor(*child, 1);
    altShift(*child, Qt::Key_Down, 2);
    QTest::keyClicks(child, QStringLiteral("X"));
    QTest::keyClick(child, Qt::Key_Backspace);
    QCOMPARE(child->toPlainText(), text);
    QTest::keyClick(child, Qt::Key_Escape);
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClicks(child, QStringLiteral("X"));
    QCOMPARE(child->toPlainText(), text);
}

// Find and go to line put the cursor elsewhere: the extra cursors go.
void TestCursors::cursorSetElsewhereDropsExtraCursors()
{
    child->setPlainText(QStringLiteral("ab ab ab\nxyz"));
    putCursor(*child, 0);
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(child->multiCursors().isActive());
    putCursor(*child, positionOf(*child, 1, 1));
    QVERIFY(!child->multiCursors().isActive());
    QTest::keyClicks(child, QStringLiteral("-"));
    QCOMPARE(child->toPlainText(), QStringLiteral("ab ab ab\nx-yz"));
}

// The carets of the extra cursors are drawn: the view differs from the
// same text with one cursor.
void TestCursors::extraCursorsArePainted()
{
    child->setPlainText(QStringLiteral("abc\ndef\nghi"));
    putCursor(*child, 1);
    child->setCursorWidth(2);
    child->viewport()->repaint();
    const QImage one = child->viewport()->grab().toImage();
    altShift(*child, Qt::Key_Down, 2);
    child->viewport()->repaint();
    const QImage three = child->viewport()->grab().toImage();
    QVERIFY(one != three);
    // Each of the three lines has a caret's column of the text's colour
    // just left of its second character.
    const QColor text = child->palette().color(QPalette::Text);
    for (int line = 0; line < 3; ++line) {
        QTextCursor at(child->document());
        at.setPosition(positionOf(*child, line, 1));
        const QRect r = child->cursorRect(at);
        const qreal ratio = three.devicePixelRatio();
        QCOMPARE(three.pixelColor(QPoint(r.left() * ratio, r.center().y() * ratio)).rgb(), text.rgb());
    }
    QTest::keyClick(child, Qt::Key_Escape);
    QCOMPARE(child->cursorWidth(), 2);
}

// The cursors are the document's: an edit in another view of it moves
// them, and lines taken out there take the rectangle's lines with them.
void TestCursors::cursorsFollowEditsInAnotherView()
{
    child->setPlainText(QStringLiteral("ab\ncd\nef\ngh"));
    MdiChild other(child->documentModel());
    putCursor(*child, 2);
    ctrlClick(*child, 5);
    QTextCursor there(child->document());
    there.insertText(QStringLiteral("zz"));
    QTest::keyClicks(child, QStringLiteral("!"));
    QCOMPARE(child->toPlainText(), QStringLiteral("zzab!\ncd!\nef\ngh"));
    QTest::keyClick(child, Qt::Key_Escape);

    putCursor(*child, positionOf(*child, 3, 1));
    altShift(*child, Qt::Key_Up);
    QTextCursor tail(child->document());
    tail.setPosition(positionOf(*child, 2, 2));
    tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tail.removeSelectedText();
    QCOMPARE(child->toPlainText(), QStringLiteral("zzab!\ncd!\nef"));
    QVERIFY(child->multiCursors().hasBlock());
    QTest::keyClicks(child, QStringLiteral("X"));
    QCOMPARE(child->toPlainText(), QStringLiteral("zzab!\ncd!\neXf"));

    altShift(*child, Qt::Key_Up);
    QTextCursor middle(child->document());
    middle.setPosition(positionOf(*child, 1, 0));
    middle.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    middle.removeSelectedText();
    QTest::keyClicks(child, QStringLiteral("Y"));
    QCOMPARE(child->toPlainText(), QStringLiteral("zzab!\n  Y"));
}

void TestCursors::inputMethodTextAtEveryCursor()
{
    child->setPlainText(QStringLiteral("ab\ncd\nef"));
    putCursor(*child, 1);
    altShift(*child, Qt::Key_Down, 2);
    QInputMethodEvent event;
    event.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(child, &event);
    QCOMPARE(child->toPlainText(), QStringLiteral("a中b\nc中d\ne中f"));
}

// The 编辑 menu's 剪切 and 粘贴 act at every cursor as the keys do.
void TestCursors::windowClipboardCommandsAtEveryCursor()
{
    MainWindow w;
    w.show();
    w.ui->action_new->trigger();
    MdiChild *view = TestSupport::activeDocument(w);
    QVERIFY(view);
    view->setPlainText(QStringLiteral("one two one two"));
    putCursor(*view, 0);
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    w.ui->action_cut->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\none"));
    QCOMPARE(view->toPlainText(), QStringLiteral(" two  two"));
    w.ui->action_paste->trigger();
    QCOMPARE(view->toPlainText(), QStringLiteral("one two one two"));
    // Nothing selected: nothing copied.
    w.ui->action_copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\none"));
}

// Cursors that meet are one; when all of them meet, the one cursor is the
// editor's own again, shown as before.
void TestCursors::cursorsRunIntoOne()
{
    const int width = child->cursorWidth();
    child->setPlainText(QStringLiteral("abcd"));
    putCursor(*child, 1);
    ctrlClick(*child, 3);
    ctrlClick(*child, 2);
    QCOMPARE(child->multiCursors().cursors().size(), 3);
    QVERIFY(child->cursorWidth() == 0);
    QTest::keyClick(child, Qt::Key_Backspace);
    QCOMPARE(child->toPlainText(), QStringLiteral("d"));
    QVERIFY(!child->multiCursors().isActive());
    QCOMPARE(child->cursorWidth(), width);
    QCOMPARE(child->textCursor().position(), 0);
    QTest::keyClicks(child, QStringLiteral("x"));
    QCOMPARE(child->toPlainText(), QStringLiteral("xd"));
}

// The editor's own menu cuts at every cursor too.
void TestCursors::editorMenuAtEveryCursor()
{
    child->setPlainText(QStringLiteral("one two one"));
    putCursor(*child, 0);
    QTest::keyClick(child, Qt::Key_D, Qt::ControlModifier);
    bool cutEnabled = false;
    QTimer::singleShot(0, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            if (action->objectName() == QLatin1String("edit-cut")) {
                cutEnabled = action->isEnabled();
                menu->close();
                action->trigger();
            }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), child->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(child->viewport(), &event);
    QVERIFY(cutEnabled);
    QCOMPARE(child->toPlainText(), QStringLiteral(" two "));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\none"));
}

// Tab at every cursor, and in a rectangle, writes the document's
// indentation: a tab, or blanks up to the next stop.
void TestCursors::tabWritesTheIndentation_data()
{
    QTest::addColumn<bool>("spaces");
    QTest::addColumn<bool>("rectangle");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tab, cursors") << false << false << "a\tb\ncd\tef";
    QTest::newRow("blanks, cursors") << true << false << "a   b\ncd  ef";
    QTest::newRow("tab, rectangle") << false << true << "a\tb\nc\tdef";
    QTest::newRow("blanks, rectangle") << true << true << "a   b\nc   def";
}

void TestCursors::tabWritesTheIndentation()
{
    QFETCH(bool, spaces);
    QFETCH(bool, rectangle);
    QFETCH(QString, expected);
    child->setIndentation(spaces ? Indentation::spaces(4) : Indentation::tab());
    child->setPlainText(QStringLiteral("ab\ncdef"));
    putCursor(*child, 1);
    if (rectangle)
        altShift(*child, Qt::Key_Down);
    else
        ctrlClick(*child, positionOf(*child, 1, 2));
    QTest::keyClick(child, Qt::Key_Tab);
    QCOMPARE(child->toPlainText(), expected);
}

VARN_TEST_MAIN(TestCursors)
#include "tst_cursors.moc"
