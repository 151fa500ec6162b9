#ifndef LSPPOSITIONS_H
#define LSPPOSITIONS_H

#include <QString>

class QTextDocument;

// Places in a text as language servers name them: a line (from 0) and a
// character in it, counted in UTF-16 code units as QString counts them.
// A line ends at "\n", "\r\n" or "\r".
namespace LspPositions {

struct Position
{
    int line = 0;
    int character = 0;
    bool operator==(const Position &other) const { return line == other.line && character == other.character; }
};

// The position of the offset `offset` into `text`.
Position fromOffset(const QString &text, int offset);
// The offset of a position, kept within its line (a character past the
// line's end is its end, a line past the text's end is the text's end) and
// off the second half of a surrogate pair.
int toOffset(const QString &text, const Position &position);
// Where `text` ends when it starts at `start`.
Position advance(const Position &start, const QString &text);

// The same in a text document, whose blocks are its lines.
Position fromDocument(const QTextDocument *document, int position);
int toDocument(const QTextDocument *document, const Position &position);

} // namespace LspPositions

#endif
