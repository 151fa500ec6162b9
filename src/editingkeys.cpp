#include "editingkeys.h"

#include "edittext.h"

#include <QDebug>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>

EditingKeys::EditingKeys(QPlainTextEdit *editor)
    : editor(editor)
{
}

bool EditingKeys::keyPress(QKeyEvent *e)
{
    const bool control = e->modifiers() & Qt::ControlModifier;

    switch (e->key()) {
    case Qt::Key_ParenLeft:
        insertBracketPair(QStringLiteral("()"));
        return true;
    case Qt::Key_BraceLeft:
        insertBracketPair(QStringLiteral("{}"));
        return true;
    case Qt::Key_BracketLeft:
        insertBracketPair(QStringLiteral("[]"));
        return true;
    case Qt::Key_ParenRight:
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return !e->text().isEmpty() && stepOverCloser(e->text().at(0));
    case Qt::Key_Backspace:
        return e->modifiers() == Qt::NoModifier && deleteEmptyPair();
    case Qt::Key_Slash:
        if (!control)
            return false;
        if (editor->textCursor().hasSelection())
            rewriteSelection(EditText::toggleLineComments(selectedText(), comments));
        else
            toggleCurrentLineComment();
        return true;
    case Qt::Key_Asterisk:
        if (!control)
            return false;
        insertText(EditText::toggleBlockComment(selectedText(), comments));
        return true;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        insertLineBreak();
        return true;
    case Qt::Key_Tab: {
        const QTextCursor cursor = editor->textCursor();
        if (cursor.hasSelection())
            rewriteSelection(EditText::indentLines(selectedText(), indent));
        else
            insertText(EditText::indentAt(cursor.block().text().left(cursor.positionInBlock()), indent, tabColumns));
        return true;
    }
    case Qt::Key_Backtab:
        unindentSelection();
        return true;
    default:
        return false;
    }
}

// The selected text with its line breaks as "\n". Taken from the cursor's
// own text: a QTextDocumentFragment would copy the selection into a
// document of its own first, which costs more than any rewrite of it.
QString EditingKeys::plainSelection(const QTextCursor &cursor)
{
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Ctrl+Y, as the 编辑 menu has always shown it, and Ctrl+Shift+Z, which the
// editor's own menu shows on most Linux desktops: both redo, wherever the
// focus is.
QList<QKeySequence> EditingKeys::redoKeys()
{
    return {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))};
}

QString EditingKeys::selectedText() const
{
    return plainSelection(editor->textCursor());
}

// Inserting an empty text changes nothing: the selection stays.
void EditingKeys::insertText(const QString &text)
{
    if (text.isEmpty())
        return;
    QTextCursor cursor = editor->textCursor();
    cursor.insertText(text);
}

// Enter keeps the line's indentation, one level more after an opening
// brace; between braces it opens the block.
void EditingKeys::insertLineBreak()
{
    QTextCursor cursor = editor->textCursor();
    const QString line = cursor.block().text();
    qDebug() << EditText::leadingWhitespace(line);
    if (cursor.hasSelection()) {
        insertText(EditText::lineBreakFor(line, indent));
        return;
    }
    const EditText::LineEdit lineBreak = EditText::lineBreakAt(line, cursor.positionInBlock(), indent);
    const int at = cursor.position();
    cursor.insertText(lineBreak.text);
    cursor.setPosition(at + lineBreak.column);
    editor->setTextCursor(cursor);
}

// The lines a selection takes in: from the start of its first line to the
// end of its last; a selection that ends at the start of a line does not
// take in that line.
QTextCursor EditingKeys::selectedLines(const QTextCursor &cursor) const
{
    const QTextBlock first = editor->document()->findBlock(cursor.selectionStart());
    QTextBlock last = editor->document()->findBlock(cursor.selectionEnd());
    if (cursor.hasSelection() && last != first && cursor.selectionEnd() == last.position())
        last = last.previous();
    QTextCursor lines(editor->document());
    lines.setPosition(first.position());
    lines.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    return lines;
}

// The selected lines are re-indented whole. Only the indentation and the
// trailing blanks of each line change, so they are rewritten in place, last
// line first, in one edit block (one undo step): replacing the whole
// selection would rebuild every line of it.
void EditingKeys::reindent()
{
    QTextCursor cursor = editor->textCursor();
    // Nothing selected is one empty line: nothing changes.
    if (!cursor.hasSelection())
        return;
    // A selection that went on to the start of the next line leaves the
    // cursor there.
    const int selectionEnd = cursor.selectionEnd();
    cursor = selectedLines(cursor);
    const int pastLines = selectionEnd > cursor.selectionEnd() ? 1 : 0;
    // Whether the lines start inside a comment or a raw string.
    EditText::CodeState state;
    const QTextBlock firstLine = editor->document()->findBlock(cursor.selectionStart());
    for (QTextBlock block = editor->document()->begin(); block != firstLine; block = block.next())
        EditText::scanBraces(block.text(), state);
    const QString selected = plainSelection(cursor);
    const QStringList before = selected.split(QLatin1Char('\n'));
    const QStringList after = EditText::reindentLines(selected, state, indent, tabColumns);
    for (const QString &line : after)
        qDebug() << line;

    const int start = cursor.selectionStart();
    int end = cursor.selectionEnd();
    QTextCursor edit(editor->document());
    edit.beginEditBlock();
    for (int i = before.size() - 1; i >= 0; --i) {
        const QString &line = before.at(i);
        const int lineStart = end - line.size();
        if (after.at(i) == line) {
            end = lineStart - 1;
            continue;
        }
        int first = 0;
        while (first < line.size() && line.at(first).isSpace())
            ++first;
        int last = line.size();
        while (last > first && line.at(last - 1).isSpace())
            --last;
        if (last < line.size()) {
            edit.setPosition(lineStart + last);
            edit.setPosition(end, QTextCursor::KeepAnchor);
            edit.removeSelectedText();
        }
        const QString tabs = after.at(i).left(after.at(i).size() - (last - first));
        if (line.leftRef(first) != tabs) {
            edit.setPosition(lineStart);
            edit.setPosition(lineStart + first, QTextCursor::KeepAnchor);
            if (tabs.isEmpty())
                edit.removeSelectedText();
            else
                edit.insertText(tabs);
        }
        end = lineStart - 1;
    }
    edit.endEditBlock();
    int length = after.size() - 1;
    for (const QString &line : after)
        length += line.size();
    cursor.setPosition(start + length + pastLines);
    editor->setTextCursor(cursor);
}

void EditingKeys::insertBracketPair(const QString &pair)
{
    editor->insertPlainText(pair);
    editor->moveCursor(QTextCursor::Left, QTextCursor::MoveAnchor);
    // Remembered, so that typing the closer steps over it. A cursor at the
    // closer's place moves with the text around it.
    autoClosers.erase(std::remove_if(autoClosers.begin(), autoClosers.end(),
                                     [this](const QTextCursor &c) { return !isAutoCloser(c); }),
                      autoClosers.end());
    QTextCursor closer = editor->textCursor();
    closer.clearSelection();
    autoClosers.append(closer);
}

// A remembered closer still counts while the bracket it stands before is
// there: typing over it or deleting it ends it.
bool EditingKeys::isAutoCloser(const QTextCursor &closer) const
{
    const QChar c = editor->document()->characterAt(closer.position());
    return c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}');
}

int EditingKeys::autoCloserAt(int position) const
{
    for (int i = 0; i < autoClosers.size(); ++i) {
        if (autoClosers.at(i).position() == position && isAutoCloser(autoClosers.at(i)))
            return i;
    }
    return -1;
}

// ")", "]" or "}" typed right before the same bracket that its opener put
// there moves over it.
bool EditingKeys::stepOverCloser(QChar closer)
{
    QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection() || editor->document()->characterAt(cursor.position()) != closer)
        return false;
    const int index = autoCloserAt(cursor.position());
    if (index < 0)
        return false;
    autoClosers.removeAt(index);
    cursor.movePosition(QTextCursor::Right);
    editor->setTextCursor(cursor);
    return true;
}

// Backspace right after an opener whose pair is still empty removes both.
bool EditingKeys::deleteEmptyPair()
{
    QTextCursor cursor = editor->textCursor();
    const int at = cursor.position();
    const int closer = autoCloserAt(at);
    if (cursor.hasSelection() || at == 0 || closer < 0)
        return false;
    const QString pair = QString(editor->document()->characterAt(at - 1)) + editor->document()->characterAt(at);
    if (pair != QLatin1String("()") && pair != QLatin1String("[]") && pair != QLatin1String("{}"))
        return false;
    autoClosers.removeAt(closer);
    cursor.setPosition(at - 1);
    cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return true;
}

// Ctrl+/ without a selection toggles the comment of the cursor's line.
void EditingKeys::toggleCurrentLineComment()
{
    QTextCursor cursor = editor->textCursor();
    const QTextBlock block = cursor.block();
    const EditText::LineEdit edit = EditText::toggleLineCommentAt(block.text(), cursor.positionInBlock(), comments);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(edit.text);
    cursor.setPosition(block.position() + edit.column);
    editor->setTextCursor(cursor);
}

// Replaces the selection with its rewritten text and selects that text, the
// cursor at the same end as before, so that the key can be pressed again
// (and Ctrl+/ pressed twice gives back the text).
void EditingKeys::rewriteSelection(const QString &text)
{
    QTextCursor cursor = editor->textCursor();
    const bool cursorAtStart = cursor.position() < cursor.anchor();
    const int start = cursor.selectionStart();
    cursor.insertText(text);
    const int end = start + text.size();
    cursor.setPosition(cursorAtStart ? end : start);
    cursor.setPosition(cursorAtStart ? start : end, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

// Shift+Tab takes one level of indentation off each line the selection
// touches (a selection ending at the start of a line leaves that line
// alone), or off the cursor's line; the lines stay selected, up to the same
// line start when the selection went there.
void EditingKeys::unindentSelection()
{
    const QTextCursor cursor = editor->textCursor();
    const bool selection = cursor.hasSelection();
    QTextCursor lines = selectedLines(cursor);
    const int start = lines.selectionStart();
    const bool toNextLine = selection && cursor.selectionEnd() > lines.selectionEnd();
    const QString before = plainSelection(lines);
    const QString after = EditText::unindentLines(before, indent, tabColumns);
    if (after == before)
        return;
    const int column = cursor.positionInBlock();
    const int removed = EditText::unindentWidth(before.left(before.indexOf(QLatin1Char('\n'))), indent, tabColumns);
    lines.insertText(after);
    if (selection) {
        lines.setPosition(start);
        lines.setPosition(start + after.size() + (toNextLine ? 1 : 0), QTextCursor::KeepAnchor);
    } else {
        lines.setPosition(start + qMax(0, column - removed));
    }
    editor->setTextCursor(lines);
}

