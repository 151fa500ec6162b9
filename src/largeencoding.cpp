#include "largeencoding.h"

#include "encodingprobe.h"

#include <QTextCodec>

namespace LargeEncoding {

namespace {

// The length of the well-formed UTF-8 sequence at `p` (of `n` bytes left),
// 0 when it is not one.
int sequenceLength(const unsigned char *p, qint64 n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int length;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (n < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

} // namespace

QString decodeUtf8(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qint64 n = bytes.size();
    qint64 runStart = 0, i = 0;
    while (i < n) {
        const int length = sequenceLength(p + i, n - i);
        if (length > 0) {
            i += length;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + runStart, int(i - runStart));
        out += QChar(QChar::ReplacementCharacter);
        runStart = ++i;
    }
    out += QString::fromUtf8(bytes.constData() + runStart, int(n - runStart));
    return out;
}

qint64 utf8BytesOfUnits(const QByteArray &bytes, qint64 units)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qint64 n = bytes.size();
    qint64 i = 0;
    while (units > 0 && i < n) {
        const int length = sequenceLength(p + i, n - i);
        units -= length == 4 ? 2 : 1;
        i += length > 0 ? length : 1;
    }
    return i;
}

bool isSingleByte(const QByteArray &name)
{
    QTextCodec *codec = QTextCodec::codecForName(name);
    if (!codec || codec->mibEnum() == 106)
        return false;
    // A lead byte of a multi-byte code would take its neighbour with it.
    for (int b = 0; b < 256; ++b) {
        const char pair[2] = {char(b), char(0xA1)};
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        if (codec->toUnicode(pair, 2, &state).size() != 2)
            return false;
    }
    return true;
}

Choice forCodec(const QByteArray &name, const QByteArray &head)
{
    Choice choice;
    QTextCodec *codec = QTextCodec::codecForName(name);
    if (!codec || codec->mibEnum() == 106) {
        choice.bomLength = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        choice.name = choice.bomLength ? QStringLiteral("UTF-8 BOM") : QStringLiteral("UTF-8");
        return choice;
    }
    choice.codec = codec->name();
    choice.name = QString::fromLatin1(codec->name());
    choice.utf8 = false;
    if (!isSingleByte(choice.codec)) {
        choice.readOnly = true;
        choice.readOnlyReason = QStringLiteral("大文件模式下 %1 编码的文件只读").arg(choice.name);
        const int mib = codec->mibEnum();
        choice.wideUnits = (mib >= 1013 && mib <= 1019) || mib == 1015;
        if (head.startsWith(QByteArray("\xFF\xFE\0\0", 4)) || head.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
            choice.bomLength = 4;
        else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
            choice.bomLength = 2;
    }
    return choice;
}

Choice choose(const QString &path, const QByteArray &head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return forCodec("UTF-8", head);
    if (!EncodingProbe::textAnswer(head).isEmpty())
        return forCodec("UTF-8", head);
    const EncodingProbe::Choice probed = EncodingProbe::choose(EncodingProbe::probe(path, head), head);
    return forCodec(probed.codec ? probed.codec->name() : QByteArray("UTF-8"), head);
}

QString decode(const Choice &choice, const QByteArray &bytes)
{
    if (choice.utf8)
        return decodeUtf8(bytes);
    QTextCodec *codec = QTextCodec::codecForName(choice.codec);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec ? codec->toUnicode(bytes.constData(), bytes.size(), &state) : decodeUtf8(bytes);
}

QByteArray encode(const Choice &choice, const QString &text)
{
    if (choice.utf8)
        return text.toUtf8();
    QTextCodec *codec = QTextCodec::codecForName(choice.codec);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec ? codec->fromUnicode(text.constData(), text.size(), &state) : text.toUtf8();
}

} // namespace LargeEncoding
