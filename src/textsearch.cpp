#include "textsearch.h"

#include <QTextBlock>

namespace TextSearch {

namespace {

// Where the next match starts at or after `from` (forward), or ends at or
// before it (backward); -1 when there is none. Matches lie within one line.
int matchAt(const QTextDocument *document, int from, const QString &text, bool backward)
{
    QTextBlock block = document->findBlock(from);
    while (block.isValid()) {
        const QString line = block.text();
        const int offset = from - block.position();
        int at;
        if (backward) {
            const int last = offset - text.size();
            at = last < 0 ? -1 : line.lastIndexOf(text, last, Qt::CaseInsensitive);
        } else {
            at = line.indexOf(text, qMax(0, offset), Qt::CaseInsensitive);
        }
        if (at >= 0)
            return block.position() + at;
        block = backward ? block.previous() : block.next();
        from = backward ? block.position() + block.length() - 1 : block.position();
    }
    return -1;
}

} // namespace

QTextCursor find(const QTextDocument *document, const QTextCursor &from, const QString &text,
                 QTextDocument::FindFlags flags)
{
    if (text.isEmpty())
        return QTextCursor();
    const bool backward = flags & QTextDocument::FindBackward;
    const int at = matchAt(document, backward ? from.selectionStart() : from.selectionEnd(), text, backward);
    if (at < 0)
        return QTextCursor();
    QTextCursor match(const_cast<QTextDocument *>(document));
    match.setPosition(at);
    match.setPosition(at + text.size(), QTextCursor::KeepAnchor);
    return match;
}

bool replaceSelection(QTextCursor &cursor, const QString &text, const QString &replacement)
{
    if (cursor.selectedText() != text)
        return false;
    cursor.insertText(replacement);
    return true;
}

QTextCursor replaceAll(QTextDocument *document, const QString &text, const QString &replacement)
{
    QTextCursor at(document);
    if (text.isEmpty())
        return at;
    int from = 0;
    for (int start = matchAt(document, from, text, false); start >= 0;
         start = matchAt(document, from, text, false)) {
        // Inside an edit block the cursor does not lay out the line to work
        // out its place on screen after every move; each block is still one
        // undo step of its own.
        at.beginEditBlock();
        at.setPosition(start);
        at.setPosition(start + text.size(), QTextCursor::KeepAnchor);
        replaceSelection(at, text, replacement);
        at.endEditBlock();
        from = at.position();
    }
    return at;
}

} // namespace TextSearch
