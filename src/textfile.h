#ifndef TEXTFILE_H
#define TEXTFILE_H

#include <QByteArray>
#include <QString>

class QTextCodec;

// How a file's bytes become the editor's text and back, so that a file
// opened and saved without edits is written as it was: its encoding, its
// byte-order mark and its line endings are kept. The editor's text always
// has "\n" line breaks.
namespace TextFile {

enum class LineEnding { LF, CRLF, CR };

struct Format
{
    QByteArray codec = "UTF-8"; // a name QTextCodec knows
    bool byteOrderMark = false;
    LineEnding lineEnding = LineEnding::LF;
};

struct Decoded
{
    QString text;
    Format format;
    // Characters the codec could not decode (each shown as U+FFFD).
    int lost = 0;
    bool hasNul = false;
    // Line breaks of another kind than the first, which a save turns into
    // the first kind.
    bool mixedLineEndings = false;
};

// Decodes with `codec`; a leading byte-order mark of UTF-8 or UTF-16 is
// taken off the text and remembered. The first line break decides the
// line ending.
Decoded decode(const QByteArray &bytes, QTextCodec *codec);

// Whether `codec` decodes the bytes without any invalid sequence.
bool decodesCleanly(const QByteArray &bytes, QTextCodec *codec);

// The bytes of `text` in `format`. `lossless` (when given) tells whether
// every character could be encoded.
QByteArray encode(const QString &text, const Format &format, bool *lossless = nullptr);
bool canEncode(const QString &text, const Format &format);

// The format of a new document: the locale's codec, "\n", no mark.
Format defaultFormat();

} // namespace TextFile

#endif
