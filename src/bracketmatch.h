#ifndef BRACKETMATCH_H
#define BRACKETMATCH_H

class QTextDocument;

// The bracket next to the cursor and the one that matches it: "(" and ")",
// "[" and "]", "{" and "}", counting only brackets of the same kind. In C
// and C++ (`code`) only those outside literals and comments count (the
// block comments as the C/C++ colouring leaves them in the lines' states).
// The search goes at most `limit` characters away, so that a bracket
// without a match in a huge file costs little.
namespace BracketMatch {

struct Pair
{
    int bracket = -1; // the one at the cursor, -1: none
    int match = -1;   // the one that matches it, -1: none within the limit
};

// The bracket right after `position` is taken first, else the one right
// before it.
Pair at(const QTextDocument *document, int position, bool code, int limit = 200000);

} // namespace BracketMatch

#endif
