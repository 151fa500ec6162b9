#include "encodingprobe.h"

#include "encodingguess.h"
#include "textfile.h"
#include "wordlook.h"

#include <QHash>
#include <QProcess>
#include <QTextCodec>
#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <uchardet.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace EncodingProbe {

QString probe(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("file"),
                  {QStringLiteral("--mime-encoding"), QStringLiteral("--"), path});
    process.waitForFinished(30000);
    return encodingFromOutput(QString::fromUtf8(process.readAllStandardOutput()), path);
}

QString probe(const QString &path, const QByteArray &bytes)
{
    const QString known = textAnswer(bytes);
    return known.isEmpty() ? probe(path) : known;
}

QString textAnswer(const QByteArray &bytes)
{
    // 0: text; 1: a byte `file` does not take for text (controls but BEL to
    // CR and ESC, which ISO-2022 uses; DEL; never in UTF-8); 2: a lead byte.
    static const auto kinds = [] {
        std::array<uchar, 256> table{};
        for (int c = 0; c < 0x20; ++c)
            table[c] = (c >= 0x07 && c <= 0x0D) || c == 0x1B ? 0 : 1;
        table[0x7F] = 1;
        for (int c = 0x80; c < 0x100; ++c)
            table[c] = c >= 0xC2 && c <= 0xF4 ? 2 : 1;
        return table;
    }();
    const auto *at = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *end = at + bytes.size();
    bool ascii = true;
    while (at < end) {
#ifdef __SSE2__
        // Most of a source file is ASCII text: sixteen bytes at a time are
        // passed over, up to the first byte of another kind, which is
        // looked at alone below.
        if (end - at >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            // Below 20 as signed bytes: the controls and 80 to FF.
            const __m128i low = _mm_cmplt_epi8(x, _mm_set1_epi8(0x20));
            const __m128i textControl = _mm_or_si128(
                _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x06)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x0E))),
                _mm_cmpeq_epi8(x, _mm_set1_epi8(0x1B)));
            const __m128i other = _mm_or_si128(_mm_andnot_si128(textControl, low),
                                               _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F)));
            const int mask = _mm_movemask_epi8(other);
            if (mask == 0) {
                at += 16;
                continue;
            }
            at += qCountTrailingZeroBits(uint(mask));
        }
#endif
        const uchar kind = kinds[*at];
        if (kind == 0) {
            ++at;
            continue;
        }
        const int length = kind == 2 ? EncodingGuess::utf8SequenceLength(at, end) : 0;
        if (length == 0)
            return QString();
        ascii = false;
        at += length;
    }
    return ascii ? QStringLiteral("US-ASCII") : QStringLiteral("UTF-8");
}

QString encodingFromOutput(const QString &output, const QString &path)
{
    const QString separator = QStringLiteral(": ");
    QString name;
    if (output.startsWith(path + separator)) {
        name = output.mid(path.length() + separator.length());
    } else {
        // The probe may print the path in another form (escaped, say):
        // fall back to the text after the first ": ".
        const int at = output.indexOf(separator);
        name = at >= 0 ? output.mid(at + separator.length()) : output.mid(1);
    }
    return name.remove(QLatin1Char('\n')).toUpper();
}

QByteArray detectorGuess(const QByteArray &bytes)
{
    uchardet_t detector = uchardet_new();
    QByteArray name;
    if (uchardet_handle_data(detector, bytes.constData(), size_t(bytes.size())) == 0) {
        uchardet_data_end(detector);
        name = QByteArray(uchardet_get_charset(detector)).toUpper();
    }
    uchardet_delete(detector);
    return name;
}

namespace {

// Whether every byte above 0x7F is part of a pair of EUC-KR bytes (A1-FE).
bool keepsToEucKr(const QByteArray &bytes)
{
    const auto inRange = [](char c) { return uchar(c) >= 0xA1 && uchar(c) <= 0xFE; };
    for (int i = 0; i < bytes.size(); ++i) {
        if (uchar(bytes.at(i)) < 0x80)
            continue;
        if (i + 1 >= bytes.size() || !inRange(bytes.at(i)) || !inRange(bytes.at(i + 1)))
            return false;
        ++i;
    }
    return true;
}

// The East Asian encodings uchardet names. It tells them by the structure
// of their multi-byte codes, so its answer holds even where a few codes
// would be written back otherwise.
bool isEastAsian(const QByteArray &guess)
{
    static const QList<QByteArray> names = {"GB18030",     "BIG5",        "BIG5-HKSCS",  "EUC-TW",      "HZ-GB-2312",
                                            "ISO-2022-CN", "EUC-JP",      "SHIFT_JIS",   "ISO-2022-JP",
                                            "EUC-KR",      "UHC",         "ISO-2022-KR"};
    return names.contains(guess);
}

// uchardet's answer for ISO-2022 escapes in what `file` calls ASCII.
Choice escapedOpinion(const QByteArray &bytes)
{
    const QByteArray guess = detectorGuess(bytes);
    if (!guess.startsWith("ISO-2022-"))
        return {};
    const Choice guessed = forGuess(guess, bytes);
    if (!guessed.codec)
        return {};
    const TextFile::Decoded decoded = TextFile::decode(bytes, guessed.codec);
    return decoded.lost > 0 ? Choice{} : guessed;
}

// A short text given to uchardet several times over: its statistics of
// characters want more of them than a short text has.
QByteArray repeatedForDetector(const QByteArray &bytes)
{
    QByteArray repeated;
    while (repeated.size() < 256)
        repeated += bytes + '\n';
    return repeated;
}

// Of a long file the candidates are tried on its first megabyte first,
// and what its words look like is judged by that much.
const int sampleBytes = 1 << 20;
const int sampleCharacters = 256 * 1024;

EncodingGuess::Reading readingIn(const QByteArray &name, const QByteArray &bytes)
{
    EncodingGuess::Reading reading;
    const Choice choice = forGuess(name, bytes);
    if (!choice.codec)
        return reading;
    // Cut after a line break, which ends every character.
    const int cut = bytes.size() > 2 * sampleBytes ? bytes.lastIndexOf('\n', sampleBytes) : -1;
    if (cut > 0) {
        const TextFile::Decoded start = TextFile::decode(bytes.left(cut + 1), choice.codec);
        if (start.lost > 0 || start.hasNul)
            return reading;
    }
    const TextFile::Decoded decoded = TextFile::decode(bytes, choice.codec);
    reading.clean = decoded.lost == 0 && !decoded.hasNul && (decoded.rewritten == 0 || isEastAsian(name));
    reading.words = reading.clean
                    && WordLook::looksLikeWords(decoded.text.left(sampleCharacters), name,
                                                     bytes.left(sampleBytes));
    reading.text = decoded.text;
    return reading;
}

// What uchardet, the locale and the text's look make of 8-bit text that
// `file` calls ISO-8859-1 (`probed`) or cannot name (no codec): see
// EncodingGuess::decide.
Choice secondOpinion(const QByteArray &bytes, QTextCodec *probed, const QLocale &locale)
{
    // uchardet is for text; binary data has no encoding to find.
    if (bytes.contains('\0'))
        return {};
    EncodingGuess::Evidence evidence;
    evidence.detected = detectorGuess(bytes);
    evidence.shortText = EncodingGuess::highBytes(bytes) < EncodingGuess::shortTextBytes;
    if (evidence.shortText)
        evidence.repeated = detectorGuess(repeatedForDetector(bytes));
    evidence.family = EncodingGuess::localeFamily(locale);
    QHash<QByteArray, QString> texts;
    const EncodingGuess::Verdict verdict = EncodingGuess::decide(evidence, [&](const QByteArray &name) {
        const EncodingGuess::Reading reading = readingIn(name, bytes);
        texts.insert(name, reading.text);
        return reading;
    });
    if (verdict.codec.isEmpty())
        return {};
    Choice guessed = forGuess(verdict.codec, bytes);
    if (!guessed.codec)
        return {};
    // Read the same as the probe's codec reads it, the file keeps the
    // probe's name.
    if (probed && guessed.codec != probed) {
        const QByteArray probedName = probed->name().toUpper();
        const QString probedText
            = texts.contains(probedName) ? texts.value(probedName) : TextFile::decode(bytes, probed).text;
        if (texts.value(verdict.codec) == probedText)
            guessed = {probed, QString::fromLatin1(probedName)};
    }
    for (const QByteArray &other : verdict.others) {
        const Choice alternative = forGuess(other, bytes);
        if (alternative.codec && alternative.codec != guessed.codec)
            guessed.others.append(alternative.codec->name());
    }
    return guessed;
}

} // namespace

Choice forGuess(const QByteArray &guess, const QByteArray &bytes)
{
    if (guess == "UHC")
        return {QTextCodec::codecForName("windows-949"),
                keepsToEucKr(bytes) ? QStringLiteral("EUC-KR") : QStringLiteral("CP949")};
    QTextCodec *codec = QTextCodec::codecForName(guess);
    return {codec, codec ? QString::fromLatin1(guess) : QString()};
}

Choice choose(const QString &probed, const QByteArray &bytes, const QLocale &locale)
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    if (probed == QLatin1String("US-ASCII")) {
        // The probe looks at the start only; what follows may be UTF-8.
        const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
        if (!ascii)
            return {utf8, QStringLiteral("UTF-8")};
        const Choice escaped = escapedOpinion(bytes);
        return escaped.codec ? escaped : Choice{utf8, probed};
    }
    QTextCodec *codec = QTextCodec::codecForName(probed.toLatin1());
    if (!codec) {
        // `file` calls UTF-16 and UTF-32 without a mark binary.
        const QByteArray unicode = EncodingGuess::unmarkedUnicode(bytes);
        if (!unicode.isEmpty())
            return {QTextCodec::codecForName(unicode), QString::fromLatin1(unicode)};
    }
    if (!codec || probed == QLatin1String("ISO-8859-1")) {
        // UTF-8 with a few bad bytes is still UTF-8: read so, it is shown
        // as written, and read-only for what was lost.
        if (EncodingGuess::mostlyUtf8(bytes))
            return {utf8, QStringLiteral("UTF-8")};
        const Choice guessed = secondOpinion(bytes, codec, locale);
        if (guessed.codec)
            return guessed;
    }
    if (!codec)
        return {utf8, QStringLiteral("UTF-8")}; // "binary", or a name Qt does not know
    return {codec, probed};
}

} // namespace EncodingProbe
