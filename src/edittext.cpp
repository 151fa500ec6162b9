#include "edittext.h"

#include <QStringList>

namespace EditText {

namespace {

// A commented line: where its leading marker stands and, for a wrapping
// pair, where the closing one does.
struct CommentedLine
{
    int start = -1; // -1: the line is not commented
    int end = -1;
};

CommentedLine commentedLine(const QString &line, const CommentMarkers &markers)
{
    CommentedLine found;
    if (markers.lineStart.isEmpty())
        return found;
    int at = 0;
    while (at < line.size() && line.at(at).isSpace())
        ++at;
    if (!line.midRef(at).startsWith(markers.lineStart))
        return found;
    if (markers.lineEnd.isEmpty()) {
        found.start = at;
        return found;
    }
    int end = line.size();
    while (end > at && line.at(end - 1).isSpace())
        --end;
    end -= markers.lineEnd.size();
    if (end < at + markers.lineStart.size() || line.midRef(end, markers.lineEnd.size()) != markers.lineEnd)
        return found;
    found.start = at;
    found.end = end;
    return found;
}

// One line commented or uncommented, and how a column in it moves along:
// commenting puts `inserted` characters in front; uncommenting removes
// the ranges [removedFrom, removedTo) and [tailFrom, tailTo).
struct ToggledLine
{
    QString text;
    int inserted = 0;
    int removedFrom = 0, removedTo = 0;
    int tailFrom = 0, tailTo = 0;

    int column(int old) const
    {
        if (inserted > 0)
            return old + inserted;
        auto removedBefore = [old](int from, int to) { return qBound(0, old - from, to - from); };
        return old - removedBefore(removedFrom, removedTo) - removedBefore(tailFrom, tailTo);
    }
};

ToggledLine toggleLine(const QString &line, const CommentMarkers &markers)
{
    const CommentedLine commented = commentedLine(line, markers);
    ToggledLine result;
    if (commented.start < 0) {
        if (markers.lineEnd.isEmpty()) {
            result.text = markers.lineStart + line;
            result.inserted = markers.lineStart.size();
        } else {
            const QString opener = markers.lineStart + QLatin1Char(' ');
            result.text = opener + line + QLatin1Char(' ') + markers.lineEnd;
            result.inserted = opener.size();
        }
        return result;
    }
    result.removedFrom = commented.start;
    result.removedTo = commented.start + markers.lineStart.size();
    result.tailFrom = result.tailTo = line.size();
    if (!markers.lineEnd.isEmpty()) {
        // The blanks that commenting put inside the pair go with it.
        result.tailFrom = commented.end;
        result.tailTo = commented.end + markers.lineEnd.size();
        if (result.removedTo < result.tailFrom && line.at(result.removedTo) == QLatin1Char(' '))
            ++result.removedTo;
        if (result.removedTo < result.tailFrom && line.at(result.tailFrom - 1) == QLatin1Char(' '))
            --result.tailFrom;
    }
    result.text = line.left(result.removedFrom)
                  + line.midRef(result.removedTo, result.tailFrom - result.removedTo)
                  + line.midRef(result.tailTo);
    return result;
}

// Each selected line rewritten; the empty part after a final line break is
// the start of a line the selection only touches, and stays empty.
template<typename Rewrite>
QString rewriteLines(const QString &selected, Rewrite rewrite)
{
    const bool endsAtLineStart = selected.endsWith(QLatin1Char('\n'));
    QStringList lines = (endsAtLineStart ? selected.chopped(1) : selected).split(QLatin1Char('\n'));
    for (QString &line : lines)
        rewrite(line);
    QString text = lines.join(QLatin1Char('\n'));
    if (endsAtLineStart)
        text += QLatin1Char('\n');
    return text;
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The end of a string or character literal that opened at `from`, or the
// end of the line when it is not closed there.
int literalEnd(const QString &line, int from)
{
    const QChar quote = line.at(from);
    int i = from + 1;
    while (i < line.size()) {
        if (line.at(i) == QLatin1Char('\\'))
            i += 2;
        else if (line.at(i++) == quote)
            return i;
    }
    return line.size();
}

// The end of a number that starts at `from`: digits, letters, points,
// digit separators and the signs of exponents.
int numberEnd(const QString &line, int from)
{
    int i = from + 1;
    while (i < line.size()) {
        const QChar c = line.at(i);
        const QChar before = line.at(i - 1).toLower();
        if (isIdentifierChar(c) || c == QLatin1Char('.'))
            ++i;
        else if (c == QLatin1Char('\'') && i + 1 < line.size() && line.at(i + 1).isLetterOrNumber())
            ++i;
        else if ((c == QLatin1Char('+') || c == QLatin1Char('-'))
                 && (before == QLatin1Char('e') || before == QLatin1Char('p')))
            ++i;
        else
            break;
    }
    return i;
}

bool isRawStringPrefix(const QStringRef &word)
{
    return word == QLatin1String("R") || word == QLatin1String("u8R") || word == QLatin1String("uR")
           || word == QLatin1String("UR") || word == QLatin1String("LR");
}

} // namespace

QString toggleLineComments(const QString &selected, const CommentMarkers &markers)
{
    return rewriteLines(selected, [&markers](QString &line) { line = toggleLine(line, markers).text; });
}

LineEdit toggleLineCommentAt(const QString &line, int column, const CommentMarkers &markers)
{
    const ToggledLine toggled = toggleLine(line, markers);
    // A cursor inside a marker ends up where the marker stood.
    return {toggled.text, toggled.column(column)};
}

QString toggleBlockComment(const QString &selected, const CommentMarkers &markers)
{
    const QString &start = markers.blockStart;
    const QString &end = markers.blockEnd;
    if (start.isEmpty() || end.isEmpty())
        return toggleLineComments(selected, markers);
    const QString trimmed = selected.trimmed();
    if (trimmed.startsWith(start) && trimmed.endsWith(end)) {
        QString s = selected;
        return s.remove(start).remove(end);
    }
    if (selected.contains(QLatin1Char('\n')))
        return start + QLatin1Char('\n') + selected + QLatin1Char('\n') + end;
    return start + QLatin1Char(' ') + selected + QLatin1Char(' ') + end;
}

QString indentLines(const QString &selected, const Indentation &indent)
{
    const QString unit = indent.unit();
    return rewriteLines(selected, [&unit](QString &line) { line.prepend(unit); });
}

QString indentAt(const QString &before, const Indentation &indent, int tabWidth)
{
    if (indent.tabs)
        return QStringLiteral("\t");
    const int width = qMax(1, tabWidth);
    int column = 0;
    for (const QChar c : before)
        column = c == QLatin1Char('\t') ? (column / width + 1) * width : column + 1;
    return QString(indent.blanks - column % indent.blanks, QLatin1Char(' '));
}

int unindentWidth(const QString &line, const Indentation &indent, int tabWidth)
{
    if (line.startsWith(QLatin1Char('\t')))
        return 1;
    const int most = indent.columns(tabWidth);
    int blanks = 0;
    while (blanks < most && blanks < line.size() && line.at(blanks) == QLatin1Char(' '))
        ++blanks;
    return blanks;
}

QString unindentLines(const QString &lines, const Indentation &indent, int tabWidth)
{
    QStringList list = lines.split(QLatin1Char('\n'));
    for (QString &line : list)
        line.remove(0, unindentWidth(line, indent, tabWidth));
    return list.join(QLatin1Char('\n'));
}

LineBraces scanBraces(const QString &line, CodeState &state, QVector<int> *brackets)
{
    LineBraces braces;
    bool code = false; // other code than "}" seen on the line
    int wordStart = -1, wordEnd = -1;
    int i = 0;
    const int n = line.size();
    while (i < n) {
        if (state.inBlockComment) {
            const int end = line.indexOf(QLatin1String("*/"), i);
            if (end < 0)
                break;
            state.inBlockComment = false;
            i = end + 2;
            continue;
        }
        if (!state.rawStringEnd.isEmpty()) {
            const int end = line.indexOf(state.rawStringEnd, i);
            if (end < 0)
                break;
            i = end + state.rawStringEnd.size();
            state.rawStringEnd.clear();
            code = true;
            continue;
        }
        const QChar c = line.at(i);
        const QChar next = i + 1 < n ? line.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('/'))
            break;
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            state.inBlockComment = true;
            i += 2;
            continue;
        }
        if (c == QLatin1Char('}')) {
            --braces.depthChange;
            braces.lowestDepth = qMin(braces.lowestDepth, braces.depthChange);
            if (brackets)
                brackets->append(i);
            if (!code)
                ++braces.leadingClosers;
            ++i;
            continue;
        }
        code = true;
        if (c == QLatin1Char('{')) {
            ++braces.depthChange;
            if (brackets)
                brackets->append(i);
            ++i;
        } else if (c == QLatin1Char('"') && wordEnd == i && isRawStringPrefix(line.midRef(wordStart, i - wordStart))) {
            // R"delim( ... )delim", which may go on over lines.
            const int open = line.indexOf(QLatin1Char('('), i + 1);
            if (open < 0) {
                i = literalEnd(line, i);
                continue;
            }
            const QString end = QLatin1Char(')') + line.mid(i + 1, open - i - 1) + QLatin1Char('"');
            const int close = line.indexOf(end, open + 1);
            if (close < 0) {
                state.rawStringEnd = end;
                break;
            }
            i = close + end.size();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = literalEnd(line, i);
        } else if (c.isDigit()) {
            i = numberEnd(line, i);
        } else if (isIdentifierChar(c)) {
            wordStart = i;
            while (i < n && isIdentifierChar(line.at(i)))
                ++i;
            wordEnd = i;
        } else {
            if (brackets
                && (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('[') || c == QLatin1Char(']')))
                brackets->append(i);
            ++i;
        }
    }
    return braces;
}

int indentLevel(const QString &line, const Indentation &indent, int tabWidth)
{
    const int width = qMax(1, tabWidth);
    int columns = 0;
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            columns = (columns / width + 1) * width;
        else if (c == QLatin1Char(' '))
            ++columns;
        else
            break;
    }
    return columns / qMax(1, indent.columns(width));
}

QStringList reindentLines(const QString &text, CodeState state, const Indentation &indent, int tabWidth)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // The empty part after a final line break is not a line of the text.
    const int count = lines.size() > 1 && lines.last().isEmpty() ? lines.size() - 1 : lines.size();

    // The depth before the first line: the first line that is not blank
    // stands at its own level.
    int depth = 0;
    CodeState probe = state;
    for (int i = 0; i < count; ++i) {
        const bool data = !probe.rawStringEnd.isEmpty();
        const LineBraces braces = scanBraces(lines.at(i), probe);
        if (!data && !lines.at(i).trimmed().isEmpty()) {
            depth += indentLevel(lines.at(i), indent, tabWidth) + braces.leadingClosers;
            break;
        }
        depth -= braces.depthChange;
    }

    const QString unit = indent.unit();
    for (int i = 0; i < count; ++i) {
        QString &line = lines[i];
        const bool data = !state.rawStringEnd.isEmpty();
        const bool comment = state.inBlockComment;
        const LineBraces braces = scanBraces(line, state);
        if (!data) {
            const QString trimmed = line.trimmed();
            QString levels = unit.repeated(qMax(0, depth - braces.leadingClosers));
            if (comment && trimmed.startsWith(QLatin1Char('*')))
                levels += QLatin1Char(' ');
            line = levels + trimmed;
        }
        depth += braces.depthChange;
    }
    return lines;
}

QString leadingWhitespace(const QString &line)
{
    const QString st = line.trimmed();
    return st.isEmpty() ? QString() : line.left(line.indexOf(st));
}

QString lineBreakFor(const QString &line, const Indentation &indent)
{
    const QString ws = leadingWhitespace(line);
    if (line.trimmed().endsWith(QLatin1Char('{')))
        return QLatin1Char('\n') + indent.unit() + ws;
    return QLatin1Char('\n') + ws;
}

LineEdit lineBreakAt(const QString &line, int column, const Indentation &indent)
{
    if (column > 0 && column < line.size() && line.at(column - 1) == QLatin1Char('{')
        && line.at(column) == QLatin1Char('}')) {
        const QString ws = leadingWhitespace(line);
        const QString inner = QLatin1Char('\n') + indent.unit() + ws;
        return {inner + QLatin1Char('\n') + ws, int(inner.size())};
    }
    const QString text = lineBreakFor(line, indent);
    return {text, int(text.size())};
}

} // namespace EditText
