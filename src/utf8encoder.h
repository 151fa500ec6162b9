#ifndef UTF8ENCODER_H
#define UTF8ENCODER_H

#include <QByteArray>
#include <QString>

// Writing a text out as UTF-8 in one pass, with its line breaks written as
// a file's line ending: the save of a large file, where a pass over the
// text to convert its breaks and one to encode it would each cost tens of
// milliseconds.
namespace Utf8Encoder {

// The bytes of `head` followed by `text` in UTF-8, every line break written
// as `lineBreak`: each "\n" and, where `separators` is set (a document's
// raw text), each U+2029 as well. The bytes are those of QTextCodec's UTF-8
// codec (no mark of its own) for the text with its breaks replaced first: a
// surrogate without its pair is written as "?", and one at the very end is
// left out. `lossless` (when given) tells that there was none of either.
QByteArray encode(const QString &text, const QByteArray &lineBreak, bool separators,
                  const QByteArray &head = QByteArray(), bool *lossless = nullptr);

// The same bytes for a raw text given a piece at a time, a piece ending
// anywhere (between the halves of a pair as well): `encode(the pieces
// joined, lineBreak, true, head)`, where "\n" is a break as U+2029 is.
class Pieces
{
public:
    // `units`: about how long the whole text is, for the room taken first.
    Pieces(const QByteArray &lineBreak, const QByteArray &head, qint64 units);
    void add(const QChar *units, int size);
    // The bytes; `lossless` as for `encode`.
    QByteArray take(bool *lossless = nullptr);

private:
    bool makeRoom(qint64 units);

    QByteArray m_bytes;
    qint64 m_used = 0;
    QByteArray m_lineBreak;
    // A surrogate at the end of the last piece, whose pair (if any) is the
    // next piece's first unit.
    ushort m_waiting = 0;
    bool m_lost = false;
    bool m_tooLong = false;
};

} // namespace Utf8Encoder

#endif
