#include "encodingguess.h"

#include "wordlook.h"

#include <QHash>
#include <QTextCodec>

#include <algorithm>

namespace EncodingGuess {

namespace {

// Whether the decoded text is text: no controls but the blanks and line
// breaks, nothing unassigned, no private use, nothing lost.
bool readsAsText(const QByteArray &bytes, const char *codecName)
{
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    if (!codec)
        return false;
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x20 && !(c.unicode() >= 0x09 && c.unicode() <= 0x0D))
            return false;
        if (c.unicode() < 0x80)
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return false;
        if (c.unicode() == 0xFFFD)
            return false;
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_NotAssigned
            || category == QChar::Other_PrivateUse)
            return false;
    }
    return true;
}

// Every unit of `width` bytes in the byte order given holds a code point
// other than NUL, and more of the NUL bytes are high bytes of a unit than
// low ones.
bool unitsHoldText(const QByteArray &bytes, int width, bool littleEndian)
{
    if (bytes.size() % width != 0)
        return false;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    int highNuls = 0;
    int lowNuls = 0;
    for (int at = 0; at < bytes.size(); at += width) {
        uint value = 0;
        for (int k = 0; k < width; ++k)
            value |= uint(b[at + k]) << (8 * (littleEndian ? k : width - 1 - k));
        if (value == 0 || value > 0x10FFFF || (width == 4 && value >= 0xD800 && value <= 0xDFFF))
            return false;
        highNuls += (value >> 8 & 0xFF) == 0;
        lowNuls += (value & 0xFF) == 0;
    }
    return highNuls > lowNuls;
}

bool isEastAsian(const QByteArray &codec)
{
    static const QList<QByteArray> names = {"GB18030", "BIG5",   "BIG5-HKSCS", "SHIFT_JIS",  "EUC-JP",
                                            "EUC-KR",  "UHC",    "CP949",      "HZ-GB-2312", "EUC-TW",
                                            "ISO-2022-JP", "ISO-2022-KR", "ISO-2022-CN"};
    return names.contains(codec);
}

// The encodings a detector confuses with `codec` for the same language.
QList<QByteArray> relationsOf(const QByteArray &codec)
{
    if (codec == "ISO-8859-1" || codec == "WINDOWS-1252")
        return {"ISO-8859-15", "WINDOWS-1252"};
    if (codec == "ISO-8859-15")
        return {"WINDOWS-1252", "ISO-8859-1"};
    if (codec == "ISO-8859-2")
        return {"WINDOWS-1250"};
    if (codec == "WINDOWS-1250")
        return {"ISO-8859-2"};
    if (codec == "IBM852" || codec == "MAC-CENTRALEUROPE" || codec == "ISO-8859-16" || codec == "ISO-8859-13"
        || codec == "ISO-8859-3" || codec == "ISO-8859-4")
        return {"WINDOWS-1250", "ISO-8859-2"};
    if (codec == "KOI8-R")
        return {"KOI8-U", "WINDOWS-1251"};
    if (codec == "IBM866" || codec == "IBM855" || codec == "MAC-CYRILLIC" || codec == "ISO-8859-5"
        || codec == "KOI8-U")
        return {"WINDOWS-1251", "KOI8-R"};
    if (codec == "WINDOWS-1251")
        return {"KOI8-R"};
    if (codec == "BIG5")
        return {"BIG5-HKSCS"};
    if (codec == "GB18030")
        return {"BIG5", "BIG5-HKSCS"};
    if (codec == "ISO-8859-7")
        return {"WINDOWS-1253"};
    if (codec == "WINDOWS-1253")
        return {"ISO-8859-7"};
    return {};
}

const QList<QByteArray> &eastAsianCandidates()
{
    // UHC: read as CP949, and named EUC-KR where the bytes keep to it.
    static const QList<QByteArray> names = {"GB18030", "BIG5", "BIG5-HKSCS", "SHIFT_JIS", "EUC-JP", "UHC"};
    return names;
}

void addOnce(QList<QByteArray> *list, const QByteArray &codec)
{
    if (!codec.isEmpty() && !list->contains(codec))
        list->append(codec);
}

} // namespace

int utf8SequenceLength(const uchar *at, const uchar *end)
{
    const uchar lead = *at;
    if (lead < 0xC2 || lead > 0xF4)
        return 0;
    const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (end - at < length)
        return 0;
    const uchar second = at[1];
    const uchar low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const uchar high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if ((at[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

QByteArray unmarkedUnicode(const QByteArray &bytes)
{
    if (!bytes.contains('\0'))
        return QByteArray();
    for (const bool little : {true, false}) {
        if (unitsHoldText(bytes, 4, little) && readsAsText(bytes, little ? "UTF-32LE" : "UTF-32BE"))
            return little ? "UTF-32LE" : "UTF-32BE";
    }
    for (const bool little : {true, false}) {
        if (unitsHoldText(bytes, 2, little) && readsAsText(bytes, little ? "UTF-16LE" : "UTF-16BE"))
            return little ? "UTF-16LE" : "UTF-16BE";
    }
    return QByteArray();
}

bool mostlyUtf8(const QByteArray &bytes)
{
    const auto *at = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *end = at + bytes.size();
    int valid = 0;
    int places = 0;
    bool inInvalid = false;
    while (at < end) {
        if (*at < 0x80) {
            if (*at == 0)
                return false;
            inInvalid = false;
            ++at;
            continue;
        }
        const int length = utf8SequenceLength(at, end);
        if (length > 0) {
            ++valid;
            inInvalid = false;
            at += length;
            continue;
        }
        if (!inInvalid)
            ++places;
        inInvalid = true;
        ++at;
    }
    return places > 0 && valid >= 3 * places;
}

int highBytes(const QByteArray &bytes)
{
    return int(std::count_if(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; }));
}

QList<QByteArray> localeFamily(const QLocale &locale)
{
    QList<QByteArray> family;
    switch (locale.language()) {
    case QLocale::Chinese: {
        const QLocale::Country country = locale.country();
        if (country == QLocale::HongKong || country == QLocale::Macau)
            family = {"BIG5-HKSCS", "BIG5", "GB18030"};
        else if (country == QLocale::Taiwan || locale.script() == QLocale::TraditionalChineseScript)
            family = {"BIG5", "BIG5-HKSCS", "GB18030"};
        else
            family = {"GB18030", "BIG5", "BIG5-HKSCS"};
        break;
    }
    case QLocale::Japanese: family = {"SHIFT_JIS", "EUC-JP"}; break;
    case QLocale::Korean: family = {"UHC"}; break;
    case QLocale::Russian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Serbian:
    case QLocale::Kazakh: family = {"WINDOWS-1251", "KOI8-R"}; break;
    case QLocale::Ukrainian: family = {"WINDOWS-1251", "KOI8-U"}; break;
    case QLocale::Czech:
    case QLocale::Polish:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Bosnian:
    case QLocale::Romanian:
    case QLocale::Albanian: family = {"WINDOWS-1250", "ISO-8859-2"}; break;
    case QLocale::Greek: family = {"WINDOWS-1253", "ISO-8859-7"}; break;
    case QLocale::Turkish:
    case QLocale::Azerbaijani: family = {"WINDOWS-1254", "ISO-8859-9"}; break;
    case QLocale::Hebrew: family = {"WINDOWS-1255", "ISO-8859-8"}; break;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu: family = {"WINDOWS-1256", "ISO-8859-6"}; break;
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Estonian: family = {"WINDOWS-1257", "ISO-8859-13"}; break;
    case QLocale::Vietnamese: family = {"WINDOWS-1258"}; break;
    case QLocale::Thai: family = {"TIS-620"}; break;
    default: break;
    }
    addOnce(&family, "WINDOWS-1252");
    addOnce(&family, "ISO-8859-15");
    return family;
}

Verdict decide(const Evidence &evidence, const std::function<Reading(const QByteArray &)> &read)
{
    QHash<QByteArray, Reading> readings;
    const auto reading = [&](const QByteArray &codec) -> const Reading & {
        auto found = readings.find(codec);
        if (found == readings.end())
            found = readings.insert(codec, read(codec));
        return *found;
    };
    const QByteArray &detected = evidence.detected;
    const bool rare = WordLook::isRare(detected);
    // Escape sequences leave no doubt.
    if ((detected.startsWith("ISO-2022-") || detected == "HZ-GB-2312") && reading(detected).clean)
        return {detected, {}};
    QList<QByteArray> order;
    // For a short text uchardet's answer is worth as much where it is the
    // same for the text repeated.
    const bool confirmed = !detected.isEmpty() && detected == evidence.repeated && !rare;
    if (evidence.shortText) {
        if (confirmed)
            addOnce(&order, detected);
        if (isEastAsian(evidence.repeated))
            addOnce(&order, evidence.repeated);
        for (const QByteArray &codec : evidence.family)
            addOnce(&order, codec);
        addOnce(&order, detected);
        for (const QByteArray &codec : relationsOf(detected))
            addOnce(&order, codec);
    } else {
        addOnce(&order, detected);
        for (const QByteArray &codec : relationsOf(detected))
            addOnce(&order, codec);
        for (const QByteArray &codec : evidence.family)
            addOnce(&order, codec);
    }
    for (const QByteArray &codec : eastAsianCandidates())
        addOnce(&order, codec);
    for (const char *codec : {"WINDOWS-1250", "ISO-8859-2", "WINDOWS-1251", "KOI8-R", "ISO-8859-7"})
        addOnce(&order, codec);

    Verdict verdict;
    for (const QByteArray &codec : order) {
        const Reading &r = reading(codec);
        if (r.clean && r.words) {
            verdict.codec = codec;
            break;
        }
    }
    if (verdict.codec.isEmpty()) {
        // Nothing reads as words: the detector's answer where it reads
        // cleanly, as before any of this, but never a rare code page.
        if (detected.isEmpty() || rare || !reading(detected).clean)
            return verdict;
        verdict.codec = detected;
    }
    // Sure enough: the detector's answer reads as words of the same text as
    // the one chosen; for a short text, where it is confirmed or the one
    // chosen is of the locale's family.
    const Reading &chosen = reading(verdict.codec);
    if (!detected.isEmpty() && (!evidence.shortText || confirmed || evidence.family.contains(verdict.codec))) {
        const Reading &answer = reading(detected);
        if (answer.words && answer.text == chosen.text)
            return verdict;
    }
    QList<QString> texts = {reading(verdict.codec).text};
    for (const QByteArray &codec : order) {
        if (verdict.others.size() >= 5)
            break;
        const Reading &r = reading(codec);
        if (codec == verdict.codec || !r.clean || !r.words || texts.contains(r.text))
            continue;
        texts.append(r.text);
        verdict.others.append(codec);
    }
    return verdict;
}

} // namespace EncodingGuess
