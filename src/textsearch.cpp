#include "textsearch.h"

#include <QStringMatcher>
#include <QTextBlock>

namespace TextSearch {

namespace {

bool insidePair(const QStringRef &line, int at)
{
    return at > 0 && at < line.size() && line.at(at).isLowSurrogate() && line.at(at - 1).isHighSurrogate();
}

// `at`, or the place after it when it falls inside a surrogate pair, where
// the expression engine refuses to start.
int startAtOrAfter(const QStringRef &line, int at)
{
    return insidePair(line, at) ? at + 1 : at;
}


// Where the next match starts at or after `from` (forward), or ends at or
// before it (backward); -1 when there is none. Matches lie within one line.
int matchAt(const QTextDocument *document, int from, const Query &query, bool backward, int *length,
            const DocumentText &whole)
{
    // A plain term is looked for line by line near `from`, and beyond that
    // in the whole text at once, which is several times quicker than the
    // text of every block in turn.
    const bool plain = searchesWholeText(query);
    const int nearLines = 1000;
    int lines = 0;
    QTextBlock block = document->findBlock(from);
    while (block.isValid()) {
        if (plain && ++lines > nearLines) {
            const QString &text = whole.text();
            const Qt::CaseSensitivity cs = query.options().caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
            const int last = from - query.term().size();
            const int at = backward ? (last < 0 ? -1 : text.lastIndexOf(query.term(), last, cs))
                                    : QStringMatcher(query.term(), cs).indexIn(text, from);
            if (at >= 0)
                *length = query.term().size();
            return at;
        }
        const QString line = block.text();
        const int offset = from - block.position();
        const int at = backward ? query.lastIndexIn(line, offset, length)
                                : query.indexIn(line, qMax(0, offset), length);
        if (at >= 0)
            return block.position() + at;
        block = backward ? block.previous() : block.next();
        from = backward ? block.position() + block.length() - 1 : block.position();
    }
    return -1;
}

} // namespace

Query::Query(const QString &term, Options options)
    : m_term(term)
    , m_options(options)
{
    if (term.isEmpty() || !usesExpression())
        return;
    // \w, \b and the classes take in letters and digits of every script.
    const QRegularExpression::PatternOptions base = QRegularExpression::UseUnicodePropertiesOption;
    QString pattern = options.regularExpression ? term : QRegularExpression::escape(term);
    if (options.regularExpression) {
        const QRegularExpression own(pattern, base);
        if (!own.isValid()) {
            m_valid = false;
            m_error = own.errorString();
            m_errorOffset = own.patternErrorOffset();
            return;
        }
    }
    // A whole word: at each end of the match, no word character on both
    // sides of the edge, so "-x" is a whole word in "a-x" as "x" is.
    if (options.wholeWords) {
        const QString edge = QStringLiteral("(?:(?<!\\w)|(?!\\w))");
        pattern = edge + QStringLiteral("(?:") + pattern + QStringLiteral(")") + edge;
    }
    // A match is never empty: where the first way to match takes nothing,
    // the engine goes on to one that takes something.
    pattern.prepend(QStringLiteral("(*NOTEMPTY)"));
    m_exact = QRegularExpression(pattern, base);
    m_search = options.caseSensitive ? m_exact
                                     : QRegularExpression(pattern, base | QRegularExpression::CaseInsensitiveOption);
    if (!m_search.isValid() || !m_exact.isValid()) {
        m_valid = false;
        m_error = m_search.isValid() ? m_exact.errorString() : m_search.errorString();
        return;
    }
    m_search.optimize();
    m_exact.optimize();
}

int Query::indexIn(const QString &line, int from, int *length, bool lineChecked) const
{
    return indexIn(QStringRef(&line), from, length, lineChecked);
}

int Query::indexIn(const QStringRef &line, int from, int *length, bool lineChecked) const
{
    if (m_term.isEmpty() || !m_valid)
        return -1;
    if (!usesExpression()) {
        const int at = line.indexOf(m_term, from, m_options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (at >= 0)
            *length = m_term.size();
        return at;
    }
    for (int pos = startAtOrAfter(line, from); pos <= line.size();) {
        // Qt has PCRE check the whole line's UTF-16 at every match unless
        // told not to: once it has (a line that is not valid finds nothing),
        // the next matches in the same line skip it, or a long line with
        // many matches costs its length for each of them.
        const QRegularExpressionMatch match
            = m_search.match(line, pos, QRegularExpression::NormalMatch,
                             lineChecked ? QRegularExpression::DontCheckSubjectStringMatchOption
                                         : QRegularExpression::NoMatchOption);
        if (!match.hasMatch())
            return -1;
        lineChecked = true;
        if (match.capturedLength() > 0) {
            *length = match.capturedLength();
            return match.capturedStart();
        }
        pos = startAtOrAfter(line, match.capturedStart() + 1);
    }
    return -1;
}

int Query::lastIndexIn(const QString &line, int end, int *length) const
{
    return lastIndexIn(QStringRef(&line), end, length);
}

int Query::lastIndexIn(const QStringRef &line, int end, int *length) const
{
    if (m_term.isEmpty() || !m_valid)
        return -1;
    if (!usesExpression()) {
        const int last = end - m_term.size();
        const int at = last < 0 ? -1
                                : line.lastIndexOf(m_term, last,
                                                   m_options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (at >= 0)
            *length = m_term.size();
        return at;
    }
    // The last of the matches a search forward from the line's start meets,
    // so that going back finds the same matches as going on.
    int found = -1;
    int matchLength = 0;
    for (int at = indexIn(line, 0, &matchLength); at >= 0 && at + matchLength <= end;
         at = indexIn(line, at + matchLength, &matchLength, true)) {
        found = at;
        *length = matchLength;
    }
    return found;
}

bool Query::replacementAt(const QString &line, int start, int length, const QString &replacement,
                          QString *result) const
{
    if (m_term.isEmpty() || !m_valid || length <= 0)
        return false;
    if (!usesExpression()) {
        if (line.midRef(start, length) != m_term)
            return false;
        *result = replacement;
        return true;
    }
    const QRegularExpressionMatch match =
        m_exact.match(line, start, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
    if (!match.hasMatch() || match.capturedLength() != length)
        return false;
    *result = m_options.regularExpression ? expandReplacement(replacement, match) : replacement;
    return true;
}

QString expandReplacement(const QString &replacement, const QRegularExpressionMatch &match)
{
    QString expanded;
    expanded.reserve(replacement.size());
    for (int i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c == QLatin1Char('\\') && i + 1 < replacement.size()) {
            const QChar next = replacement.at(i + 1);
            if (next >= QLatin1Char('0') && next <= QLatin1Char('9')) {
                expanded += match.captured(next.unicode() - '0');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                expanded += next;
                ++i;
                continue;
            }
        }
        expanded += c;
    }
    return expanded;
}

const QString &DocumentText::text() const
{
    if (!m_taken) {
        m_text = m_document->toRawText();
        m_taken = true;
    }
    return m_text;
}

// The text holds no line break of the document's but as U+2029, so a plain
// term without one matches within a line wherever it is found.
bool searchesWholeText(const Query &query)
{
    const Options options = query.options();
    return !options.regularExpression && !options.wholeWords
           && !query.term().contains(QChar(QChar::ParagraphSeparator));
}

QTextCursor find(const QTextDocument *document, const QTextCursor &from, const Query &query,
                 QTextDocument::FindFlags flags, const DocumentText *text)
{
    if (query.isEmpty() || !query.isValid())
        return QTextCursor();
    const bool backward = flags & QTextDocument::FindBackward;
    int length = 0;
    const DocumentText own(document);
    const int at = matchAt(document, backward ? from.selectionStart() : from.selectionEnd(), query, backward, &length,
                           text ? *text : own);
    if (at < 0)
        return QTextCursor();
    QTextCursor match(const_cast<QTextDocument *>(document));
    match.setPosition(at);
    match.setPosition(at + length, QTextCursor::KeepAnchor);
    return match;
}

QTextCursor find(const QTextDocument *document, const QTextCursor &from, const QString &text,
                 QTextDocument::FindFlags flags)
{
    return find(document, from, Query(text), flags);
}

bool replaceSelection(QTextCursor &cursor, const Query &query, const QString &replacement)
{
    const Options options = query.options();
    if (!options.regularExpression && !options.wholeWords) {
        // The plain term: the selection as it is, case included.
        if (cursor.selectedText() != query.term())
            return false;
        cursor.insertText(replacement);
        return true;
    }
    if (!cursor.hasSelection())
        return false;
    const QTextBlock block = cursor.document()->findBlock(cursor.selectionStart());
    const int start = cursor.selectionStart() - block.position();
    const int length = cursor.selectionEnd() - cursor.selectionStart();
    QString result;
    if (start + length > block.length() - 1 || !query.replacementAt(block.text(), start, length, replacement, &result))
        return false;
    cursor.insertText(result);
    return true;
}

bool replaceSelection(QTextCursor &cursor, const QString &text, const QString &replacement)
{
    return replaceSelection(cursor, Query(text), replacement);
}

namespace {

struct Match {
    int start;
    int length;
};

// Every match in `text` (a document's raw text) from its start, in order,
// given to `take` until it returns false.
template<typename Take>
void forEachMatch(const QString &text, const Query &query, Take take)
{
    // A plain term: one search through it all, as a match never takes in a
    // line break.
    if (searchesWholeText(query)) {
        const int size = query.term().size();
        const QStringMatcher matcher(query.term(),
                                     query.options().caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        for (int at = matcher.indexIn(text, 0); at >= 0; at = matcher.indexIn(text, at + size)) {
            if (!take(at, size))
                return;
        }
        return;
    }
    // Otherwise its lines one by one, taken out of it in place.
    const QChar separator(QChar::ParagraphSeparator);
    for (int start = 0; start <= text.size();) {
        int end = text.indexOf(separator, start);
        if (end < 0)
            end = text.size();
        const QStringRef line(&text, start, end - start);
        int length = 0;
        for (int at = query.indexIn(line, 0, &length); at >= 0;
             at = query.indexIn(line, at + length, &length, true)) {
            if (!take(start + at, length))
                return;
        }
        start = end + 1;
    }
}

} // namespace

QTextCursor replaceAll(QTextDocument *document, const Query &query, const QString &replacement, int *replaced)
{
    QTextCursor at(document);
    int count = 0;
    if (replaced)
        *replaced = 0;
    if (query.isEmpty() || !query.isValid())
        return at;
    // One pass over the text as it is finds the places. A line after the
    // last replacement is as it was, so its matches stand, moved by what the
    // replacements before added or took away. Within the line of a
    // replacement an expression may match otherwise once the line has
    // changed (it may look behind), so there each next match is looked for
    // again in the line as it is now, as the search after each replacement
    // always did; a plain term's next match lies wholly after the
    // replacement, in text that has not changed.
    const DocumentText whole(document);
    const QString &text = whole.text();
    const bool plain = searchesWholeText(query);
    QVector<Match> places;
    forEachMatch(text, query, [&places](int start, int length) {
        places.append({start, length});
        return true;
    });
    int shift = 0;       // how far the text after the last replacement moved
    int lineEnd = -1;    // where the line of the last replacement ends, in the original text
    const auto replaceAt = [&](int start, int length, const QString &line, int lineStart) {
        // A plain term is replaced where the text has the term's own case.
        QString result = replacement;
        const bool ok = plain ? QStringRef(&text, start - shift, length) == query.term()
                              : query.replacementAt(line, start - lineStart, length, replacement, &result);
        // Inside an edit block the cursor does not lay out the line to work
        // out its place on screen after every move; each block is still one
        // undo step of its own.
        at.beginEditBlock();
        at.setPosition(start);
        at.setPosition(start + length, QTextCursor::KeepAnchor);
        if (ok) {
            at.insertText(result);
            ++count;
        }
        at.endEditBlock();
        return at.position() - (start + length);
    };
    for (int i = 0; i < places.size(); ++i) {
        const Match place = places.at(i);
        if (!plain && place.start < lineEnd)
            continue; // found again below, in the line as it is now
        const int start = place.start + shift;
        if (plain) {
            shift += replaceAt(start, place.length, QString(), 0);
            continue;
        }
        // This match and the next ones of its line (which a replacement
        // with a line break may have made several).
        const QTextBlock first = document->findBlock(start);
        lineEnd = place.start + (first.position() + first.length() - 1 - start);
        int length = place.length;
        for (int next = start; next >= 0;) {
            const QTextBlock block = document->findBlock(next);
            shift += replaceAt(next, length, block.text(), block.position());
            const int from = at.position();
            next = -1;
            for (QTextBlock b = document->findBlock(from); b.isValid() && b.position() <= lineEnd + shift;
                 b = b.next()) {
                const int found = query.indexIn(b.text(), qMax(0, from - b.position()), &length);
                if (found >= 0) {
                    next = b.position() + found;
                    break;
                }
            }
        }
    }
    if (replaced)
        *replaced = count;
    return at;
}

QTextCursor replaceAll(QTextDocument *document, const QString &text, const QString &replacement)
{
    return replaceAll(document, Query(text), replacement);
}

MatchPositions matchPositions(const QTextDocument *document, const Query &query, int limit,
                              const DocumentText *whole)
{
    MatchPositions positions;
    if (query.isEmpty() || !query.isValid())
        return positions;
    // The whole text at once: much quicker than the text of every block in
    // turn.
    const DocumentText own(document);
    const QString &text = whole ? whole->text() : own.text();
    forEachMatch(text, query, [&positions, limit](int at, int) {
        if (positions.starts.size() >= limit) {
            positions.complete = false;
            return false;
        }
        positions.starts.append(at);
        return true;
    });
    return positions;
}

} // namespace TextSearch
