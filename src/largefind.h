#ifndef LARGEFIND_H
#define LARGEFIND_H

#include <QString>

class LargeEditor;
class QWidget;
namespace TextSearch {
class Query;
}

// The find dialog's commands on a large document: the search runs on the
// document's thread with its progress in the status bar of `window` (Esc
// cancels); F3 goes on from the match. Each returns what the status bar is
// to say.
namespace LargeFind {

QString find(LargeEditor *editor, const TextSearch::Query &query, bool backward, QWidget *window);
// The selection, when it is a match, replaced; then the next match.
QString replace(LargeEditor *editor, const TextSearch::Query &query, const QString &replacement,
                QWidget *window);
// Every match replaced, as one undo step.
QString replaceAll(LargeEditor *editor, const TextSearch::Query &query, const QString &replacement,
                   QWidget *window);
// The selection as a find term: empty when it is long or spans lines.
QString selectedTerm(LargeEditor *editor);

} // namespace LargeFind

#endif
