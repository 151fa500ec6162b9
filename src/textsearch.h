#ifndef TEXTSEARCH_H
#define TEXTSEARCH_H

#include <QRegularExpression>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

// Find and replace over a text document, without the dialog. Matches lie
// within one line and are never empty. With the options off, the search
// ignores case and matches anywhere; a replacement is always only made where
// the match is the find term with its case, so a match that differs in case
// is found but not replaced unless case is told to count.
namespace TextSearch {

struct Options {
    bool caseSensitive = false;     // "区分大小写"
    bool wholeWords = false;        // "全词匹配": no letter, digit or _ joins on
    bool regularExpression = false; // "正则表达式" (Perl syntax, \w taking in every script)
};

// A find term with its options, compiled once.
class Query
{
public:
    Query() = default;
    explicit Query(const QString &term, Options options = {});

    const QString &term() const { return m_term; }
    Options options() const { return m_options; }
    bool isEmpty() const { return m_term.isEmpty(); }
    // False only for a regular expression that does not compile; such a
    // query matches nothing.
    bool isValid() const { return m_valid; }
    // Why it does not compile, and where (an offset into the term); empty
    // and -1 for a valid query.
    QString errorString() const { return m_error; }
    int errorOffset() const { return m_errorOffset; }

    // The first match in `line` that starts at or after `from`: its start,
    // and its length in `*length`; -1 when there is none.
    // `lineChecked`: an earlier match in this same line was looked for, so
    // its UTF-16 is known to be valid.
    int indexIn(const QString &line, int from, int *length, bool lineChecked = false) const;
    int indexIn(const QStringRef &line, int from, int *length, bool lineChecked = false) const;
    // The match that starts last among those ending at or before `end`.
    int lastIndexIn(const QString &line, int end, int *length) const;
    int lastIndexIn(const QStringRef &line, int end, int *length) const;
    // Whether `line` from `start` for `length` characters is a match with
    // the term's own case; if so, `*result` is what replaces it (the groups
    // of a regular expression filled in).
    bool replacementAt(const QString &line, int start, int length, const QString &replacement,
                       QString *result) const;

private:
    bool usesExpression() const { return m_options.regularExpression || m_options.wholeWords; }

    QString m_term;
    Options m_options;
    bool m_valid = true;
    QString m_error;
    int m_errorOffset = -1;
    QRegularExpression m_search; // the search, when it needs an expression
    QRegularExpression m_exact;  // the same with case respected
};

// The document's text in one piece, for the search and the count of one
// command to share: taken from the document when first asked for, and then
// kept. Lines end in U+2029 in it, and a position in it is the position in
// the document. It stands for the document as it was when taken.
class DocumentText
{
public:
    explicit DocumentText(const QTextDocument *document)
        : m_document(document)
    {
    }
    const QString &text() const;

private:
    const QTextDocument *m_document;
    mutable QString m_text;
    mutable bool m_taken = false;
};

// Whether a match of `query` in the text of a whole document lies within one
// line wherever it is found, so that the text can be searched at once
// rather than line by line.
bool searchesWholeText(const Query &query);

// `replacement` for one match of a regular expression: \1 to \9 stand for
// its groups (empty where a group took no part), \0 for the whole match and
// \\ for one backslash; any other backslash stays as written.
QString expandReplacement(const QString &replacement, const QRegularExpressionMatch &match);

// The next match after the selection of `from` (before it, searching
// backward); a null cursor when there is none or the query is empty or
// invalid. The document's text, when the search needs it whole, is taken
// from `text` when given.
QTextCursor find(const QTextDocument *document, const QTextCursor &from, const Query &query,
                 QTextDocument::FindFlags flags = {}, const DocumentText *text = nullptr);
QTextCursor find(const QTextDocument *document, const QTextCursor &from, const QString &text,
                 QTextDocument::FindFlags flags = {});

// Replaces the selection of `cursor` when it is a match with the term's own
// case; each replacement is one undo step. Returns whether it replaced.
bool replaceSelection(QTextCursor &cursor, const Query &query, const QString &replacement);
bool replaceSelection(QTextCursor &cursor, const QString &text, const QString &replacement);

// Every match from the start of the document replaced, each its own undo
// step; a match that differs in case from the term is passed over. Returns
// where the editor's cursor ends: after the last replacement, or on the last
// match passed over when that came last. `replaced`, when given, is set to
// the number of matches replaced.
QTextCursor replaceAll(QTextDocument *document, const Query &query, const QString &replacement,
                       int *replaced = nullptr);
QTextCursor replaceAll(QTextDocument *document, const QString &text, const QString &replacement);

// Where the matches of a whole document start, in order, as a search forward
// from the start meets them, stopped after `limit` of them; from `text`
// when given.
struct MatchPositions {
    QVector<int> starts;
    bool complete = true; // false: there are more than `limit`
};
MatchPositions matchPositions(const QTextDocument *document, const Query &query, int limit,
                              const DocumentText *text = nullptr);

} // namespace TextSearch

#endif
