#ifndef ENCODINGPROBE_H
#define ENCODINGPROBE_H

#include <QByteArray>
#include <QString>

class QTextCodec;

// Names a file's encoding by asking the platform's `file` program, and
// uchardet where that cannot tell.
namespace EncodingProbe {

// Runs "file --mime-encoding -- path" (no shell) and returns the encoding it
// names, upper-cased; empty when the program is missing or says nothing.
QString probe(const QString &path);

// The encoding named in the probe's output "path: encoding\n". The text after
// the path itself is taken first, so that a path holding ": " is understood.
QString encodingFromOutput(const QString &output, const QString &path);

// A second opinion on the whole file, from uchardet, for where the probe
// cannot tell (it calls GBK or Big5 text ISO-8859-1): the East Asian
// multi-byte encoding uchardet names (GB18030, BIG5, EUC-JP, SHIFT_JIS,
// EUC-KR), or empty when it names another.
QByteArray eastAsianGuess(const QByteArray &bytes);

// The codec a file is read with, from the probe's answer and the file's
// bytes, and the name the status bar shows for it.
struct Choice
{
    QTextCodec *codec;
    QString name;
};
Choice choose(const QString &probed, const QByteArray &bytes);

} // namespace EncodingProbe

#endif
