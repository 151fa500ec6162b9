// The large-file view's keys: moving the cursor, typing, the editing keys
// (Enter with the line's indentation, Tab and Shift+Tab on the selected
// lines, Ctrl+/), undo, redo and the clipboard.
#include "largeeditor.h"

#include "editorsettings.h"
#include "largedocument.h"
#include "questions.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

namespace {

// The most bytes the line commands (Tab on a selection, Ctrl+/) rewrite at
// once.
constexpr qint64 rewriteLimit = qint64(16) << 20;

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

void LargeEditor::keyPressEvent(QKeyEvent *event)
{
    if (handleMoveKey(event) || handleEditKey(event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool control = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!control && !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QLatin1Char('\t'))) {
        insertText(text);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool LargeEditor::handleMoveKey(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return true;
    }
    qint64 to = cursor;
    switch (event->key()) {
    case Qt::Key_Left:
        to = hasSelection() && !shift ? selectionStart() : previousChar(cursor);
        break;
    case Qt::Key_Right:
        to = hasSelection() && !shift ? selectionEnd() : nextChar(cursor);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const qreal column = wantedColumn >= 0 ? wantedColumn : lines.columnOf(cursor);
        LargeLines::Row row = lines.rowOf(cursor);
        const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
        const bool page = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
        const int steps = page ? qMax(1, visibleRows() - 1) : 1;
        int moved = 0;
        for (; moved < steps && (up ? lines.previousRow(row) : lines.nextRow(row)); ++moved) {
        }
        if (moved == 0)
            to = up ? lines.textStart() : lines.textEnd();
        else
            to = lines.offsetAt(row, column);
        if (page)
            scrollRows(up ? -moved : moved);
        if (!shift)
            anchor = to;
        cursor = to;
        ensureCursorVisible();
        wantedColumn = column;
        emit cursorMoved();
        return true;
    }
    case Qt::Key_Home:
        to = control ? lines.textStart() : lines.lineStartOf(cursor);
        break;
    case Qt::Key_End:
        to = control ? lines.textEnd() : lines.lineOf(cursor).end;
        break;
    default:
        return false;
    }
    if (hasSelection() && !shift && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        setCursorPosition(to);
        return true;
    }
    setCursorPosition(to, shift);
    return true;
}

bool LargeEditor::handleEditKey(QKeyEvent *event)
{
    static const struct {
        QKeySequence::StandardKey key;
        void (LargeEditor::*command)();
    } commands[] = {
        {QKeySequence::Undo, &LargeEditor::undo}, {QKeySequence::Redo, &LargeEditor::redo},
        {QKeySequence::Copy, &LargeEditor::copy}, {QKeySequence::Cut, &LargeEditor::cut},
        {QKeySequence::Paste, &LargeEditor::paste},
    };
    for (const auto &entry : commands) {
        if (event == entry.key) {
            (this->*entry.command)();
            return true;
        }
    }
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (hasSelection())
            replaceRange(selectionStart(), selectionEnd(), QByteArray());
        else if (cursor > lines.textStart())
            replaceRange(previousChar(cursor), cursor, QByteArray());
        return true;
    case Qt::Key_Delete:
        if (hasSelection())
            replaceRange(selectionStart(), selectionEnd(), QByteArray());
        else if (cursor < lines.textEnd())
            replaceRange(cursor, nextChar(cursor), QByteArray());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        newLine();
        return true;
    case Qt::Key_Tab:
        if (control)
            return false;
        if (hasSelection() && lines.lineStartOf(selectionStart()) != lines.lineStartOf(selectionEnd()))
            indentSelection(false);
        else
            insertText(EditText::indentAt(textBefore(cursor), EditorSettings::indentation(settings),
                                          lines.tabWidth()));
        return true;
    case Qt::Key_Backtab:
        indentSelection(true);
        return true;
    case Qt::Key_Slash:
        if (!control)
            return false;
        toggleComments();
        return true;
    default:
        return false;
    }
}

// --- Characters ----------------------------------------------------------------

qint64 LargeEditor::previousChar(qint64 offset) const
{
    const qint64 first = qMin<qint64>(doc->bomLength(), doc->size());
    if (offset <= first)
        return first;
    const qint64 from = qMax(first, offset - 4);
    const QByteArray before = doc->bytes(from, offset - from);
    if (before.endsWith("\r\n"))
        return offset - 2;
    if (lines.kind() != LargeLayout::Bytes::Utf8)
        return offset - 1;
    // Back over continuation bytes to their lead, when that lead takes
    // them all in; a stray continuation byte is a character of its own.
    int at = before.size() - 1;
    while (at > 0 && isContinuation(before.at(at)) && before.size() - at < 4)
        --at;
    const int length = LargeLayout::utf8Length(before.constData() + at, before.size() - at);
    return length == before.size() - at ? from + at : offset - 1;
}

qint64 LargeEditor::nextChar(qint64 offset) const
{
    const qint64 end = doc->size();
    if (offset >= end)
        return end;
    const QByteArray after = doc->bytes(offset, qMin<qint64>(4, end - offset));
    if (after.startsWith("\r\n"))
        return offset + 2;
    if (lines.kind() != LargeLayout::Bytes::Utf8)
        return offset + 1;
    return offset + LargeLayout::utf8Length(after.constData(), after.size());
}

QString LargeEditor::textBefore(qint64 offset)
{
    const qint64 start = lines.lineStartOf(offset);
    if (offset - start > 4096)
        return QString();
    return doc->decode(doc->bytes(start, offset - start));
}

// --- Edits ---------------------------------------------------------------------

bool LargeEditor::refuseReadOnly()
{
    if (!doc->isReadOnly())
        return false;
    emit message(QStringLiteral("只读：") + doc->readOnlyReason());
    return true;
}

void LargeEditor::replaceRange(qint64 from, qint64 to, const QByteArray &bytes, bool selectIt)
{
    if (refuseReadOnly())
        return;
    doc->beginStep();
    if (to > from)
        doc->remove(from, to - from);
    if (!bytes.isEmpty())
        doc->insert(from, bytes);
    doc->endStep();
    if (selectIt)
        select(from, from + bytes.size());
    else
        setCursorPosition(from + bytes.size());
}

void LargeEditor::insertText(const QString &text)
{
    QString typed = text;
    // Line breaks typed or pasted are the file's own.
    typed.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QByteArray bytes = doc->encode(typed);
    const QByteArray lineBreak = doc->lineBreak();
    if (lineBreak != "\n")
        bytes.replace('\n', lineBreak);
    replaceRange(selectionStart(), selectionEnd(), bytes);
}

void LargeEditor::newLine()
{
    // The line's indentation carries over (one level more after "{").
    const QString before = textBefore(selectionStart());
    QString inserted = EditText::lineBreakFor(before, EditorSettings::indentation(settings));
    insertText(inserted);
}

bool LargeEditor::selectedLines(qint64 *from, qint64 *to, QString *text)
{
    *from = lines.lineStartOf(selectionStart());
    qint64 last = selectionEnd();
    // A selection that ends at a line's start does not take that line in.
    if (last > selectionStart() && lines.lineStartOf(last) == last)
        --last;
    *to = lines.lineOf(last).end;
    if (*to - *from > rewriteLimit) {
        emit message(QStringLiteral("大文件模式下不可用：选中的行超过 16 MiB"));
        return false;
    }
    *text = doc->decode(doc->bytes(*from, *to - *from));
    const QString lineBreak = QString::fromLatin1(doc->lineBreak());
    if (lineBreak != QLatin1String("\n"))
        text->replace(lineBreak, QLatin1String("\n"));
    return true;
}

void LargeEditor::indentSelection(bool out)
{
    if (refuseReadOnly())
        return;
    qint64 from;
    qint64 to;
    QString text;
    if (!selectedLines(&from, &to, &text))
        return;
    const Indentation indent = EditorSettings::indentation(settings);
    QString result = out ? EditText::unindentLines(text, indent, lines.tabWidth()) : EditText::indentLines(text, indent);
    if (result == text)
        return;
    const QString lineBreak = QString::fromLatin1(doc->lineBreak());
    if (lineBreak != QLatin1String("\n"))
        result.replace(QLatin1String("\n"), lineBreak);
    replaceRange(from, to, doc->encode(result), true);
}

void LargeEditor::toggleComments()
{
    if (refuseReadOnly())
        return;
    qint64 from;
    qint64 to;
    QString text;
    if (!selectedLines(&from, &to, &text))
        return;
    QString result = EditText::toggleLineComments(text, markers);
    const QString lineBreak = QString::fromLatin1(doc->lineBreak());
    if (lineBreak != QLatin1String("\n"))
        result.replace(QLatin1String("\n"), lineBreak);
    const bool wasSelected = hasSelection();
    replaceRange(from, to, doc->encode(result), wasSelected);
}

// --- Commands ------------------------------------------------------------------

void LargeEditor::undo()
{
    const qint64 at = doc->undo();
    if (at >= 0)
        setCursorPosition(at);
}

void LargeEditor::redo()
{
    const qint64 at = doc->redo();
    if (at >= 0)
        setCursorPosition(at);
}

void LargeEditor::copy()
{
    if (!hasSelection())
        return;
    const qint64 length = selectionEnd() - selectionStart();
    if (length > copyQuestionBytes && !askCopyLarge(this, length))
        return;
    QApplication::clipboard()->setText(doc->decode(doc->bytes(selectionStart(), length)));
}

void LargeEditor::cut()
{
    if (!hasSelection() || refuseReadOnly())
        return;
    const qint64 length = selectionEnd() - selectionStart();
    if (length > copyQuestionBytes && !askCopyLarge(this, length))
        return;
    QApplication::clipboard()->setText(doc->decode(doc->bytes(selectionStart(), length)));
    replaceRange(selectionStart(), selectionEnd(), QByteArray());
}

void LargeEditor::paste()
{
    const QString text = QApplication::clipboard()->text();
    if (!text.isEmpty())
        insertText(text);
}

void LargeEditor::selectAll()
{
    select(lines.textStart(), lines.textEnd());
}
