#ifndef LSPFRAMING_H
#define LSPFRAMING_H

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// The language server protocol's frames: a "Content-Length: N" header,
// a blank line, then N bytes of JSON.
namespace LspFraming {

// One message as it goes to a server.
QByteArray encode(const QJsonObject &message);

// Cuts a server's output into messages, however it arrives (a frame in
// pieces, several frames at once). Headers other than Content-Length are
// skipped; a frame whose body is no JSON object is dropped, and one without
// a length ends the stream (nothing after it can be trusted).
class Reader
{
public:
    // Adds bytes; returns the messages now complete.
    QList<QJsonObject> feed(const QByteArray &bytes);
    bool broken() const { return isBroken; }
    // Bytes waiting for the rest of their frame.
    int pending() const { return buffer.size(); }

private:
    QByteArray buffer;
    bool isBroken = false;
};

} // namespace LspFraming

#endif
