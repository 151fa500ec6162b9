#include "multicursorcontroller.h"

#include "selectionlayers.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

using MultiCursor::Caret;
using MultiCursor::Change;

MultiCursorController::MultiCursorController(QPlainTextEdit *editor, const EditingKeys *keys,
                                             std::function<void()> beforeEditing)
    : QObject(editor)
    , editor(editor)
    , keys(keys)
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
    // Cursors that all ran into one another are the one cursor again.
    if (carets.size() == 1) {
        const QTextCursor one = carets.first();
        dropTo(one);
        return;
    }
    show();
}

void MultiCursorController::addCursor(int position)
{
    beforeEditing();
    if (block)
        clear();
    QVector<Caret> next = carets.size() <= 1 ? QVector<Caret>{MultiCursor::caret(editor->textCursor().anchor(),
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
        if (wholeWords) {
            // Right after a word (before a comma, a bracket, a blank) the
            // word is meant, which Qt would pass over for what follows.
            const QString line = cursor.block().text();
            const int at = cursor.positionInBlock();
            const auto inWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
            if (at > 0 && inWord(line.at(at - 1)) && (at == line.size() || !inWord(line.at(at))))
                cursor.movePosition(QTextCursor::Left);
            cursor.select(QTextCursor::WordUnderCursor);
        }
        if (!cursor.hasSelection())
            return;
        carets = {cursor};
        primary = 0;
    }
    const QString needle = carets.at(primary).selectedText();
    // A selection over lines has no next occurrence the search could find.
    if (needle.isEmpty() || needle.contains(QChar::ParagraphSeparator)) {
        setCarets(caretsNow(), primary);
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

void MultiCursorController::dropTo(QTextCursor kept)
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
