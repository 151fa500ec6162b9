#include "markdownpreview.h"

#include <QByteArray>

#include <md4c-html.h>

namespace MarkdownPreview {

namespace {

void append(const MD_CHAR *chunk, MD_SIZE size, void *html)
{
    static_cast<QByteArray *>(html)->append(chunk, int(size));
}

} // namespace

QString convert(const QString &text)
{
    const QByteArray markdown = text.toUtf8();
    QByteArray html;
    html.reserve(markdown.size() + markdown.size() / 4);
    // md4c fails only when it runs out of memory; what it wrote until then is shown.
    md_html(markdown.constData(), MD_SIZE(markdown.size()), append, &html, MD_DIALECT_GITHUB,
            MD_HTML_FLAG_SKIP_UTF8_BOM);
    return QString::fromUtf8(html);
}

} // namespace MarkdownPreview
