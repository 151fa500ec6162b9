#include "textfile.h"

#include "rawtext.h"
#include "utf8encoder.h"

#include <QStringList>
#include <QTextCodec>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace TextFile {

namespace {

struct Mark
{
    QByteArray bytes;
    QByteArray codec;
};

// UTF-16 and UTF-32 marks are only taken as such for a codec of theirs:
// FF FE is also "ÿþ" in Latin-1.
Mark markOf(const QByteArray &bytes, const QByteArray &codec)
{
    if (bytes.startsWith("\xEF\xBB\xBF") && codec == "UTF-8")
        return {QByteArray("\xEF\xBB\xBF"), codec};
    // FF FE 00 00 is a UTF-32 mark, and a UTF-16 one followed by a NUL.
    if (codec.startsWith("UTF-32")) {
        if (bytes.startsWith(QByteArray("\xFF\xFE\0\0", 4)))
            return {QByteArray("\xFF\xFE\0\0", 4), "UTF-32LE"};
        if (bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
            return {QByteArray("\0\0\xFE\xFF", 4), "UTF-32BE"};
    }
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
    if (format.codec == "UTF-32LE")
        return QByteArray("\xFF\xFE\0\0", 4);
    if (format.codec == "UTF-32BE")
        return QByteArray("\0\0\xFE\xFF", 4);
    return QByteArray();
}

// U+FFFD that the bytes themselves hold, so that only decoding losses count.
int genuineReplacements(const QByteArray &bytes, const QByteArray &codec)
{
    if (codec == "UTF-8")
        return bytes.count("\xEF\xBF\xBD");
    if (codec == "UTF-32LE" || codec == "UTF-32BE") {
        const QByteArray unit = codec == "UTF-32LE" ? QByteArray("\xFD\xFF\0\0", 4) : QByteArray("\0\0\xFF\xFD", 4);
        int units = 0;
        for (int i = 0; i + 3 < bytes.size(); i += 4)
            units += std::memcmp(bytes.constData() + i, unit.constData(), 4) == 0;
        return units;
    }
    int count = 0;
    const char *pair = codec == "UTF-16LE" ? "\xFD\xFF" : codec == "UTF-16BE" ? "\xFF\xFD" : nullptr;
    if (!pair)
        return 0;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        count += bytes.at(i) == pair[0] && bytes.at(i + 1) == pair[1];
    return count;
}

// What a decode looks for in the text, found in one pass over it: a large
// file's text is tens of megabytes, and each pass costs milliseconds before
// its first screen.
struct Characters
{
    int nul = 0;
    int replacement = 0; // U+FFFD
    int cr = 0;          // every CR, also those of CRLF
    int lf = 0;          // every LF, also those of CRLF
    int crlf = 0;
    int unkept = 0; // see unkeptCharacters
};

void countCharacter(Characters &found, const ushort *at, const ushort *end)
{
    switch (*at) {
    case 0: ++found.nul; break;
    case '\n': ++found.lf; break;
    case '\r':
        ++found.cr;
        found.crlf += at + 1 < end && at[1] == '\n';
        break;
    case 0x2029:
    case 0xFDD0:
    case 0xFDD1: ++found.unkept; break;
    case 0xFFFD: ++found.replacement; break;
    default: break;
    }
}

Characters charactersOf(const QString &text)
{
    Characters found;
    const ushort *at = reinterpret_cast<const ushort *>(text.constData());
    const ushort *end = at + text.size();
    // Those counted all lie below U+000E or from U+2029 on, and but for LF
    // are rare: a block of characters without them (LFs counted at once) is
    // passed over, any other looked at one by one.
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i below2029 = _mm_set1_epi16(0x2028);
    // LFs counted per lane (each lane's count grows by at most one a block),
    // added up before a lane could overflow and at the end.
    __m128i lfs = zero;
    int blocks = 0;
    const auto addLfs = [&found, &lfs, &blocks, zero] {
        alignas(16) quint16 lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(lanes), lfs);
        for (const quint16 n : lanes)
            found.lf += n;
        lfs = zero;
        blocks = 0;
    };
    for (; end - at >= 8; at += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const int low = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(x, zero), _mm_cmpeq_epi16(x, cr)));
        // Up to U+2028, x - 2028 (saturated at 0) is 0.
        const int belowHigh = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(x, below2029), zero));
        if (low == 0 && belowHigh == 0xFFFF) {
            lfs = _mm_sub_epi16(lfs, _mm_cmpeq_epi16(x, lf)); // a match is -1
            if (++blocks == 0xFFFF)
                addLfs();
            continue;
        }
        for (int i = 0; i < 8; ++i)
            countCharacter(found, at + i, end);
    }
    addLfs();
#endif
    for (; at < end; ++at)
        countCharacter(found, at, end);
    return found;
}

// The text, and how many characters the codec could not decode: invalid
// sequences, a sequence cut off at the end, and U+FFFD that the bytes did not
// hold themselves.
QString decodeWith(QTextCodec *codec, const char *data, int size, const QByteArray &bytes, int *lost,
                   Characters *found)
{
    // The header flag keeps Qt from taking a mark off or adding one: that
    // is done here, the same way for every codec.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = codec->toUnicode(data, size, &state);
    *found = charactersOf(text);
    const int invalid = state.invalidChars + (state.remainingChars > 0 ? 1 : 0);
    // Bytes that hold U+FFFD themselves decode to it: without one in the
    // text there are none to look for.
    const int replacements = found->replacement == 0
                                 ? 0
                                 : found->replacement - genuineReplacements(bytes, codec->name());
    *lost = qMax(invalid, replacements);
    return text;
}

// The bytes of `text` in `codec`, without a mark.
QByteArray encodedIn(QTextCodec *codec, const QChar *text, int size)
{
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->fromUnicode(text, size, &state);
}

// Walks the text one character at a time beside the file's bytes, counting
// the characters whose bytes the codec writes otherwise than the file has
// them, and bytes left over at the end. -1 where the walk cannot follow the
// bytes (encodings that switch state by escape sequences).
int rewrittenCharacters(QTextCodec *codec, const QString &text, const char *data, int size)
{
    int places = 0;
    int at = 0;
    for (int i = 0; i < text.size();) {
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QByteArray own = encodedIn(codec, text.constData() + i, length);
        if (!own.isEmpty() && at + own.size() <= size && std::memcmp(data + at, own.constData(), size_t(own.size())) == 0) {
            at += own.size();
            i += length;
            continue;
        }
        // The file's bytes for this character: the shortest run read as it.
        const QString character = text.mid(i, length);
        int run = 0;
        for (int k = 1; k <= 4 && at + k <= size && run == 0; ++k) {
            QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
            if (codec->toUnicode(data + at, k, &state) == character)
                run = k;
        }
        if (run == 0)
            return -1;
        ++places;
        at += run;
        i += length;
    }
    return places + (at < size ? 1 : 0);
}

// The same counted by lines, where the characters cannot be followed.
int rewrittenLines(QTextCodec *codec, const QString &text, const char *data, int size)
{
    const QList<QByteArray> own = QByteArray::fromRawData(data, size).split('\n');
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (own.size() != lines.size())
        return 1;
    int places = 0;
    for (int i = 0; i < lines.size(); ++i)
        places += encodedIn(codec, lines.at(i).constData(), lines.at(i).size()) != own.at(i);
    return qMax(places, 1);
}

// How many places of the file a save of its text, unchanged, writes as
// other bytes. UTF-8 and Latin-1 read without loss always write back the
// same, and are not encoded again to find out.
int rewrittenPlaces(QTextCodec *codec, const QString &text, const char *data, int size)
{
    const QByteArray name = codec->name();
    if (name == "UTF-8" || name == "ISO-8859-1")
        return 0;
    const QByteArray again = encodedIn(codec, text.constData(), text.size());
    if (again.size() == size && std::memcmp(again.constData(), data, size_t(size)) == 0)
        return 0;
    const int places = rewrittenCharacters(codec, text, data, size);
    return places > 0 ? places : rewrittenLines(codec, text, data, size);
}

bool isUnicode(const QByteArray &codec)
{
    return codec == "UTF-8" || codec.startsWith("UTF-16") || codec.startsWith("UTF-32");
}

// `text` with every line break written as `ending`, in one pass: each "\n",
// and in a document's raw text each U+2029 as well. Changed in place where
// the line ending keeps the length, so that a text handed over whole is not
// copied.
QString withLineEnding(QString text, LineEnding ending, bool raw)
{
    const ushort lf = '\n';
    const ushort separator = raw ? ushort(QChar::ParagraphSeparator) : lf;
    const auto isBreak = [lf, separator](ushort c) { return c == lf || c == separator; };
    const ushort *begin = reinterpret_cast<const ushort *>(text.constData());
    const ushort *end = begin + text.size();
    if (ending == LineEnding::CRLF) {
        const qsizetype breaks = std::count_if(begin, end, isBreak);
        if (breaks == 0)
            return text;
        QString lines(int(text.size() + breaks), Qt::Uninitialized);
        ushort *out = reinterpret_cast<ushort *>(lines.data());
        for (const ushort *c = begin; c != end; ++c) {
            if (isBreak(*c)) {
                *out++ = '\r';
                *out++ = lf;
            } else {
                *out++ = *c;
            }
        }
        return lines;
    }
    const ushort written = ending == LineEnding::CR ? '\r' : lf;
    if (written == lf && !raw)
        return text;
    const ushort *first = std::find_if(begin, end, [&](ushort c) { return isBreak(c) && c != written; });
    if (first == end)
        return text;
    const int at = int(first - begin);
    ushort *c = reinterpret_cast<ushort *>(text.data()); // detaches only a shared text
    for (ushort *e = c + text.size(), *i = c + at; i != e; ++i) {
        if (isBreak(*i))
            *i = written;
    }
    return text;
}

// The bytes of `lines`, whose line breaks are written as the format has
// them.
QByteArray encodeLines(const QString &lines, const Format &format, bool *lossless)
{
    QTextCodec *codec = QTextCodec::codecForName(format.codec);
    if (!codec)
        codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QByteArray bytes = codec->fromUnicode(lines.constData(), lines.size(), &state);
    if (format.byteOrderMark)
        bytes.prepend(markFor(format));
    if (lossless) {
        // The state of the conversion tells for the Unicode encodings, which
        // Qt converts itself; other codecs are asked as well.
        *lossless = state.invalidChars == 0 && state.remainingChars == 0
                    && (isUnicode(codec->name()) || codec->canEncode(lines));
    }
    return bytes;
}

// UTF-8, the most common case, is written by an encoder of its own that
// converts the line breaks on the way: one pass over the text.
bool isUtf8(const Format &format)
{
    const QTextCodec *codec = QTextCodec::codecForName(format.codec);
    return codec && codec->mibEnum() == 106;
}

QByteArray lineBreakOf(LineEnding ending)
{
    switch (ending) {
    case LineEnding::CRLF: return QByteArrayLiteral("\r\n");
    case LineEnding::CR: return QByteArrayLiteral("\r");
    case LineEnding::LF: break;
    }
    return QByteArrayLiteral("\n");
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
    const int size = bytes.size() - mark.bytes.size();
    Characters found;
    QString text = decodeWith(codec, data, size, bytes, &result.lost, &found);
    result.hasNul = found.nul > 0;
    if (result.lost == 0)
        result.rewritten = rewrittenPlaces(codec, text, data, size);

    // The most frequent kind of break decides; the others become "\n"
    // whatever they are. "\r\r\n" is a lone CR and a CRLF.
    const int crlf = found.crlf;
    const int cr = found.cr - crlf;
    const int lf = found.lf - crlf;
    if (crlf > lf && crlf >= cr)
        result.format.lineEnding = LineEnding::CRLF;
    else if (cr > lf && cr > crlf)
        result.format.lineEnding = LineEnding::CR;
    result.mixedLineEndings = (lf > 0) + (crlf > 0) + (cr > 0) > 1;
    if (crlf + cr > 0) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    // Turning breaks into "\n" leaves these as they are.
    result.unkept = found.unkept;
    result.text = text;
    return result;
}

int unkeptCharacters(const QString &text)
{
    return text.count(QChar::ParagraphSeparator) + text.count(QChar(0xFDD0)) + text.count(QChar(0xFDD1));
}

QString fromRawText(QString raw)
{
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

QList<EncodingGroup> offeredEncodings()
{
    return {
        {QStringLiteral("Unicode"), {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"}},
        {QStringLiteral("中文"), {"GB18030", "BIG5", "Big5-HKSCS"}},
        {QStringLiteral("日文"), {"Shift_JIS", "EUC-JP", "ISO-2022-JP"}},
        {QStringLiteral("韩文"), {"EUC-KR", "ISO-2022-KR"}},
        {QStringLiteral("西欧"), {"ISO-8859-1", "Windows-1252", "ISO-8859-15"}},
        {QStringLiteral("中欧"), {"ISO-8859-2", "Windows-1250", "IBM852", "ISO-8859-16", "MAC-CENTRALEUROPE"}},
        {QStringLiteral("南欧"), {"ISO-8859-3"}},
        {QStringLiteral("北欧"), {"ISO-8859-10"}},
        {QStringLiteral("波罗的海文"), {"ISO-8859-4", "ISO-8859-13", "Windows-1257"}},
        {QStringLiteral("西里尔文"), {"KOI8-R", "KOI8-U", "Windows-1251", "ISO-8859-5", "IBM866", "IBM855", "MAC-CYRILLIC"}},
        {QStringLiteral("希腊文"), {"ISO-8859-7", "Windows-1253"}},
        {QStringLiteral("土耳其文"), {"ISO-8859-9"}},
        {QStringLiteral("阿拉伯文"), {"ISO-8859-6", "Windows-1256"}},
        {QStringLiteral("希伯来文"), {"ISO-8859-8", "Windows-1255"}},
        {QStringLiteral("泰文"), {"TIS-620"}},
        {QStringLiteral("越南文"), {"Windows-1258"}},
    };
}

bool canEncode(const QString &text, const Format &format)
{
    QTextCodec *codec = QTextCodec::codecForName(format.codec);
    if (!codec || !codec->canEncode(text))
        return false;
    // A lone high surrogate at the end waits for its pair, and is left out
    // when none comes.
    if (text.isEmpty() || !text.back().isHighSurrogate())
        return true;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    codec->fromUnicode(text.constData() + text.size() - 1, 1, &state);
    return state.remainingChars == 0;
}

QByteArray encode(const QString &text, const Format &format, bool *lossless)
{
    if (isUtf8(format))
        return Utf8Encoder::encode(text, lineBreakOf(format.lineEnding), false, markFor(format), lossless);
    return encodeLines(withLineEnding(text, format.lineEnding, false), format, lossless);
}

QByteArray encodeRawText(QString raw, const Format &format, bool *lossless)
{
    if (isUtf8(format))
        return Utf8Encoder::encode(raw, lineBreakOf(format.lineEnding), true, markFor(format), lossless);
    return encodeLines(withLineEnding(std::move(raw), format.lineEnding, true), format, lossless);
}

QByteArray encodeDocument(const QTextDocument &document, const Format &format, bool *lossless)
{
    if (!isUtf8(format))
        return encodeRawText(document.toRawText(), format, lossless);
    Utf8Encoder::Pieces pieces(lineBreakOf(format.lineEnding), markFor(format), document.characterCount());
    RawText::forEachPiece(document, [&pieces](const QChar *units, int size) { pieces.add(units, size); });
    return pieces.take(lossless);
}

Format defaultFormat()
{
    Format format;
    format.codec = QTextCodec::codecForLocale()->name();
    return format;
}

} // namespace TextFile
