// Keeping the output pane to its last megabytes and lines.
#include "outputwriter.h"

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

// Whole lines are removed from the start (after the line about the cut)
// once the pane holds an eighth more characters or lines than it keeps; the
// line about the cut changes in the same step.
bool OutputWriter::trimPane()
{
    QTextDocument *document = pane->document();
    const qint64 count = document->characterCount();
    const qint64 lines = document->blockCount() + lineSeparators;
    if (count <= limit() + limit() / 8 && lines <= limitLines() + limitLines() / 8)
        return false;
    const int start = hasCutLine ? document->firstBlock().next().position() : 0;
    int end = start;
    if (count > limit()) {
        const int cutTo = int(count - limit());
        end = document->findBlock(cutTo).position();
        if (end <= start)
            end = cutTo;
    }
    // Whole paragraphs, up to the one that ends the lines too many.
    if (lines > limitLines()) {
        qint64 over = lines - limitLines();
        QTextBlock block = document->findBlock(start);
        while (over > 0 && block.isValid() && block != document->lastBlock()) {
            over -= 1 + block.text().count(QChar::LineSeparator);
            block = block.next();
        }
        end = qMax(end, block.position());
    }
    if (end <= start)
        return false;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    if (lineSeparators > 0)
        lineSeparators -= cursor.selectedText().count(QChar::LineSeparator);
    cursor.removeSelectedText();
    cutCharacters += end - start;
    showCut();
    cursor.endEditBlock();
    return true;
}
