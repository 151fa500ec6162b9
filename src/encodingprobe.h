#ifndef ENCODINGPROBE_H
#define ENCODINGPROBE_H

#include <QString>

class QTextCodec;

// Names a file's encoding by asking the platform's `file` program.
namespace EncodingProbe {

// Runs "file --mime-encoding -- path" (no shell) and returns the encoding it
// names, upper-cased; empty when the program is missing or says nothing.
QString probe(const QString &path);

// The encoding named in the probe's output "path: encoding\n". The text after
// the path itself is taken first, so that a path holding ": " is understood.
QString encodingFromOutput(const QString &output, const QString &path);

// The codec to decode a file with, or nullptr to let the stream choose.
// A file reported as US-ASCII is decoded as UTF-8: the probe looks only at
// the start of a file, and UTF-8 reads every ASCII file the same.
QTextCodec *codecFor(const QString &encoding);

} // namespace EncodingProbe

#endif
