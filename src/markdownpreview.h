#ifndef MARKDOWNPREVIEW_H
#define MARKDOWNPREVIEW_H

#include <QString>

// The run command's preview of a Markdown file: a handful of plain text
// replacements that turn headings, line breaks and image references into
// HTML-like markup, shown as text.
namespace MarkdownPreview {

// In this order, each replacing every occurrence: "#" -> "<h1>",
// "\n" -> "</h1>", two blanks -> "<br>", "](" -> "<img src=" + directory,
// ")" -> ">". `directory` is the file's folder, without a trailing "/".
QString convert(const QString &text, const QString &directory);

} // namespace MarkdownPreview

#endif
