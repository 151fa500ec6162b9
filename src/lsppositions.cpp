#include "lsppositions.h"

#include <QTextBlock>
#include <QTextDocument>

namespace LspPositions {

namespace {

// A character may not point between the halves of a surrogate pair.
int offPairMiddle(const QString &line, int index)
{
    if (index > 0 && index < line.size() && line.at(index).isLowSurrogate() && line.at(index - 1).isHighSurrogate())
        return index - 1;
    return index;
}

} // namespace

Position advance(const Position &start, const QString &text)
{
    Position end = start;
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator
            || (c == QLatin1Char('\r') && !(i + 1 < size && text.at(i + 1) == QLatin1Char('\n')))) {
            ++end.line;
            end.character = 0;
        } else if (c != QLatin1Char('\r')) {
            ++end.character;
        }
    }
    return end;
}

Position fromOffset(const QString &text, int offset)
{
    offset = qBound(0, offset, text.size());
    Position position = advance(Position(), text.left(offset));
    // Between "\r" and "\n" counts as the end of the line.
    if (offset > 0 && offset < text.size() && text.at(offset - 1) == QLatin1Char('\r')
        && text.at(offset) == QLatin1Char('\n')) {
        position = advance(Position(), text.left(offset - 1));
    }
    return position;
}

int toOffset(const QString &text, const Position &position)
{
    int line = 0;
    int lineStart = 0;
    const int size = text.size();
    int i = 0;
    while (line < position.line) {
        while (i < size && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\r'))
            ++i;
        if (i >= size)
            return size;
        if (text.at(i) == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        ++i;
        ++line;
        lineStart = i;
    }
    int lineEnd = lineStart;
    while (lineEnd < size && text.at(lineEnd) != QLatin1Char('\n') && text.at(lineEnd) != QLatin1Char('\r'))
        ++lineEnd;
    const int index = qBound(0, position.character, lineEnd - lineStart);
    return lineStart + offPairMiddle(text.mid(lineStart, lineEnd - lineStart), index);
}

Position fromDocument(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid()) {
        const QTextBlock last = document->lastBlock();
        return {last.blockNumber(), last.length() - 1};
    }
    return {block.blockNumber(), position - block.position()};
}

int toDocument(const QTextDocument *document, const Position &position)
{
    if (position.line >= document->blockCount()) {
        const QTextBlock last = document->lastBlock();
        return last.position() + last.length() - 1;
    }
    const QTextBlock block = document->findBlockByNumber(qMax(0, position.line));
    const int index = qBound(0, position.character, block.length() - 1);
    return block.position() + offPairMiddle(block.text(), index);
}

} // namespace LspPositions
