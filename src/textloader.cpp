#include "textloader.h"

#include "highlighter.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

TextLoader::TextLoader(QTextDocument *document, const QString &text, int from, int pieceSize,
                       Highlighter *highlighter, QObject *parent)
    : QObject(parent)
    , document(document)
    , highlighter(highlighter)
{
    for (int at = from; at < text.size();) {
        const int end = pieceEnd(text, at, pieceSize);
        pieces.append(text.mid(at, end - at));
        at = end;
    }
    // Painting and input come between the turns of the event loop; each
    // turn takes pieces for about 50 ms, as every turn also repaints the
    // editor (which with one small piece a turn would be a tenth of the
    // time).
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [this] {
        QElapsedTimer turn;
        turn.start();
        while (!isDone() && turn.elapsed() < 50)
            insertNext();
    });
    if (!isDone())
        timer.start();
}

int TextLoader::pieceEnd(const QString &text, int from, int size)
{
    const int end = from + size;
    if (end >= text.size())
        return text.size();
    const int before = text.lastIndexOf(QLatin1Char('\n'), end - 1);
    if (before >= from)
        return before + 1;
    const int after = text.indexOf(QLatin1Char('\n'), end);
    return after < 0 ? text.size() : after + 1;
}

void TextLoader::finish()
{
    while (!isDone())
        insertNext();
}

void TextLoader::insertNext()
{
    if (isDone())
        return;
    emit aboutToInsert();
    const QString piece = pieces.takeFirst();
    const int firstBlock = document->blockCount() - 1;
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    inserting = true;
    if (highlighter)
        highlighter->pauseForAppending();
    cursor.insertText(piece);
    if (highlighter)
        highlighter->colourAppended(firstBlock, piece);
    inserting = false;
    emit pieceInserted();
    if (isDone()) {
        timer.stop();
        emit finished();
    }
}
