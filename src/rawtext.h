#ifndef RAWTEXT_H
#define RAWTEXT_H

#include <QChar>

#include <functional>

class QTextDocument;

// A document's raw text (what QTextDocument::toRawText gives: block
// separators as U+2029, U+00A0 kept) read in the pieces the document holds
// it in, without a copy of it whole: the save of a long document.
namespace RawText {

// Calls `piece` for each piece in order; the pieces joined are the raw
// text, with a block separator given as "\n" here and there (the raw text
// has none of its own). A piece may end between the halves of a pair.
void forEachPiece(const QTextDocument &document, const std::function<void(const QChar *units, int size)> &piece);

} // namespace RawText

#endif
