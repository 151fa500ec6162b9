// The column (block) selection and the mouse of MultiCursorController.
#include "multicursorcontroller.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

using MultiCursor::Caret;
using MultiCursor::Change;

void MultiCursorController::startBlock(int line, int column)
{
    beforeEditing();
    carets.clear();
    primary = 0;
    block = true;
    rect.anchorLine = rect.line = line;
    rect.anchorColumn = rect.column = column;
}

void MultiCursorController::extendBlock(int lines, int columns)
{
    if (!block) {
        // From the one cursor: its selection's anchor is the first corner.
        const QTextCursor cursor = editor->textCursor();
        QTextCursor anchor = cursor;
        anchor.setPosition(cursor.anchor());
        const int column = ColumnSelection::columnAt(cursor.block().text(), cursor.positionInBlock(), tabs());
        clear();
        startBlock(anchor.blockNumber(), ColumnSelection::columnAt(anchor.block().text(), anchor.positionInBlock(), tabs()));
        rect.line = cursor.blockNumber();
        rect.column = column;
    }
    rect.line = qBound(0, rect.line + lines, editor->document()->blockCount() - 1);
    rect.column = qMax(0, rect.column + columns);
    show();
}

// Lines taken out of the document elsewhere (another view of it) take the
// rectangle's lines with them.
void MultiCursorController::fitBlock()
{
    const int last = editor->document()->blockCount() - 1;
    rect.anchorLine = qBound(0, rect.anchorLine, last);
    rect.line = qBound(0, rect.line, last);
}

ColumnSelection::Span MultiCursorController::lineSpan(int line) const
{
    return ColumnSelection::span(editor->document()->findBlockByNumber(line).text(), rect.left(), rect.right(),
                                 tabs());
}

// Typing into the rectangle: the text goes in place of each line's part
// of it, a short line padded up to its left edge first; the rectangle is
// then the column after the text. A text over lines leaves a cursor at the
// end of each line's text instead.
void MultiCursorController::typeInBlock(const QStringList &texts)
{
    QVector<Change> changes;
    bool overLines = false;
    for (int line = rect.top(); line <= rect.bottom(); ++line) {
        const int at = editor->document()->findBlockByNumber(line).position();
        const ColumnSelection::Span span = lineSpan(line);
        const QString text = texts.value(texts.size() == 1 ? 0 : line - rect.top());
        overLines = overLines || text.contains(QLatin1Char('\n'));
        changes.append(Change{at + span.start, at + span.end, QString(span.padding, QLatin1Char(' ')) + text});
    }
    QVector<Caret> after;
    if (!applyChanges(changes, &after))
        return;
    if (overLines) {
        block = false;
        setCarets(after, 0);
        return;
    }
    rect.collapseTo(ColumnSelection::advance(rect.left(), texts.value(0), tabs()));
    show();
}

// Backspace and Delete take the rectangle's text; in a rectangle without
// width, the character before (or after) it on each line that reaches it.
void MultiCursorController::deleteInBlock(bool backwards)
{
    if (rect.hasWidth()) {
        typeInBlock(QStringList(QString()));
        return;
    }
    QVector<Change> changes;
    int column = rect.left();
    for (int line = rect.top(); line <= rect.bottom(); ++line) {
        const QTextBlock textBlock = editor->document()->findBlockByNumber(line);
        const QString text = textBlock.text();
        const ColumnSelection::Span span = lineSpan(line);
        if (span.padding > 0 || ColumnSelection::columnAt(text, span.start, tabs()) != rect.left())
            continue;
        if (backwards && span.start > 0) {
            const int from = span.start - (span.start > 1 && text.at(span.start - 1).isLowSurrogate() ? 2 : 1);
            changes.append(Change{textBlock.position() + from, textBlock.position() + span.start, QString()});
            column = qMin(column, ColumnSelection::columnAt(text, from, tabs()));
        } else if (!backwards && span.start < text.size()) {
            const int to = span.start + (text.at(span.start).isHighSurrogate() ? 2 : 1);
            changes.append(Change{textBlock.position() + span.start, textBlock.position() + to, QString()});
        }
    }
    QVector<Caret> after;
    if (changes.isEmpty() || !applyChanges(changes, &after))
        return;
    if (backwards)
        rect.collapseTo(column);
    show();
}

QString MultiCursorController::blockText() const
{
    QStringList lines;
    for (const QTextCursor &cursor : cursors())
        lines.append(cursor.selectedText());
    return lines.join(QLatin1Char('\n'));
}

// A copied rectangle pasted at one cursor: its lines go into this line and
// the next ones at the cursor's column (short lines padded, lines added
// at the end where the text has fewer).
void MultiCursorController::pasteBlockAt(const QTextCursor &cursor, const QStringList &lines)
{
    const int column = ColumnSelection::columnAt(cursor.block().text(), cursor.positionInBlock(), tabs());
    QVector<Change> changes;
    QTextBlock textBlock = cursor.block();
    QString added;
    for (const QString &text : lines) {
        if (textBlock.isValid()) {
            const ColumnSelection::Span span = ColumnSelection::span(textBlock.text(), column, column, tabs());
            const int at = textBlock.position() + span.start;
            changes.append(Change{at, at, QString(span.padding, QLatin1Char(' ')) + text});
            textBlock = textBlock.next();
        } else {
            added += QLatin1Char('\n') + QString(column, QLatin1Char(' ')) + text;
        }
    }
    if (!added.isEmpty()) {
        const int end = editor->document()->characterCount() - 1;
        changes.append(Change{end, end, added});
    }
    QVector<Caret> after;
    if (!applyChanges(MultiCursor::normalized(changes), &after) || after.isEmpty())
        return;
    QTextCursor last(editor->document());
    last.setPosition(after.last().position);
    editor->setTextCursor(last);
}

// The line and screen column at a point of the view; right of a line's
// end, the columns of blanks it would take to reach it.
void MultiCursorController::lineAndColumnAt(const QPoint &point, int *line, int *column) const
{
    const QTextCursor at = editor->cursorForPosition(point);
    const QString text = at.block().text();
    *line = at.blockNumber();
    *column = ColumnSelection::columnAt(text, at.positionInBlock(), tabs());
    if (at.positionInBlock() == text.size()) {
        const qreal blank = QFontMetricsF(editor->font()).horizontalAdvance(QLatin1Char(' '));
        const int beyond = qRound((point.x() - editor->cursorRect(at).left()) / qMax<qreal>(1, blank));
        *column += qMax(0, beyond);
    }
}

// --- The mouse ------------------------------------------------------------

bool MultiCursorController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != editor->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        if (dragging && block) {
            const auto *e = static_cast<QMouseEvent *>(event);
            lineAndColumnAt(e->pos(), &rect.line, &rect.column);
            show();
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (dragging) {
            dragging = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Alt+press begins a rectangle, Ctrl+click adds a cursor; any other click
// goes back to one cursor, which the editor then places.
bool MultiCursorController::mousePress(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        return false;
    }
    const Qt::KeyboardModifiers modifiers = e->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::AltModifier || modifiers == (Qt::AltModifier | Qt::ShiftModifier)) {
        int line = 0;
        int column = 0;
        lineAndColumnAt(e->pos(), &line, &column);
        clear();
        startBlock(line, column);
        dragging = true;
        show();
        return true;
    }
    if (modifiers == Qt::ControlModifier) {
        addCursor(editor->cursorForPosition(e->pos()).position());
        return true;
    }
    clear();
    return false;
}
