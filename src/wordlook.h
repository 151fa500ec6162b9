#ifndef WORDLOOK_H
#define WORDLOOK_H

#include <QByteArray>
#include <QString>

// Whether a text as one codec reads a file's bytes looks like words of a
// language, or like the wrong code page's mojibake. Pure functions of the
// text (and for GB18030 of the bytes).
namespace WordLook {

// Places of `text` that do not look like words of any script: control
// characters, private use, unassigned code points, box drawing, half-width
// katakana, spacing accents and rare symbols; a symbol against a letter of
// a cased script (a currency sign between two); two letters of different
// scripts in one word; a capital after a small letter where either is not
// ASCII; five accented Latin letters in a row; a single CJK character
// between ASCII letters.
int oddPlaces(const QString &text);
// The number of characters above U+007F.
int nonAsciiCharacters(const QString &text);

// Code pages that detectors name for text of another: IBM and Mac pages,
// KOI8, VISCII, windows-1258 and the rarer ISO-8859 parts.
bool isRare(const QByteArray &codec);

// The text reads as words in `codec`: few odd places (none in a short
// text), and for a rare code page, non-ASCII characters that are mostly
// letters of the code page's own script. For GB18030 the bytes must keep
// mostly to its common (GB2312) codes, which Big5 text does not.
bool looksLikeWords(const QString &text, const QByteArray &codec, const QByteArray &bytes);

} // namespace WordLook

#endif
