// The keys and the clipboard of MultiCursorController.
#include "multicursorcontroller.h"

#include "edittext.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>

using MultiCursor::Caret;
using MultiCursor::Change;

namespace {

// Marks a copied rectangle, which a paste puts in as one again.
const QString blockMime = QStringLiteral("application/x-varnedit-block");

bool isModifierOnly(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_unknown
           || key == 0;
}

// The text a key types, or nothing.
QString typedText(const QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return QString();
    const QString text = e->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return QString();
    return text;
}

QTextCursor::MoveOperation arrowMove(int key, bool control)
{
    switch (key) {
    case Qt::Key_Left:
        return control ? QTextCursor::WordLeft : QTextCursor::Left;
    case Qt::Key_Right:
        return control ? QTextCursor::WordRight : QTextCursor::Right;
    case Qt::Key_Up:
        return QTextCursor::Up;
    case Qt::Key_Down:
        return QTextCursor::Down;
    case Qt::Key_Home:
        return QTextCursor::StartOfLine;
    case Qt::Key_End:
        return QTextCursor::EndOfLine;
    default:
        return QTextCursor::NoMove;
    }
}

bool isAltShift(const QKeyEvent *e)
{
    return (e->modifiers() & ~Qt::KeypadModifier) == (Qt::AltModifier | Qt::ShiftModifier);
}

} // namespace
// --- Keys ---------------------------------------------------------------

bool MultiCursorController::keyPress(QKeyEvent *e)
{
    if (isModifierOnly(e->key()))
        return false;
    if (block)
        return blockKey(e);
    if (carets.size() > 1)
        return multiKey(e);
    return startKey(e);
}

// Ctrl+D and Alt+Shift+arrows: another cursor, or the rectangle grown.
bool MultiCursorController::addingKey(QKeyEvent *e)
{
    if (e->key() == Qt::Key_D && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        selectNextOccurrence();
        return true;
    }
    if (isAltShift(e)) {
        const int lines = e->key() == Qt::Key_Up ? -1 : e->key() == Qt::Key_Down ? 1 : 0;
        const int columns = e->key() == Qt::Key_Left ? -1 : e->key() == Qt::Key_Right ? 1 : 0;
        if (lines || columns) {
            extendBlock(lines, columns);
            return true;
        }
    }
    return false;
}

// The keys that make a second cursor or a rectangle from the one cursor.
bool MultiCursorController::startKey(QKeyEvent *e)
{
    if (addingKey(e))
        return true;
    if (e->matches(QKeySequence::Paste))
        return paste();
    return false;
}

bool MultiCursorController::multiKey(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        clear();
        return true;
    }
    if (e->key() == Qt::Key_D && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        selectNextOccurrence();
        return true;
    }
    if (isAltShift(e) && arrowMove(e->key(), false) != QTextCursor::NoMove) {
        clear();
        return startKey(e);
    }
    if (e->matches(QKeySequence::Copy))
        return copy();
    if (e->matches(QKeySequence::Cut))
        return cut();
    if (e->matches(QKeySequence::Paste))
        return paste();
    const bool control = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        deleteAtCursors(e->key() == Qt::Key_Backspace, control);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        typeAtCursors(QStringList(QStringLiteral("\n")));
        return true;
    case Qt::Key_Tab: {
        if (e->modifiers() & ~Qt::KeypadModifier)
            break;
        QStringList texts;
        for (const QTextCursor &cursor : qAsConst(carets)) {
            QTextCursor start = cursor;
            start.setPosition(cursor.selectionStart());
            texts.append(tabText(start.block().text().left(start.positionInBlock())));
        }
        typeAtCursors(texts);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Ctrl+Up and Ctrl+Down scroll, Ctrl+Home and Ctrl+End go to an end
        // of the text: the one cursor's.
        if (control && e->key() != Qt::Key_Left && e->key() != Qt::Key_Right)
            break;
        moveCursors(arrowMove(e->key(), control), shift ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor,
                    !shift && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) && !control);
        return true;
    default: {
        const QString text = typedText(e);
        if (!text.isEmpty()) {
            typeAtCursors(QStringList(text));
            return true;
        }
        break;
    }
    }
    // Any other key (undo, select all, page keys, the editing keys) acts at
    // the one cursor the user works with.
    clear();
    return false;
}

bool MultiCursorController::blockKey(QKeyEvent *e)
{
    fitBlock();
    if (e->key() == Qt::Key_Escape) {
        clear();
        return true;
    }
    if (addingKey(e))
        return true;
    if (e->matches(QKeySequence::Copy))
        return copy();
    if (e->matches(QKeySequence::Cut))
        return cut();
    if (e->matches(QKeySequence::Paste))
        return paste();
    if (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)) {
        deleteInBlock(e->key() == Qt::Key_Backspace);
        return true;
    }
    if (e->key() == Qt::Key_Tab && !(e->modifiers() & ~Qt::KeypadModifier)) {
        typeInBlock(QStringList(tabText(QString(rect.left(), QLatin1Char(' ')))));
        return true;
    }
    const QString text = typedText(e);
    if (!text.isEmpty()) {
        typeInBlock(QStringList(text));
        return true;
    }
    clear();
    return false;
}

// What Tab writes after `before` on its line: the document's indentation,
// up to the next stop where it is blanks.
QString MultiCursorController::tabText(const QString &before) const
{
    return EditText::indentAt(before, keys->indentation(), keys->tabWidth());
}

bool MultiCursorController::inputMethod(QInputMethodEvent *e)
{
    if (!isActive() || !e->preeditString().isEmpty() || e->commitString().isEmpty())
        return false;
    if (block)
        typeInBlock(QStringList(e->commitString()));
    else
        typeAtCursors(QStringList(e->commitString()));
    return true;
}

// --- The clipboard --------------------------------------------------------

bool MultiCursorController::copy()
{
    if (!isActive())
        return false;
    if (block) {
        putOnClipboard(blockText(), true);
        return true;
    }
    // One line for each cursor; with nothing selected at all the
    // clipboard keeps what it has.
    QStringList parts;
    bool selected = false;
    for (const QTextCursor &cursor : qAsConst(carets)) {
        selected = selected || cursor.hasSelection();
        parts.append(cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    }
    if (selected)
        putOnClipboard(parts.join(QLatin1Char('\n')), false);
    return true;
}

bool MultiCursorController::cut()
{
    if (!copy())
        return false;
    if (block)
        typeInBlock(QStringList(QString()));
    else
        typeAtCursors(QStringList(QString()));
    return true;
}

bool MultiCursorController::paste()
{
    const QString text = QApplication::clipboard()->text();
    if (block) {
        typeInBlock(MultiCursor::pastedTexts(text, rect.bottom() - rect.top() + 1));
        return true;
    }
    if (carets.size() > 1) {
        typeAtCursors(MultiCursor::pastedTexts(text, carets.size()));
        return true;
    }
    if (editor->isReadOnly() || !isBlockOnClipboard())
        return false;
    beforeEditing();
    pasteBlockAt(editor->textCursor(), text.split(QLatin1Char('\n')));
    return true;
}

void MultiCursorController::putOnClipboard(const QString &text, bool asBlock)
{
    auto *data = new QMimeData;
    data->setText(text);
    if (asBlock)
        data->setData(blockMime, QByteArrayLiteral("1"));
    QApplication::clipboard()->setMimeData(data);
}

bool MultiCursorController::isBlockOnClipboard()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(blockMime);
}

void MultiCursorController::adaptMenu(QMenu *menu)
{
    if (!isActive())
        return;
    const QList<QTextCursor> all = cursors();
    const bool selected = std::any_of(all.begin(), all.end(), [](const QTextCursor &c) { return c.hasSelection(); });
    const bool editable = !editor->isReadOnly();
    for (QAction *action : menu->actions()) {
        const QString name = action->objectName();
        std::function<void()> command;
        bool enabled = editable;
        if (name == QLatin1String("edit-copy")) {
            command = [this] { copy(); };
            enabled = selected;
        } else if (name == QLatin1String("edit-cut")) {
            command = [this] { cut(); };
            enabled = editable && selected;
        } else if (name == QLatin1String("edit-paste")) {
            command = [this] { paste(); };
            enabled = editable && !QApplication::clipboard()->text().isEmpty();
        } else if (name == QLatin1String("edit-delete")) {
            command = [this] {
                if (block)
                    typeInBlock(QStringList(QString()));
                else
                    typeAtCursors(QStringList(QString()));
            };
            enabled = editable && selected;
        } else {
            continue;
        }
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, command);
        action->setEnabled(enabled);
    }
}
