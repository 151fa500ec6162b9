#include "multicursorcontroller.h"

#include "selectionlayers.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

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
    if (e->key() == Qt::Key_Tab)
        return QStringLiteral("\t");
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

MultiCursorController::MultiCursorController(QPlainTextEdit *editor, std::function<int()> tabWidth,
                                             std::function<void()> beforeEditing)
    : QObject(editor)
    , editor(editor)
    , tabWidth(std::move(tabWidth))
    , beforeEditing(std::move(beforeEditing))
{
    editor->viewport()->installEventFilter(this);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &MultiCursorController::cursorMoved);
}

QList<QTextCursor> MultiCursorController::cursors() const
{
    if (!block)
        return carets;
    QList<QTextCursor> result;
    for (int line = rect.top(); line <= rect.bottom(); ++line) {
        const QTextBlock textBlock = editor->document()->findBlockByNumber(line);
        const ColumnSelection::Span span = lineSpan(line);
        QTextCursor cursor(editor->document());
        cursor.setPosition(textBlock.position() + span.start);
        cursor.setPosition(textBlock.position() + span.end, QTextCursor::KeepAnchor);
        result.append(cursor);
    }
    return result;
}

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

// The keys that make a second cursor or a rectangle from the one cursor.
bool MultiCursorController::startKey(QKeyEvent *e)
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
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (e->key() >= Qt::Key_Up && e->key() <= Qt::Key_Down && control)
            break;
        if ((e->key() == Qt::Key_Home || e->key() == Qt::Key_End) && control)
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
    if (isAltShift(e)) {
        const int lines = e->key() == Qt::Key_Up ? -1 : e->key() == Qt::Key_Down ? 1 : 0;
        const int columns = e->key() == Qt::Key_Left ? -1 : e->key() == Qt::Key_Right ? 1 : 0;
        if (lines || columns) {
            extendBlock(lines, columns);
            return true;
        }
    }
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
    const QString text = typedText(e);
    if (!text.isEmpty()) {
        typeInBlock(QStringList(text));
        return true;
    }
    clear();
    return false;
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

// --- Several cursors ------------------------------------------------------

QVector<Caret> MultiCursorController::caretsNow() const
{
    QVector<Caret> result;
    result.reserve(carets.size());
    for (const QTextCursor &cursor : carets)
        result.append(MultiCursor::caret(cursor.anchor(), cursor.position()));
    return result;
}

void MultiCursorController::setCarets(const QVector<Caret> &next, int primaryIndex)
{
    int index = primaryIndex;
    const QVector<Caret> merged = MultiCursor::normalized(next, &index);
    carets.clear();
    for (const Caret &c : merged) {
        QTextCursor cursor(editor->document());
        cursor.setPosition(c.anchor);
        cursor.setPosition(c.position, QTextCursor::KeepAnchor);
        carets.append(cursor);
    }
    primary = qBound(0, index, carets.size() - 1);
    show();
}

void MultiCursorController::addCursor(int position)
{
    beforeEditing();
    if (block)
        clear();
    QVector<Caret> next = carets.isEmpty() ? QVector<Caret>{MultiCursor::caret(editor->textCursor().anchor(),
                                                                               editor->textCursor().position())}
                                           : caretsNow();
    next.append(MultiCursor::caret(position));
    setCarets(next, next.size() - 1);
}

void MultiCursorController::selectNextOccurrence()
{
    if (block)
        clear();
    if (carets.size() <= 1) {
        beforeEditing();
        QTextCursor cursor = editor->textCursor();
        wholeWords = !cursor.hasSelection();
        if (wholeWords)
            cursor.select(QTextCursor::WordUnderCursor);
        if (!cursor.hasSelection())
            return;
        carets = {cursor};
        primary = 0;
    }
    const QString needle = carets.at(primary).selectedText();
    // A selection over lines has no next occurrence the search could find.
    if (needle.isEmpty() || needle.contains(QChar::ParagraphSeparator)) {
        show();
        return;
    }
    QTextDocument::FindFlags flags = QTextDocument::FindCaseSensitively;
    if (wholeWords)
        flags |= QTextDocument::FindWholeWords;
    QTextCursor found = editor->document()->find(needle, carets.at(primary).selectionEnd(), flags);
    if (found.isNull())
        found = editor->document()->find(needle, 0, flags);
    QVector<Caret> next = caretsNow();
    const bool taken = found.isNull() || std::any_of(carets.begin(), carets.end(), [&found](const QTextCursor &c) {
                           return c.selectionStart() == found.selectionStart();
                       });
    if (taken) {
        setCarets(next, primary);
        return;
    }
    next.append(MultiCursor::caret(found.selectionStart(), found.selectionEnd()));
    setCarets(next, next.size() - 1);
}

void MultiCursorController::moveCursors(QTextCursor::MoveOperation op, QTextCursor::MoveMode mode, bool collapse)
{
    for (QTextCursor &cursor : carets) {
        if (collapse && cursor.hasSelection()) {
            const int to = op == QTextCursor::Left ? cursor.selectionStart() : cursor.selectionEnd();
            cursor.setPosition(to);
        } else {
            cursor.movePosition(op, mode);
        }
    }
    // Cursors that ran into each other are one from now on.
    const QVector<Caret> now = caretsNow();
    int index = primary;
    if (MultiCursor::normalized(now, &index).size() != now.size())
        setCarets(now, primary);
    else
        show();
    if (carets.size() == 1)
        clear();
}

void MultiCursorController::deleteAtCursors(bool backwards, bool word)
{
    QVector<Change> changes;
    for (const QTextCursor &cursor : qAsConst(carets)) {
        QTextCursor range = cursor;
        if (!range.hasSelection()) {
            const QTextCursor::MoveOperation op = backwards ? (word ? QTextCursor::PreviousWord
                                                                    : QTextCursor::PreviousCharacter)
                                                            : (word ? QTextCursor::NextWord
                                                                    : QTextCursor::NextCharacter);
            range.movePosition(op, QTextCursor::KeepAnchor);
        }
        changes.append(Change{range.selectionStart(), range.selectionEnd(), QString()});
    }
    QVector<Caret> after;
    if (applyChanges(MultiCursor::normalized(changes), &after))
        setCarets(after, primary);
}

void MultiCursorController::typeAtCursors(const QStringList &texts)
{
    const QVector<Caret> now = caretsNow();
    const QVector<Change> changes = texts.size() == 1 ? MultiCursor::replaceSelections(now, texts.first())
                                                      : MultiCursor::replaceSelections(now, texts);
    QVector<Caret> after;
    if (applyChanges(changes, &after))
        setCarets(after, primary);
}

// The changes in one step to undo, the last first so that each is made at
// the positions it was computed for.
bool MultiCursorController::applyChanges(const QVector<Change> &changes, QVector<Caret> *after)
{
    if (editor->isReadOnly())
        return false;
    moving = true;
    QTextCursor edit(editor->document());
    edit.beginEditBlock();
    for (int i = changes.size() - 1; i >= 0; --i) {
        const Change &change = changes.at(i);
        edit.setPosition(change.start);
        edit.setPosition(change.end, QTextCursor::KeepAnchor);
        if (change.text.isEmpty())
            edit.removeSelectedText();
        else
            edit.insertText(change.text);
    }
    edit.endEditBlock();
    moving = false;
    *after = MultiCursor::caretsAfter(changes);
    return true;
}

// --- Showing them ---------------------------------------------------------

void MultiCursorController::show()
{
    fitBlock();
    moving = true;
    QList<QTextEdit::ExtraSelection> selections;
    const QPalette palette = editor->palette();
    const QList<QTextCursor> all = cursors();
    for (int i = 0; i < all.size(); ++i) {
        if ((!block && i == primary) || !all.at(i).hasSelection())
            continue;
        QTextEdit::ExtraSelection selection;
        selection.cursor = all.at(i);
        selection.format.setBackground(palette.color(QPalette::Highlight));
        selection.format.setForeground(palette.color(QPalette::HighlightedText));
        selections.append(selection);
    }
    SelectionLayers::setLayer(editor, SelectionLayers::ExtraCursors, selections);
    if (isActive()) {
        if (editor->cursorWidth() > 0) {
            caretWidth = editor->cursorWidth();
            editor->setCursorWidth(0);
        }
        QTextCursor mine(editor->document());
        if (block) {
            const QTextBlock line = editor->document()->findBlockByNumber(rect.line);
            mine.setPosition(line.position() + ColumnSelection::indexAt(line.text(), rect.column, tabs()));
        } else {
            mine = carets.at(primary);
        }
        editor->setTextCursor(mine);
        editor->ensureCursorVisible();
    }
    editor->viewport()->update();
    moving = false;
}

void MultiCursorController::clear()
{
    if (!isActive() && carets.isEmpty())
        return;
    QTextCursor kept = editor->textCursor();
    if (!block && !carets.isEmpty())
        kept = carets.at(primary);
    dropTo(kept);
}

void MultiCursorController::dropTo(const QTextCursor &kept)
{
    block = false;
    dragging = false;
    carets.clear();
    primary = 0;
    show();
    editor->setCursorWidth(caretWidth);
    moving = true;
    editor->setTextCursor(kept);
    moving = false;
}

// Something else put the editor's cursor elsewhere (find, go to line, a
// plain click): the extra cursors go.
void MultiCursorController::cursorMoved()
{
    if (moving || !isActive())
        return;
    if (!block && editor->textCursor() == carets.at(primary))
        return;
    if (block && editor->textCursor().blockNumber() == rect.line && !editor->textCursor().hasSelection())
        return;
    dropTo(editor->textCursor());
}

void MultiCursorController::paint(QPaintEvent *)
{
    if (!isActive())
        return;
    QPainter painter(editor->viewport());
    const QColor colour = editor->palette().color(QPalette::Text);
    const qreal blank = QFontMetricsF(editor->font()).horizontalAdvance(QLatin1Char(' '));
    const int width = qMax(1, caretWidth);
    if (!block) {
        for (const QTextCursor &cursor : qAsConst(carets)) {
            const QRect r = editor->cursorRect(cursor);
            painter.fillRect(QRect(r.left(), r.top(), width, r.height()), colour);
        }
        return;
    }
    // Only the lines in view.
    const int first = qMax(rect.top(), editor->cursorForPosition(QPoint(0, 0)).blockNumber());
    const int last = qMin(rect.bottom(), editor->cursorForPosition(QPoint(0, editor->viewport()->height())).blockNumber());
    for (int number = first; number <= last; ++number) {
        const QTextBlock line = editor->document()->findBlockByNumber(number);
        const QString text = line.text();
        const int index = ColumnSelection::indexAt(text, rect.column, tabs());
        const int beyond = qMax(0, rect.column - ColumnSelection::columnAt(text, index, tabs()));
        QTextCursor at(editor->document());
        at.setPosition(line.position() + index);
        const QRect r = editor->cursorRect(at);
        painter.fillRect(QRect(r.left() + qRound(beyond * blank), r.top(), width, r.height()), colour);
    }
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
