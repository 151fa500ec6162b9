#ifndef MARKDOWNPREVIEW_H
#define MARKDOWNPREVIEW_H

#include <QString>

// The run command's preview of a Markdown file: the HTML of its text, as
// CommonMark with GitHub's tables, strikethrough, task lists and bare links
// reads it. Link and image addresses stay as written, so relative ones refer
// to the Markdown file's folder when the page is kept beside it.
namespace MarkdownPreview {

QString convert(const QString &text);

} // namespace MarkdownPreview

#endif
