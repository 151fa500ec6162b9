#include "markdownpreview.h"

namespace MarkdownPreview {

QString convert(const QString &text, const QString &directory)
{
    QString s = text;
    s.replace(QLatin1Char('#'), QLatin1String("<h1>"));
    s.replace(QLatin1Char('\n'), QLatin1String("</h1>"));
    s.replace(QLatin1String("  "), QLatin1String("<br>"));
    s.replace(QLatin1String("]("), QLatin1String("<img src=") + directory);
    s.replace(QLatin1Char(')'), QLatin1Char('>'));
    return s;
}

} // namespace MarkdownPreview
