#ifndef LARGEENCODING_H
#define LARGEENCODING_H

#include <QByteArray>
#include <QString>

// The encoding of a file too big to decode whole: chosen from its first
// MiB, and decoding and encoding the parts that are shown and edited, so
// that the bytes no one touched stay exactly as they are.
namespace LargeEncoding {

struct Choice
{
    QByteArray codec = "UTF-8"; // a name QTextCodec knows
    QString name = QStringLiteral("UTF-8"); // for the status bar
    bool utf8 = true;
    int bomLength = 0;
    // Encodings whose characters a byte offset cannot find the start of
    // (UTF-16/32, the East Asian multi-byte ones) are shown, not edited.
    bool readOnly = false;
    QString readOnlyReason;
    // UTF-16 and UTF-32: their line breaks are not single bytes, so no line
    // of them can be found by a byte scan; such a file is not opened here.
    bool wideUnits = false;
};

// From the file's first bytes (`head`), with the editor's encoding probe.
Choice choose(const QString &path, const QByteArray &head);
// The same for a codec named by the caller.
Choice forCodec(const QByteArray &codec, const QByteArray &head);

// Whether every byte of the codec is one character of its own.
bool isSingleByte(const QByteArray &codec);

// UTF-8 with each byte of an invalid sequence as one U+FFFD.
QString decodeUtf8(const QByteArray &bytes);
// The bytes that the first `units` UTF-16 units of decodeUtf8(bytes) come from.
qint64 utf8BytesOfUnits(const QByteArray &bytes, qint64 units);
QString decode(const Choice &choice, const QByteArray &bytes);
QByteArray encode(const Choice &choice, const QString &text);

} // namespace LargeEncoding

#endif
