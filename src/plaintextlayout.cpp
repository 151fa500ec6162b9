#include "plaintextlayout.h"

#include <QTextDocument>

PlainTextLayout::PlainTextLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

void PlainTextLayout::changeTogether(QTextDocument *document, const std::function<void()> &change)
{
    auto *layout = qobject_cast<PlainTextLayout *>(document->documentLayout());
    if (!layout || layout->holding) {
        change();
        return;
    }
    layout->holding = true;
    layout->held = false;
    change();
    layout->holding = false;
    // Whatever came meanwhile is within the whole text.
    if (layout->held)
        layout->QPlainTextDocumentLayout::documentChanged(0, 0, document->characterCount());
}

void PlainTextLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    if (holding) {
        held = true;
        return;
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}
