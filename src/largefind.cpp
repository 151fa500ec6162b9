// Find and replace in a large document, from the find dialog.
#include "largefind.h"

#include "largedocument.h"
#include "largeeditor.h"
#include "largetask.h"
#include "questions.h"
#include "textsearch.h"

namespace {

LargeDocument::FindOptions optionsOf(const TextSearch::Query &query, bool backward)
{
    LargeDocument::FindOptions options;
    options.term = query.term();
    options.caseSensitive = query.options().caseSensitive;
    options.wholeWord = query.options().wholeWords;
    options.regex = query.options().regularExpression;
    options.backward = backward;
    return options;
}

// One search from `from`; the match, or why there is none.
LargeTask::End search(LargeEditor *editor, const LargeDocument::FindOptions &options, qint64 from,
                      QWidget *window, qint64 *offset, qint64 *length)
{
    LargeDocument *doc = editor->document();
    LargeTask task(doc, window);
    doc->find(options, from);
    const LargeTask::End end = task.wait();
    *offset = task.foundOffset;
    *length = task.foundLength;
    return end;
}

} // namespace

namespace LargeFind {

QString find(LargeEditor *editor, const TextSearch::Query &query, bool backward, QWidget *window)
{
    if (query.isEmpty())
        return QString();
    LargeDocument *doc = editor->document();
    if (doc->isBusy())
        return QStringLiteral("大文件模式：上一个操作还在进行");
    const LargeDocument::FindOptions options = optionsOf(query, backward);
    // Forward from the end of the match found last (F3 goes on from it),
    // backward from its start.
    const qint64 from = backward ? editor->selectionStart() : editor->selectionEnd();
    qint64 offset;
    qint64 length;
    LargeTask::End end = search(editor, options, from, window, &offset, &length);
    if (end == LargeTask::End::Cancelled)
        return QStringLiteral("查找已取消");
    if (end == LargeTask::End::NotFound) {
        if (!askSearchFromOtherEnd(nullptr, query.term(), backward))
            return QString();
        end = search(editor, options, backward ? doc->size() : 0, window, &offset, &length);
        if (end == LargeTask::End::Cancelled)
            return QStringLiteral("查找已取消");
        if (end != LargeTask::End::Found) {
            tellNotFound(nullptr, query.term());
            return QString();
        }
    }
    if (end != LargeTask::End::Found)
        return QStringLiteral("查找失败");
    editor->select(offset, offset + length);
    return QStringLiteral("找到“%1”：第 %2 行").arg(query.term()).arg(editor->cursorLine());
}

QString selectedTerm(LargeEditor *editor)
{
    if (!editor->hasSelection() || editor->selectionEnd() - editor->selectionStart() > 1024)
        return QString();
    const QString text = editor->document()->decode(
        editor->document()->bytes(editor->selectionStart(), editor->selectionEnd() - editor->selectionStart()));
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ? QString() : text;
}

QString replace(LargeEditor *editor, const TextSearch::Query &query, const QString &replacement, QWidget *window)
{
    if (query.isEmpty())
        return QString();
    // The selection is a match when the term matches all of it.
    const QString selected = selectedTerm(editor);
    int length = 0;
    if (!selected.isEmpty() && query.indexIn(selected, 0, &length) == 0 && length == selected.size())
        editor->insertText(replacement);
    return find(editor, query, false, window);
}

QString replaceAll(LargeEditor *editor, const TextSearch::Query &query, const QString &replacement,
                   QWidget *window)
{
    if (query.isEmpty())
        return QString();
    LargeDocument *doc = editor->document();
    if (doc->isReadOnly())
        return QStringLiteral("只读：") + doc->readOnlyReason();
    if (doc->isBusy())
        return QStringLiteral("大文件模式：上一个操作还在进行");
    LargeTask task(doc, window);
    doc->replaceAll(optionsOf(query, false), replacement);
    const LargeTask::End end = task.wait();
    if (end == LargeTask::End::Cancelled)
        return QStringLiteral("全部替换已取消，文本未改变");
    if (end != LargeTask::End::Replaced)
        return QStringLiteral("全部替换失败");
    editor->setCursorPosition(qMin(editor->cursorPosition(), doc->size()));
    if (task.replacedCount == 0)
        return QStringLiteral("没有可替换的“%1”").arg(query.term());
    return QStringLiteral("已替换 %1 个（一步即可撤销）").arg(task.replacedCount);
}

} // namespace LargeFind
