#ifndef TEXTFILE_H
#define TEXTFILE_H

#include <QByteArray>
#include <QList>
#include <QString>

class QTextCodec;
class QTextDocument;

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
    // Places the codec reads but writes back as other bytes (Big5 A2A4 is
    // read as U+2550, which is written F9F9), or bytes it does not read at
    // all.
    int rewritten = 0;
    // Characters the text widget cannot hold: it turns them into line
    // breaks (see unkeptCharacters).
    int unkept = 0;
    // Line breaks of another kind than the chosen one, which a save turns
    // into the chosen kind.
    bool mixedLineEndings = false;

    // Whether a save of the text as read would not give the file's bytes
    // back (other than by its line endings).
    bool lossy() const { return lost > 0 || hasNul || rewritten > 0 || unkept > 0; }
};

// Decodes with `codec`; a leading byte-order mark of UTF-8 or UTF-16 is
// taken off the text and remembered. The most frequent kind of line break
// (a lone CR, CRLF or a lone LF) is the line ending; a tie goes to LF, then
// to CRLF.
Decoded decode(const QByteArray &bytes, QTextCodec *codec);

// Characters of `text` that the editor's text widget turns into line
// breaks: U+2029 (its own block separator), U+FDD0 and U+FDD1 (its frame
// marks).
int unkeptCharacters(const QString &text);
// The text as the editor holds it, from its document's raw text, in which
// every line break is a U+2029. Unlike the document's plain text this keeps
// U+00A0 and U+2028. A raw text handed over whole (a temporary) is changed
// in place rather than copied.
QString fromRawText(QString raw);

// The encodings "重新以编码打开" offers, grouped for its submenus; each is a
// name QTextCodec knows.
struct EncodingGroup
{
    QString title;
    QList<QByteArray> codecs;
};
QList<EncodingGroup> offeredEncodings();

// The bytes of `text` in `format`. `lossless` (when given) tells whether
// every character could be encoded: a lone high surrogate at the very end,
// which most codecs leave out, is a loss as well.
QByteArray encode(const QString &text, const Format &format, bool *lossless = nullptr);
// The same from a document's raw text (see fromRawText), as
// encode(fromRawText(raw), ...) gives it with fewer copies: a raw text
// handed over whole (a temporary) is changed in place.
QByteArray encodeRawText(QString raw, const Format &format, bool *lossless = nullptr);
// The same for a document's whole text, which in UTF-8 is encoded from the
// document's own pieces without a copy of it first.
QByteArray encodeDocument(const QTextDocument &document, const Format &format, bool *lossless = nullptr);
bool canEncode(const QString &text, const Format &format);

// The format of a new document: the locale's codec, "\n", no mark.
Format defaultFormat();

} // namespace TextFile

#endif
