#include "lspframing.h"

#include <QJsonDocument>

namespace LspFraming {

QByteArray encode(const QJsonObject &message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QList<QJsonObject> Reader::feed(const QByteArray &bytes)
{
    QList<QJsonObject> messages;
    if (isBroken)
        return messages;
    buffer += bytes;
    int start = 0;
    while (true) {
        const int headerEnd = buffer.indexOf("\r\n\r\n", start);
        if (headerEnd < 0)
            break;
        qint64 length = -1;
        const QList<QByteArray> lines = buffer.mid(start, headerEnd - start).split('\n');
        for (const QByteArray &line : lines) {
            const int colon = line.indexOf(':');
            if (colon < 0)
                continue;
            if (line.left(colon).trimmed().toLower() == "content-length") {
                bool ok = false;
                length = line.mid(colon + 1).trimmed().toLongLong(&ok);
                if (!ok)
                    length = -1;
            }
        }
        if (length < 0 || length > (1 << 30)) {
            isBroken = true;
            buffer.clear();
            return messages;
        }
        const int bodyStart = headerEnd + 4;
        if (buffer.size() - bodyStart < length)
            break;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(buffer.mid(bodyStart, int(length)), &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            messages.append(document.object());
        start = bodyStart + int(length);
    }
    buffer.remove(0, start);
    return messages;
}

} // namespace LspFraming
