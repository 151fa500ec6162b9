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

} // namespace Utf8Encoder

#endif
