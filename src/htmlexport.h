#ifndef HTMLEXPORT_H
#define HTMLEXPORT_H

#include <QString>

// The page that "导出HTML" writes: the first line of the text as its heading,
// every further line a paragraph, the lines taken as they are (HTML the user
// wrote stays markup).
namespace HtmlExport {

QString page(const QString &text, const QString &title);

// The name proposed for exporting the document at `documentPath` (empty for
// a document never saved): its folder and its name up to the first "." with
// ".htm".
QString proposedName(const QString &documentPath);

} // namespace HtmlExport

#endif
