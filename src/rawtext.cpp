#include "rawtext.h"

#include <QTextDocument>
// The document's fragments: the public API reaches them one lookup in the
// fragment tree at a time, a text as long as the document's only as a copy.
#include <private/qtextdocument_p.h>

#include <algorithm>

namespace RawText {

// A text put in with line breaks is in the buffer whole, breaks and all,
// with its lines' fragments pointing into it; each block separator is a
// fragment of its own at the buffer's end. A separator whose line's
// fragment is followed in the buffer by a "\n" is given as that "\n", so
// that a text loaded or pasted goes in a few long pieces, not two a line.
void forEachPiece(const QTextDocument &document, const std::function<void(const QChar *units, int size)> &piece)
{
    const QTextDocumentPrivate *d = document.docHandle();
    const QString buffer = d->buffer();
    const QChar *units = buffer.constData();
    const int bufferSize = buffer.size();
    // The document ends with a block separator of its own, which the raw
    // text leaves out.
    int left = d->length() - 1;
    int runStart = 0;
    int runSize = 0;
    for (QTextDocumentPrivate::FragmentIterator it = d->begin(); left > 0 && it != d->end(); ++it) {
        const QTextFragmentData *fragment = it.value();
        const int at = int(fragment->stringPosition);
        const int size = std::min(int(fragment->size_array[0]), left);
        left -= size;
        const int runEnd = runStart + runSize;
        if (runSize > 0) {
            if (at == runEnd) {
                runSize += size;
                continue;
            }
            if (size == 1 && units[at] == QChar::ParagraphSeparator && runEnd < bufferSize
                && units[runEnd] == QLatin1Char('\n')) {
                ++runSize;
                continue;
            }
            piece(units + runStart, runSize);
        }
        runStart = at;
        runSize = size;
    }
    if (runSize > 0)
        piece(units + runStart, runSize);
}

} // namespace RawText
