// The window's commands on a large document, and its status bar.
#include "largecommands.h"

#include "documentmanager.h"
#include "gotoline.h"
#include "largedocument.h"
#include "largeeditor.h"

#include <QLabel>
#include <QMdiSubWindow>

LargeCommands::LargeCommands(DocumentManager *documents, QWidget *window, QLabel *message, QLabel *cursor,
                             QLabel *encoding, QLabel *indentation)
    : QObject(window)
    , documents(documents)
    , window(window)
    , messageLabel(message)
    , cursorLabel(cursor)
    , encodingLabel(encoding)
    , indentationLabel(indentation)
{
    connect(documents, &DocumentManager::largeEditorCreated, this, &LargeCommands::wire);
}

LargeEditor *LargeCommands::active() const
{
    return documents->activeLargeEditor();
}

void LargeCommands::wire(LargeEditor *editor)
{
    connect(editor, &LargeEditor::cursorMoved, this, [this, editor] {
        if (active() == editor)
            showCursor(editor);
    });
    connect(editor, &LargeEditor::message, this, [this, editor](const QString &text) {
        if (active() == editor)
            messageLabel->setText(text);
    });
}

void LargeCommands::showCursor(LargeEditor *editor)
{
    cursorLabel->setText(editor->cursorText());
}

bool LargeCommands::show(QMdiSubWindow *shown)
{
    auto *editor = shown ? qobject_cast<LargeEditor *>(shown->widget()) : nullptr;
    if (!editor)
        return false;
    LargeDocument *doc = editor->document();
    QString text = QStringLiteral("大文件模式");
    const QString reason = editor->property("largeReason").toString();
    if (!reason.isEmpty())
        text = reason;
    messageLabel->setText(text + QStringLiteral("  ") + editor->path());
    messageLabel->setToolTip(QStringLiteral("大文件模式：按需读取文件，只为显示的行着色"
                                            "（从屏幕顶行开始，屏幕上方开始的多行注释可能不被识别）；"
                                            "行号在后台扫描完成前以“…”表示"));
    QString encoding = doc->encodingName() + QStringLiteral(" · ")
                       + (doc->lineBreak() == "\r\n" ? QStringLiteral("CRLF")
                          : doc->lineBreak() == "\r" ? QStringLiteral("CR")
                                                     : QStringLiteral("LF"));
    if (doc->isReadOnly())
        encoding += QStringLiteral(" · 只读");
    encodingLabel->setText(encoding);
    encodingLabel->setToolTip(doc->isReadOnly() ? doc->readOnlyReason() : QString());
    indentationLabel->clear();
    showCursor(editor);
    return true;
}

bool LargeCommands::save()
{
    if (LargeEditor *editor = active()) {
        documents->saveLarge(editor);
        return true;
    }
    return false;
}

bool LargeCommands::saveAs()
{
    if (LargeEditor *editor = active()) {
        documents->saveLargeAs(editor);
        return true;
    }
    return false;
}

bool LargeCommands::undo()
{
    if (LargeEditor *editor = active()) {
        editor->undo();
        return true;
    }
    return false;
}

bool LargeCommands::redo()
{
    if (LargeEditor *editor = active()) {
        editor->redo();
        return true;
    }
    return false;
}

bool LargeCommands::cut()
{
    if (LargeEditor *editor = active()) {
        editor->cut();
        return true;
    }
    return false;
}

bool LargeCommands::copy()
{
    if (LargeEditor *editor = active()) {
        editor->copy();
        return true;
    }
    return false;
}

bool LargeCommands::paste()
{
    if (LargeEditor *editor = active()) {
        editor->paste();
        return true;
    }
    return false;
}

bool LargeCommands::zoom(int steps)
{
    if (LargeEditor *editor = active()) {
        if (steps > 0)
            editor->zoomIn();
        else
            editor->zoomOut();
        return true;
    }
    return false;
}

bool LargeCommands::resetZoom()
{
    if (LargeEditor *editor = active()) {
        editor->resetZoom();
        return true;
    }
    return false;
}

bool LargeCommands::goToLine()
{
    LargeEditor *editor = active();
    if (!editor)
        return false;
    LargeDocument *doc = editor->document();
    const qint64 count = doc->lineCount();
    const GoToLine::Position position
        = GoToLine::ask(window, int(qMin<qint64>(editor->cursorLine(), INT_MAX)), int(qMin<qint64>(count, INT_MAX)));
    if (!position.isValid())
        return true;
    editor->goToLine(position.line);
    editor->setFocus();
    if (!doc->lineCountIsExact())
        messageLabel->setText(QStringLiteral("行号扫描尚未完成：第 %1 行的位置是估计的").arg(position.line));
    return true;
}

bool LargeCommands::run(QString *path)
{
    LargeEditor *editor = active();
    if (!editor)
        return false;
    path->clear();
    if (!editor->document()->isModified() || documents->saveLarge(editor))
        *path = editor->path();
    return true;
}

bool LargeCommands::unavailable(const QString &what)
{
    if (!active())
        return false;
    messageLabel->setText(what.isEmpty() ? QStringLiteral("大文件模式下不可用")
                                         : QStringLiteral("大文件模式下不可用：") + what);
    return true;
}
