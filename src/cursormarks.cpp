#include "cursormarks.h"

#include "bracketmatch.h"
#include "editortheme.h"
#include "selectionlayers.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

CursorMarks::CursorMarks(QPlainTextEdit *editor, std::function<bool()> codeBrackets)
    : QObject(editor)
    , editor(editor)
    , codeBrackets(std::move(codeBrackets))
{
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        markLine(false);
        markBrackets();
    });
    editor->installEventFilter(this);
    markLine(true);
}

void CursorMarks::setCurrentLineShown(bool on)
{
    if (on == lineShown)
        return;
    lineShown = on;
    markLine(true);
}

void CursorMarks::refresh()
{
    markLine(true);
    markBrackets();
}

// New colours of the text or background: the marks take them.
bool CursorMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor && event->type() == QEvent::PaletteChange)
        refresh();
    return QObject::eventFilter(watched, event);
}

void CursorMarks::markLine(bool force)
{
    if (!lineShown) {
        markedLine = QTextCursor();
        SelectionLayers::setLayer(editor, SelectionLayers::CurrentLine, {});
        return;
    }
    const QTextCursor cursor = editor->textCursor();
    // A key typed on the marked line: the mark follows the edit by itself
    // (unless the line wraps, where the mark is on the cursor's row).
    if (!force && !markedLine.isNull() && markedLine.block() == cursor.block()
        && cursor.block().layout()->lineCount() <= 1)
        return;
    QTextEdit::ExtraSelection line;
    line.format.setBackground(
        EditorTheme::currentLine(editor->palette().color(QPalette::Base), editor->palette().color(QPalette::Text)));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = cursor;
    line.cursor.clearSelection();
    markedLine = line.cursor;
    SelectionLayers::setLayer(editor, SelectionLayers::CurrentLine, {line});
}

void CursorMarks::markBrackets()
{
    const QTextCursor cursor = editor->textCursor();
    BracketMatch::Pair pair;
    if (!cursor.hasSelection())
        pair = BracketMatch::at(editor->document(), cursor.position(), codeBrackets && codeBrackets());
    if (pair.match < 0) {
        if (bracketsMarked)
            SelectionLayers::setLayer(editor, SelectionLayers::BracketMatch, {});
        bracketsMarked = false;
        return;
    }
    QList<QTextEdit::ExtraSelection> marks;
    const QColor background = EditorTheme::bracketMatch(editor->palette().color(QPalette::Base),
                                                        editor->palette().color(QPalette::Text));
    for (int at : {pair.bracket, pair.match}) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(background);
        mark.cursor = QTextCursor(editor->document());
        mark.cursor.setPosition(at);
        mark.cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        marks.append(mark);
    }
    SelectionLayers::setLayer(editor, SelectionLayers::BracketMatch, marks);
    bracketsMarked = true;
}
