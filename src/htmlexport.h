#ifndef HTMLEXPORT_H
#define HTMLEXPORT_H

#include <QByteArray>
#include <QString>

// The page that "导出HTML" writes: the first line of the text as its heading,
// every further line a paragraph. The text is shown as written: markup in it
// is escaped, and blanks and tabs at the start of a line are kept.
namespace HtmlExport {

QString page(const QString &text, const QString &title);

// The page as the bytes to write: UTF-8, which the page declares.
QByteArray pageBytes(const QString &text, const QString &title);

// The name proposed for exporting the document at `documentPath` (empty for
// a document never saved): its folder and its name up to the first "." with
// ".htm", or with "-export.htm" where that would be the document itself.
QString proposedName(const QString &documentPath);

} // namespace HtmlExport

#endif
