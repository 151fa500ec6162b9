#ifndef OUTPUTLINKS_H
#define OUTPUTLINKS_H

#include <QString>

class QUrl;

// The output pane's location links: which lines of a compiler's or an
// interpreter's standard error name a place in a file, and how a link's
// target is read back. Pure functions of the text.
namespace OutputLinks {

// A link's place in a line of standard error: [start, start + length) of
// the line's text and the link's target.
struct Link
{
    int start = -1;
    int length = 0;
    QString target;
};
// The location link of one line of standard error, if it has one: gcc and
// g++ ("file:line:column: error|warning|note: ...", "In file included from
// file:line:", "from file:line,"), javac ("file:line: error: ...") and a
// Python traceback frame ("File \"file\", line N"). The words for error,
// warning and note and the include chain's phrases are read in English and
// in the languages gcc and javac are translated to (错误：, 错误:, 警告：,
// Fehler:, エラー: ...).
Link findLink(const QString &line);

// A location link's target, read back.
struct Location
{
    bool valid = false;
    QString file;
    int line = 0;
    int column = 0; // 1 when the tool named no column
    bool hasColumn = false;
};
Location parseLocation(const QString &target);
// The target text of a clicked link as the pane hands it on.
QString targetText(const QUrl &url);
// The link target of a location, as a URL text: every character but the
// unreserved ones percent-encoded, ":" too, so that no file name reads as a
// URL scheme.
QString hrefFor(const QString &target);

} // namespace OutputLinks

#endif
