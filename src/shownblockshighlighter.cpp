#include "shownblockshighlighter.h"

#include <QTextDocument>
#include <QTextLayout>
#include <utility>

ShownBlocksHighlighter::ShownBlocksHighlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent)
{
}

// Only the blocks that are shown (and some around them) get their formats:
// the formats of every line are a fifth of the memory of a large document
// and a good part of the time to colour it. Every block still gets its
// state, so a comment opened far above colours a shown line as it should.
void ShownBlocksHighlighter::setShownBlocks(int first, int last)
{
    if (first == shownFirst && last == shownLast)
        return;
    shownFirst = first;
    shownLast = last;
    if (!skippedAny)
        return;
    // Blocks that came into view uncoloured are coloured now; one without
    // formats may just have nothing to colour, which costs one more look
    // (and a layout of the block, which QSyntaxHighlighter asks for).
    QTextBlock block = document()->findBlockByNumber(qMax(0, first));
    for (int n = qMax(0, first); block.isValid() && n <= last; block = block.next(), ++n) {
        if (block.layout()->formats().isEmpty())
            rehighlightBlock(block);
    }
}

void ShownBlocksHighlighter::colorEverything()
{
    shownFirst = 0;
    shownLast = INT_MAX;
    rehighlight();
    skippedAny = false;
}

bool ShownBlocksHighlighter::isShown(const QTextBlock &block) const
{
    if (shownFirst <= 0 && shownLast == INT_MAX)
        return true;
    const int number = block.blockNumber();
    return number >= shownFirst && number <= shownLast;
}

// QSyntaxHighlighter looks at every block an edit touches, which for text
// appended in large pieces is a fifth of the load; while paused it does not,
// and colorAppended() gives the new lines their states in one pass over
// the piece, and formats where they are shown.
//
// Qt offers no public way to pause it (setDocument(nullptr) clears the
// formats of every block, and setting the document again colours it all
// anew), so the pause takes apart the connection QSyntaxHighlighter makes to
// its document, by the name of its private slot. The result is checked:
// should a Qt version name that connection otherwise, nothing is paused and
// QSyntaxHighlighter colours each piece itself, only more slowly.
namespace {
const char *const reformatSignal = SIGNAL(contentsChange(int, int, int));
const char *const reformatSlot = SLOT(_q_reformatBlocks(int, int, int));
} // namespace

bool ShownBlocksHighlighter::pauseForAppending()
{
    paused = disconnect(document(), reformatSignal, this, reformatSlot);
    static bool warned = false;
    if (!paused && !std::exchange(warned, true))
        qWarning("Highlighter: QSyntaxHighlighter's connection to its document was not found; "
                 "appended text is coloured the slow way");
    return paused;
}

void ShownBlocksHighlighter::colorAppended(int firstBlock, const QString &piece)
{
    // Not paused: QSyntaxHighlighter coloured the piece as it went in.
    if (!paused)
        return;
    paused = false;
    if (!connect(document(), reformatSignal, this, reformatSlot))
        qWarning("Highlighter: could not connect QSyntaxHighlighter to its document again");
    QTextBlock block = document()->findBlockByNumber(firstBlock);
    for (int start = 0; block.isValid(); block = block.next()) {
        const int end = piece.indexOf(QLatin1Char('\n'), start);
        // The state first: rehighlightBlock() goes on to the next block
        // when a block's state changes, which here would be every new one.
        giveState(block, piece.midRef(start, (end < 0 ? piece.size() : end) - start));
        if (isShown(block))
            rehighlightBlock(block);
        else
            skippedAny = true;
        if (end < 0)
            break;
        start = end + 1;
    }
}

void ShownBlocksHighlighter::highlightBlock(const QString &text)
{
    if (!isShown(currentBlock())) {
        giveState(currentBlock(), QStringRef(&text));
        skippedAny = true;
        return;
    }
    colorBlock(text);
}
