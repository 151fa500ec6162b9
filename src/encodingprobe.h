#ifndef ENCODINGPROBE_H
#define ENCODINGPROBE_H

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

class QTextCodec;

// Names a file's encoding by asking the platform's `file` program, and
// uchardet where that cannot tell.
namespace EncodingProbe {

// Runs "file --mime-encoding -- path" (no shell) and returns the encoding it
// names, upper-cased; empty when the program is missing or says nothing.
QString probe(const QString &path);
// The same for a file holding `bytes`, without starting the program where
// textAnswer() knows what it would say.
QString probe(const QString &path, const QByteArray &bytes);

// What `file` names bytes that are text in ASCII or UTF-8: US-ASCII or
// UTF-8 (or its answer for such bytes, which choose() takes the same way).
// Empty for anything else: binary data, control characters `file` does not
// count as text, any other encoding.
QString textAnswer(const QByteArray &bytes);

// The encoding named in the probe's output "path: encoding\n". The text after
// the path itself is taken first, so that a path holding ": " is understood.
QString encodingFromOutput(const QString &output, const QString &path);

// uchardet's name for the encoding of the whole of `bytes`, upper-cased
// (KOI8-R, WINDOWS-1250, SHIFT_JIS, UHC, ...), or empty when it cannot tell.
QByteArray detectorGuess(const QByteArray &bytes);

// The codec a file is read with, from the probe's answer and the file's
// bytes, and the name the status bar shows for it.
struct Choice
{
    Choice() = default;
    Choice(QTextCodec *codec, const QString &name, const QList<QByteArray> &others = {})
        : codec(codec), name(name), others(others)
    {
    }
    QTextCodec *codec = nullptr;
    QString name;
    // Where the choice is a guess: the other codecs (by Qt's names) that
    // read the bytes as words of another text, most likely first.
    QList<QByteArray> others;
};

// The codec for uchardet's name `guess`: UHC (Windows-949, which extends
// EUC-KR) is read with Qt's Windows-949 codec and shown as EUC-KR when the
// bytes keep to EUC-KR, as CP949 otherwise. No codec when Qt has none.
Choice forGuess(const QByteArray &guess, const QByteArray &bytes);

// `file` cannot tell 8-bit encodings apart: where it says ISO-8859-1 or
// names one Qt does not know (UNKNOWN-8BIT, binary), the bytes are looked at
// here. UTF-16 and UTF-32 without a byte-order mark are told by their NUL
// bytes; UTF-8 with a few invalid sequences is read as UTF-8 (the read is
// then lossy). Other text goes to EncodingGuess::decide with uchardet's
// answer and the family of `locale`; a reading that gives the same text as
// the probe's codec keeps the probe's name. An East Asian multi-byte
// encoding is taken even where a few of its codes would be written
// otherwise; the read is then lossy (see TextFile::Decoded::rewritten). A
// file `file` calls ASCII is read as UTF-8, or in ISO-2022-JP, -KR or -CN
// when it holds their escape sequences.
Choice choose(const QString &probed, const QByteArray &bytes, const QLocale &locale = QLocale());

} // namespace EncodingProbe

#endif
