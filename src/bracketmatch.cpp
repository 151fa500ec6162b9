#include "bracketmatch.h"

#include "edittext.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

const int insideComment = 1; // the C/C++ rules' state of a line in a block comment

QChar partner(QChar c)
{
    switch (c.unicode()) {
    case '(': return QLatin1Char(')');
    case ')': return QLatin1Char('(');
    case '[': return QLatin1Char(']');
    case ']': return QLatin1Char('[');
    case '{': return QLatin1Char('}');
    case '}': return QLatin1Char('{');
    default: return QChar();
    }
}

bool opens(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{');
}

// The brackets of a block that count, by their place in it.
QVector<int> bracketsOf(const QTextBlock &block, bool code)
{
    QVector<int> found;
    const QString text = block.text();
    if (code) {
        EditText::CodeState state;
        state.inBlockComment = block.previous().userState() == insideComment;
        EditText::scanBraces(text, state, &found);
        return found;
    }
    for (int i = 0; i < text.size(); ++i)
        if (!partner(text.at(i)).isNull())
            found.append(i);
    return found;
}

} // namespace

namespace BracketMatch {

Pair at(const QTextDocument *document, int position, bool code, int limit)
{
    Pair pair;
    QTextBlock block = document->findBlock(position);
    // A line longer than the limit (minified code) is not read at all.
    if (!block.isValid() || block.length() > limit)
        return pair;
    const int column = position - block.position();
    const QString text = block.text();
    // Cheap first: no bracket character beside the cursor, no scan.
    auto bracketAt = [&text](int i) { return i >= 0 && i < text.size() && !partner(text.at(i)).isNull(); };
    if (!bracketAt(column) && !bracketAt(column - 1))
        return pair;
    QVector<int> brackets = bracketsOf(block, code);
    int index = brackets.indexOf(column);
    if (index < 0)
        index = brackets.indexOf(column - 1);
    if (index < 0)
        return pair;
    const QChar own = text.at(brackets.at(index));
    const QChar other = partner(own);
    const bool forward = opens(own);
    pair.bracket = block.position() + brackets.at(index);

    int depth = 0;
    int looked = 0;
    for (;;) {
        const QString blockText = block.text();
        if (forward) {
            for (++index; index < brackets.size(); ++index) {
                const QChar c = blockText.at(brackets.at(index));
                if (c == own) {
                    ++depth;
                } else if (c == other && depth-- == 0) {
                    pair.match = block.position() + brackets.at(index);
                    return pair;
                }
            }
            block = block.next();
        } else {
            for (--index; index >= 0; --index) {
                const QChar c = blockText.at(brackets.at(index));
                if (c == own) {
                    ++depth;
                } else if (c == other && depth-- == 0) {
                    pair.match = block.position() + brackets.at(index);
                    return pair;
                }
            }
            block = block.previous();
        }
        if (!block.isValid())
            return pair;
        looked += block.length();
        if (looked > limit)
            return pair;
        brackets = bracketsOf(block, code);
        index = forward ? -1 : brackets.size();
    }
}

} // namespace BracketMatch
