#include "textfile.h"

#include <QTextCodec>

namespace TextFile {

namespace {

struct Mark
{
    QByteArray bytes;
    QByteArray codec;
};

// UTF-16 marks are only taken as such for a UTF-16 codec: FF FE is also
// "ÿþ" in Latin-1.
Mark markOf(const QByteArray &bytes, const QByteArray &codec)
{
    if (bytes.startsWith("\xEF\xBB\xBF") && codec == "UTF-8")
        return {QByteArray("\xEF\xBB\xBF"), codec};
    if (codec.startsWith("UTF-16")) {
        if (bytes.startsWith("\xFF\xFE"))
            return {QByteArray("\xFF\xFE"), "UTF-16LE"};
        if (bytes.startsWith("\xFE\xFF"))
            return {QByteArray("\xFE\xFF"), "UTF-16BE"};
    }
    return {};
}

QByteArray markFor(const Format &format)
{
    if (!format.byteOrderMark)
        return QByteArray();
    if (format.codec == "UTF-8")
        return QByteArray("\xEF\xBB\xBF");
    if (format.codec == "UTF-16LE")
        return QByteArray("\xFF\xFE");
    if (format.codec == "UTF-16BE")
        return QByteArray("\xFE\xFF");
    return QByteArray();
}

// U+FFFD that the bytes themselves hold, so that only decoding losses count.
int genuineReplacements(const QByteArray &bytes, const QByteArray &codec)
{
    if (codec == "UTF-8")
        return bytes.count("\xEF\xBF\xBD");
    int count = 0;
    const char *pair = codec == "UTF-16LE" ? "\xFD\xFF" : codec == "UTF-16BE" ? "\xFF\xFD" : nullptr;
    if (!pair)
        return 0;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        count += bytes.at(i) == pair[0] && bytes.at(i + 1) == pair[1];
    return count;
}

// The text, and how many characters the codec could not decode: invalid
// sequences, a sequence cut off at the end, and U+FFFD that the bytes did not
// hold themselves.
QString decodeWith(QTextCodec *codec, const char *data, int size, const QByteArray &bytes, int *lost)
{
    // The header flag keeps Qt from taking a mark off or adding one: that
    // is done here, the same way for every codec.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = codec->toUnicode(data, size, &state);
    const int invalid = state.invalidChars + (state.remainingChars > 0 ? 1 : 0);
    const int replacements = text.count(QChar::ReplacementCharacter) - genuineReplacements(bytes, codec->name());
    *lost = qMax(invalid, replacements);
    return text;
}

} // namespace

Decoded decode(const QByteArray &bytes, QTextCodec *codec)
{
    Decoded result;
    const QByteArray name = codec->name();
    const Mark mark = markOf(bytes, name);
    result.format.codec = mark.codec.isEmpty() ? name : mark.codec;
    result.format.byteOrderMark = !mark.bytes.isEmpty();
    if (!mark.codec.isEmpty() && mark.codec != name)
        codec = QTextCodec::codecForName(mark.codec);

    const char *data = bytes.constData() + mark.bytes.size();
    QString text = decodeWith(codec, data, bytes.size() - mark.bytes.size(), bytes, &result.lost);
    result.hasNul = text.contains(QChar(0));

    // The first line break decides; the others become "\n" whatever they are.
    const int lf = text.indexOf(QLatin1Char('\n'));
    const int cr = text.indexOf(QLatin1Char('\r'));
    if (cr >= 0 && (lf < 0 || cr < lf))
        result.format.lineEnding = cr + 1 == lf ? LineEnding::CRLF : LineEnding::CR;
    if (cr >= 0) {
        const int crlf = text.count(QLatin1String("\r\n"));
        const int kinds = (crlf > 0) + (text.count(QLatin1Char('\r')) > crlf) + (text.count(QLatin1Char('\n')) > crlf);
        result.mixedLineEndings = kinds > 1;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    result.text = text;
    return result;
}

bool decodesCleanly(const QByteArray &bytes, QTextCodec *codec)
{
    int lost = 0;
    decodeWith(codec, bytes.constData(), bytes.size(), bytes, &lost);
    return lost == 0;
}

bool canEncode(const QString &text, const Format &format)
{
    QTextCodec *codec = QTextCodec::codecForName(format.codec);
    return codec && codec->canEncode(text);
}

QByteArray encode(const QString &text, const Format &format, bool *lossless)
{
    QTextCodec *codec = QTextCodec::codecForName(format.codec);
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    QString s = text;
    if (format.lineEnding == LineEnding::CRLF)
        s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    else if (format.lineEnding == LineEnding::CR)
        s.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray bytes = markFor(format) + codec->fromUnicode(s.constData(), s.size(), &state);
    if (lossless)
        *lossless = state.invalidChars == 0 && codec->canEncode(text);
    return bytes;
}

Format defaultFormat()
{
    Format format;
    format.codec = QTextCodec::codecForLocale()->name();
    return format;
}

} // namespace TextFile
