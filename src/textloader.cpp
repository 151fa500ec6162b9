#include "textloader.h"

#include <QTextCursor>
#include <QTextDocument>

TextLoader::TextLoader(QTextDocument *document, const QString &text, int from, int pieceSize, QObject *parent)
    : QObject(parent)
    , document(document)
    , text(text)
    , next(from)
    , pieceSize(pieceSize)
{
    // One piece per turn of the event loop: painting and input come between.
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [this] { insertUpTo(pieceEnd(this->text, next, this->pieceSize)); });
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
    insertUpTo(text.size());
}

void TextLoader::insertUpTo(int end)
{
    if (isDone())
        return;
    emit aboutToInsert();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    inserting = true;
    cursor.insertText(text.mid(next, end - next));
    inserting = false;
    next = end;
    emit pieceInserted();
    if (isDone()) {
        timer.stop();
        emit finished();
    }
}
