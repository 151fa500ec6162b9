#include "lspdocumentsync.h"

#include "document.h"
#include "lspclient.h"
#include "lsppositions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QJsonObject position(const LspPositions::Position &position)
{
    return QJsonObject{{QStringLiteral("line"), position.line}, {QStringLiteral("character"), position.character}};
}

// The document's text in [start, end), its paragraph breaks as "\n".
QString textBetween(QTextDocument *document, int start, int end)
{
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

LspDocumentSync::LspDocumentSync(Document *document, LspClient *client, const QString &uri,
                                 const QString &languageId, QObject *parent)
    : QObject(parent)
    , doc(document)
    , server(client)
    , documentUri(uri)
    , language(languageId)
{
    batch.setSingleShot(true);
    connect(&batch, &QTimer::timeout, this, &LspDocumentSync::flush);
    connect(document->textDocument(), &QTextDocument::contentsChange, this, &LspDocumentSync::contentsChange);
    connect(document, &Document::loaded, this, [this] {
        if (!opened)
            open();
    });
}

LspDocumentSync::~LspDocumentSync()
{
    if (opened)
        server->notify(QStringLiteral("textDocument/didClose"),
                       QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), documentUri}}}});
}

void LspDocumentSync::open()
{
    if (!doc || doc->isLoading())
        return;
    batch.stop();
    dirtyStart = -1;
    copy = doc->textDocument()->toPlainText();
    opened = true;
    server->notify(QStringLiteral("textDocument/didOpen"),
                   QJsonObject{{QStringLiteral("textDocument"),
                                QJsonObject{{QStringLiteral("uri"), documentUri},
                                            {QStringLiteral("languageId"), language},
                                            {QStringLiteral("version"), ++documentVersion},
                                            {QStringLiteral("text"), copy}}}});
    emit sent();
}

// Qt reports the range a change touched in the new text; the colouring
// reports ranges too, whose text did not change, which flush() finds equal
// and does not send.
void LspDocumentSync::contentsChange(int position, int removed, int added)
{
    if (!opened)
        return;
    if (dirtyStart < 0) {
        waiting.start();
        dirtyStart = position;
        dirtyEnd = position + added;
        dirtyDelta = added - removed;
    } else {
        // The union in the text before this change, then moved by it.
        const int end = qMax(dirtyEnd, position + removed);
        dirtyStart = qMin(dirtyStart, position);
        dirtyEnd = end + added - removed;
        dirtyDelta += added - removed;
    }
    batch.start(int(qBound<qint64>(0, longestWaitMs - waiting.elapsed(), batchMs)));
}

void LspDocumentSync::flush()
{
    batch.stop();
    if (!opened || dirtyStart < 0 || !doc)
        return;
    QTextDocument *text = doc->textDocument();
    const int size = text->characterCount() - 1;
    const int start = qBound(0, dirtyStart, size);
    const int end = qBound(start, dirtyEnd, size);
    const int oldEnd = qBound(start, end - dirtyDelta, copy.size());
    dirtyStart = -1;
    QString now = textBetween(text, start, end);
    QString before = copy.mid(start, oldEnd - start);
    // Only what differs.
    int prefix = 0;
    const int shorter = qMin(now.size(), before.size());
    while (prefix < shorter && now.at(prefix) == before.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix && now.at(now.size() - 1 - suffix) == before.at(before.size() - 1 - suffix))
        ++suffix;
    if (prefix == now.size() && prefix == before.size())
        return;
    now = now.mid(prefix, now.size() - prefix - suffix);
    before = before.mid(prefix, before.size() - prefix - suffix);
    const int from = start + prefix;
    // The text before `from` is the copy's as well.
    const LspPositions::Position first = LspPositions::fromDocument(text, from);
    const LspPositions::Position last = LspPositions::advance(first, before);
    copy.replace(from, before.size(), now);
    server->notify(QStringLiteral("textDocument/didChange"),
                   QJsonObject{{QStringLiteral("textDocument"),
                                QJsonObject{{QStringLiteral("uri"), documentUri},
                                            {QStringLiteral("version"), ++documentVersion}}},
                               {QStringLiteral("contentChanges"),
                                QJsonArray{QJsonObject{{QStringLiteral("range"),
                                                        QJsonObject{{QStringLiteral("start"), position(first)},
                                                                    {QStringLiteral("end"), position(last)}}},
                                                       {QStringLiteral("text"), now}}}}});
    emit sent();
}
