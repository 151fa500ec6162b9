#ifndef MULTICURSORCONTROLLER_H
#define MULTICURSORCONTROLLER_H

#include <QList>
#include <QObject>
#include <QTextCursor>

#include <functional>

#include "columnselection.h"
#include "editingkeys.h"
#include "multicursor.h"

class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QPlainTextEdit;

// More than one cursor in a plain-text editor, and the column (block)
// selection. Ctrl+click adds a cursor, Ctrl+D the next occurrence of the
// selection (or of the word at the cursor), Alt+drag and Alt+Shift+arrows
// select a rectangle, Esc goes back to one cursor. While more than one
// cursor or a rectangle is there, typing, Backspace, Delete, Home, End, the
// arrows, copy, cut and paste act at every cursor (every line of the
// rectangle), each key one step to undo.
//
// The cursors are QTextCursors of the editor's document, so they follow
// edits made elsewhere; where they go under the editor's own edits is
// MultiCursor's, the rectangle's columns ColumnSelection's. The extra
// selections are drawn in the ExtraCursors layer, the carets by paint().
class MultiCursorController : public QObject
{
    Q_OBJECT

public:
    // `keys` says how many columns a tab takes and what Tab writes;
    // `beforeEditing` is called before the first extra cursor or rectangle
    // is made (the view puts the rest of a long load in).
    MultiCursorController(QPlainTextEdit *editor, const EditingKeys *keys, std::function<void()> beforeEditing);

    // More than one cursor, or a rectangle.
    bool isActive() const { return block || carets.size() > 1; }
    bool hasBlock() const { return block; }
    // The cursors, in text order (the rectangle's: one on each of its lines).
    QList<QTextCursor> cursors() const;

    // Handles the key when it is one of the keys above; false when the
    // editor's own handling applies (the extra cursors are dropped first
    // where it would act at one cursor only).
    bool keyPress(QKeyEvent *e);
    // The clipboard at every cursor (a copied rectangle is put in as one,
    // at one cursor too); false when the editor's own command applies.
    bool copy();
    bool cut();
    bool paste();
    // The editor's own menu's cut, copy, paste and delete made to act at
    // every cursor while there are several.
    void adaptMenu(QMenu *menu);
    // A committed input-method text typed at every cursor.
    bool inputMethod(QInputMethodEvent *e);
    // The carets of the extra cursors, over the text.
    void paint(QPaintEvent *e);

    // Back to the one cursor the user works with.
    void clear();
    // A cursor added at `position` (Ctrl+click).
    void addCursor(int position);
    // Ctrl+D.
    void selectNextOccurrence();
    // Alt+Shift+arrows: the rectangle's moving corner by lines and columns.
    void extendBlock(int lines, int columns);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool multiKey(QKeyEvent *e);
    bool blockKey(QKeyEvent *e);
    bool mousePress(QMouseEvent *e);
    bool addingKey(QKeyEvent *e);
    bool startKey(QKeyEvent *e);

    // The cursors.
    QVector<MultiCursor::Caret> caretsNow() const;
    void setCarets(const QVector<MultiCursor::Caret> &next, int primaryIndex);
    void moveCursors(QTextCursor::MoveOperation op, QTextCursor::MoveMode mode, bool collapse);
    void deleteAtCursors(bool backwards, bool word);
    bool applyChanges(const QVector<MultiCursor::Change> &changes, QVector<MultiCursor::Caret> *after);
    void typeAtCursors(const QStringList &texts);

    // The rectangle.
    void startBlock(int line, int column);
    void fitBlock();
    ColumnSelection::Span lineSpan(int line) const;
    void typeInBlock(const QStringList &texts);
    void deleteInBlock(bool backwards);
    QString blockText() const;
    void pasteBlockAt(const QTextCursor &cursor, const QStringList &lines);
    void lineAndColumnAt(const QPoint &point, int *line, int *column) const;

    // The clipboard.
    void putOnClipboard(const QString &text, bool asBlock);
    static bool isBlockOnClipboard();

    void show();
    void dropTo(QTextCursor kept);
    void cursorMoved();
    int tabs() const { return keys->tabWidth(); }
    QString tabText(const QString &before) const;

    QPlainTextEdit *editor;
    const EditingKeys *keys;
    std::function<void()> beforeEditing;
    QList<QTextCursor> carets;
    int primary = 0;
    // Ctrl+D from a cursor in a word looks for that word whole.
    bool wholeWords = false;
    bool block = false;
    ColumnSelection::Block rect;
    bool dragging = false;
    // While this controller moves the editor's cursor.
    bool moving = false;
    int caretWidth = 1;
};

#endif
