#ifndef TEXTSEARCH_H
#define TEXTSEARCH_H

#include <QString>
#include <QTextCursor>
#include <QTextDocument>

// Find and replace over a text document, without the dialog. The search
// ignores case and matches anywhere; a replacement is only made where the
// match equals the find text exactly, case included.
namespace TextSearch {

// The next match after the selection of `from` (before it, searching
// backward); a null cursor when there is none or `text` is empty.
QTextCursor find(const QTextDocument *document, const QTextCursor &from, const QString &text,
                 QTextDocument::FindFlags flags = {});

// Replaces the selection of `cursor` when it is exactly `text`; each
// replacement is one undo step. Returns whether it replaced.
bool replaceSelection(QTextCursor &cursor, const QString &text, const QString &replacement);

// Every exact match from the start of the document replaced, each its own
// undo step; a match that differs in case is passed over. Returns where the
// editor's cursor ends: after the last replacement, or on the last match
// passed over when that came last.
QTextCursor replaceAll(QTextDocument *document, const QString &text, const QString &replacement);

} // namespace TextSearch

#endif
