#ifndef ENCODINGGUESS_H
#define ENCODINGGUESS_H

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>

// How the editor weighs what the detectors say about a file that is not
// UTF-8: which reading it takes, and whether that is only a guess. Pure
// functions of the bytes and the detectors' answers; the detectors
// themselves are run by EncodingProbe.
namespace EncodingGuess {

// The Unicode encoding of bytes without a byte-order mark whose NUL bytes
// fall in the regular places of UTF-32 (three of four in every unit of
// Latin text, always the high one) or of UTF-16 (only ever the high byte
// of a unit), and that read in it as text without controls: "UTF-32LE",
// "UTF-32BE", "UTF-16LE" or "UTF-16BE". Empty for anything else.
QByteArray unmarkedUnicode(const QByteArray &bytes);

// Whether the bytes are UTF-8 but for a few invalid places (a lone
// surrogate, a surrogate pair written as two sequences, an overlong form):
// at least one such place, and at least three valid multi-byte sequences
// for each of them.
bool mostlyUtf8(const QByteArray &bytes);

// The length of the UTF-8 sequence that starts at `at`, or 0 where none
// does: not a lead byte, cut short by `end`, overlong, a surrogate, or
// beyond U+10FFFF.
int utf8SequenceLength(const uchar *at, const uchar *end);

// The number of bytes above 0x7F.
int highBytes(const QByteArray &bytes);
// Below this many high bytes a text is short: the detectors' statistics
// have too little to go on, and the locale's encodings are preferred.
constexpr int shortTextBytes = 32;


// The encodings the locale's texts are usually in, most likely first, and
// windows-1252 (then ISO-8859-15) after them.
QList<QByteArray> localeFamily(const QLocale &locale);

// What a reading in one codec gives.
struct Reading
{
    bool clean = false; // nothing lost, and written back the same
    bool words = false; // WordLook::looksLikeWords
    QString text;
};

struct Evidence
{
    QByteArray detected; // uchardet's name for the bytes, upper-cased
    // uchardet's name for a short text given to it several times, or empty.
    QByteArray repeated;
    bool shortText = false;
    QList<QByteArray> family; // localeFamily
};

struct Verdict
{
    QByteArray codec; // empty when no reading is clean
    // Other readings that look like words and give another text, most
    // likely first. Not empty only where the choice is a guess: a short
    // text, or the detector's answer was not taken.
    QList<QByteArray> others;
};

// The candidates in order: for a long text uchardet's answer (a rare code
// page only where it reads as words), its near relations, the locale's
// family, the East Asian encodings, the common European code pages; for a
// short text uchardet's answer where it names the same for the text
// repeated, else the East Asian encoding it names for the text repeated,
// the locale's family, then uchardet's answer. The first that reads
// cleanly as words is taken; where none does, uchardet's answer where it
// reads cleanly and is no rare code page. `read` decodes in a codec.
Verdict decide(const Evidence &evidence, const std::function<Reading(const QByteArray &)> &read);

} // namespace EncodingGuess

#endif
