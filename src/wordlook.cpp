#include "wordlook.h"

#include <QList>

namespace WordLook {

namespace {

// Scripts that take part in the word checks; the CJK ones count as one,
// as Japanese mixes them.
int scriptGroup(uint c)
{
    const QChar::Script script = QChar::script(c);
    switch (script) {
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Unknown: return -1;
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo: return 0;
    default: return int(script);
    }
}

bool isLetter(uint c) { return c != 0 && QChar::isLetter(c); }

// Two letters side by side in a word that no text writes so.
bool oddPair(uint first, uint second)
{
    if (!isLetter(first) || !isLetter(second))
        return false;
    if (first >= 0x80 || second >= 0x80) {
        if (QChar::isLower(first) && QChar::isUpper(second))
            return true;
        const int a = scriptGroup(first);
        const int b = scriptGroup(second);
        if (a > 0 && b > 0 && a != b)
            return true;
    }
    return false;
}

bool alwaysOdd(uint c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate: return true;
    default: break;
    }
    if (c == 0xFFFD || (c >= 0x2500 && c <= 0x259F) || (c >= 0xFF61 && c <= 0xFF9F))
        return true;
    // Spacing accents and symbols that stand where other code pages have
    // letters: currency sign, broken bar, diaeresis, macron, cedilla,
    // caron, breve, dot above, ogonek, double acute.
    switch (c) {
    case 0xA4: case 0xA6: case 0xA8: case 0xAF: case 0xB8:
    case 0x2C7: case 0x2D8: case 0x2D9: case 0x2DB: case 0x2DD: return true;
    default: return false;
    }
}

bool isCasedLetter(uint c) { return isLetter(c) && (QChar::isLower(c) || QChar::isUpper(c)); }

// A symbol that writing does not put against a letter of a cased script:
// "c½ur", "¾e". A currency sign, degrees, the marks of trade and copyright
// and superscripts stand beside words, only not inside one ("s¹a").
bool oddSymbol(uint c, uint before, uint after)
{
    const QChar::Category category = QChar::category(c);
    if (category != QChar::Symbol_Math && category != QChar::Symbol_Currency && category != QChar::Symbol_Modifier
        && category != QChar::Symbol_Other && category != QChar::Number_Other)
        return false;
    bool besideWords = category == QChar::Symbol_Currency;
    switch (c) {
    case 0xB0: case 0xAE: case 0xA9: case 0x2122: case 0xB2: case 0xB3: case 0xB9: besideWords = true; break;
    default: break;
    }
    if (besideWords)
        return isCasedLetter(before) && isCasedLetter(after);
    return isCasedLetter(before) || isCasedLetter(after);
}

uint codePointAt(const QString &text, int i, int *length)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *length = 1;
    return c.unicode();
}

uint codePointBefore(const QString &text, int i)
{
    if (i <= 0)
        return 0;
    const QChar c = text.at(i - 1);
    if (c.isLowSurrogate() && i >= 2 && text.at(i - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(i - 2), c);
    return c.unicode();
}

enum class Script { Any, Latin, Cyrillic, Greek };

Script scriptOfPage(const QByteArray &codec)
{
    if (codec.startsWith("KOI8") || codec == "IBM866" || codec == "IBM855" || codec == "MAC-CYRILLIC"
        || codec == "ISO-8859-5")
        return Script::Cyrillic;
    if (codec == "CP737" || codec == "IBM869")
        return Script::Greek;
    if (isRare(codec))
        return Script::Latin;
    return Script::Any;
}

// The share of GB18030's two-byte codes that are GB2312's (rows A1 to F7,
// cells A1 to FE), in per cent; 100 without any.
int commonGbShare(const QByteArray &bytes)
{
    int codes = 0;
    int common = 0;
    for (int i = 0; i + 1 < bytes.size(); ++i) {
        const uchar lead = uchar(bytes.at(i));
        if (lead < 0x81 || lead == 0xFF)
            continue;
        const uchar trail = uchar(bytes.at(i + 1));
        ++codes;
        common += lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
        // A four-byte code: its second byte is a digit.
        i += trail >= 0x30 && trail <= 0x39 ? 3 : 1;
    }
    return codes == 0 ? 100 : 100 * common / codes;
}

} // namespace

int nonAsciiCharacters(const QString &text)
{
    int count = 0;
    for (const QChar c : text)
        count += c.unicode() >= 0x80 && !c.isLowSurrogate();
    return count;
}

int oddPlaces(const QString &text)
{
    int odd = 0;
    const int size = text.size();
    // A run of accented Latin letters: "żółć" has four, the Cyrillic of
    // KOI8-R read as Latin-1 whole words of them ("ËÏÍÁÎÄÏÊ").
    int run = 0;
    int runEnd = -1;
    for (int i = 0; i < size;) {
        if (text.at(i).unicode() < 0x80) {
            ++i;
            continue;
        }
        int length = 1;
        const uint c = codePointAt(text, i, &length);
        const uint before = codePointBefore(text, i);
        int nextLength = 1;
        const uint after = i + length < size ? codePointAt(text, i + length, &nextLength) : 0;
        i += length;
        if (alwaysOdd(c)) {
            ++odd;
            continue;
        }
        if (!isLetter(c)) {
            odd += oddSymbol(c, before, after);
            continue;
        }
        if (QChar::script(c) == QChar::Script_Latin) {
            run = runEnd == i - length ? run + 1 : 1;
            runEnd = i;
            if (run == 5)
                ++odd;
        }
        // The pair after is looked at here only where the next character
        // is ASCII: otherwise it is that character's pair before.
        if (oddPair(before, c) || (after < 0x80 && oddPair(c, after)))
            ++odd;
        else if (scriptGroup(c) == 0 && before < 0x80 && after < 0x80 && isLetter(before) && isLetter(after))
            ++odd;
    }
    return odd;
}

bool isRare(const QByteArray &codec)
{
    static const QList<QByteArray> parts = {"ISO-8859-3", "ISO-8859-4", "ISO-8859-10", "ISO-8859-13",
                                            "ISO-8859-14", "ISO-8859-16", "VISCII", "WINDOWS-1258"};
    return codec.startsWith("IBM") || codec.startsWith("CP7") || codec.startsWith("CP8") || codec.startsWith("KOI8")
           || codec.startsWith("MAC") || codec.startsWith("X-MAC") || parts.contains(codec);
}

bool looksLikeWords(const QString &text, const QByteArray &codec, const QByteArray &bytes)
{
    const int characters = nonAsciiCharacters(text);
    if (characters == 0)
        return true;
    // One odd place in fifty characters is let pass in a long text: real
    // files hold the odd symbol.
    if (oddPlaces(text) * 50 > characters)
        return false;
    if (codec == "GB18030" && commonGbShare(bytes) < 75)
        return false;
    const Script script = scriptOfPage(codec);
    if (script == Script::Any)
        return true;
    int own = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80 || !c.isLetter())
            continue;
        const QChar::Script s = c.script();
        own += script == Script::Cyrillic ? s == QChar::Script_Cyrillic
             : script == Script::Greek    ? s == QChar::Script_Greek
                                          : s == QChar::Script_Latin;
    }
    return own * 5 >= characters * 4;
}

} // namespace WordLook
