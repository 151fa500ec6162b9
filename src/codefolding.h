#ifndef CODEFOLDING_H
#define CODEFOLDING_H

#include <QTextBlock>

#include "foldregions.h"

class QTextDocument;
class ShownBlocksHighlighter;

// The regions of a document that fold, and folding them. A folded region
// keeps its first line shown and hides the blocks after it
// (QTextBlock::setVisible): the text, its undo history and what a save
// writes stay as they are. Where a region ends is only looked for when it
// is folded; whether a line begins one is read from that line (and the
// state its highlighter left before it), so only the shown lines are ever
// looked at for the gutter.
class CodeFolding
{
public:
    enum Kind {
        NoFolding,
        Braces,      // C and C++: braces outside literals and comments
        Regions,     // the begin and end markers of a syntax definition
        Indentation, // Python, YAML: a line and the more indented ones after it
    };

    // The folding that fits the document's colouring: C/C++ braces for the
    // C/C++ rules, a definition's regions or indentation, none without
    // a highlighter (plain text).
    static Kind kindFor(const ShownBlocksHighlighter *highlighter);

    CodeFolding(Kind kind = NoFolding, int tabWidth = 4)
        : kind(kind)
        , tabWidth(tabWidth)
    {
    }
    Kind foldingKind() const { return kind; }

    // What `block` closes and begins (Braces and Regions).
    FoldRegions::LineFolds foldsOf(const QTextBlock &block) const;
    // `block` begins a region that goes on over later lines.
    bool startsRegion(const QTextBlock &block) const;
    // The last block of the region `header` begins, which folding hides with
    // those between; invalid when `header` begins none. A closing line that
    // begins the next region ("} else {") stays shown, so a region closed
    // by the line right after its header has nothing to fold.
    QTextBlock regionEnd(const QTextBlock &header) const;
    // The first line of the innermost region around `block`: `block` itself
    // when it begins one, else the nearest line above whose region takes
    // `block` in (looked for at most `limit` blocks up). Invalid: none.
    QTextBlock enclosingHeader(const QTextBlock &block, int limit = 20000) const;

    // A folded header: shown, and the block after it hidden.
    static bool isFolded(const QTextBlock &header);
    // Folds the region `header` begins; false when there is none.
    bool fold(const QTextBlock &header) const;
    // Shows the hidden blocks right after `header`, except those of the
    // folds that were folded inside it when it was folded.
    static bool unfold(const QTextBlock &header);
    // Folds every region that no other region takes in.
    void foldAll(QTextDocument *document) const;
    static void unfoldAll(QTextDocument *document);
    // Unfolds what hides `block`; false when it was shown.
    static bool reveal(const QTextBlock &block);

private:
    static void setShown(const QTextBlock &first, const QTextBlock &last, bool shown);

    Kind kind;
    int tabWidth;
};

#endif
