#include "htmlexport.h"

#include <QFileInfo>
#include <QStringList>

namespace HtmlExport {

namespace {

// Text as HTML shows it: the markup characters and both quotes as entities.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

} // namespace

QString page(const QString &text, const QString &title)
{
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<head>\n<meta charset='utf-8'>\n"
        "<meta name='viewport' content='width=device-width, initial-scale=1.0'>\n<title>");
    html += escaped(title);
    html += QStringLiteral("</title>\n<style>\nh1, h2 { text-align:center; }\n"
                           "p { text-indent:2em; font-size:1.2em; }\n"
                           "h1, p { white-space:pre-wrap; }\n</style>\n</head>\n<body>");
    const QStringList lines = text.split(QLatin1Char('\n'));
    html += QLatin1String("\n<h1>") + escaped(lines.first()) + QLatin1String("</h1>");
    for (int i = 1; i < lines.size(); ++i)
        html += QLatin1String("\n<p>") + escaped(lines.at(i)) + QLatin1String("</p>");
    html += QLatin1String("\n</body>\n</html>");
    return html;
}

QByteArray pageBytes(const QString &text, const QString &title)
{
    return page(text, title).toUtf8();
}

QString proposedName(const QString &documentPath)
{
    if (documentPath.isEmpty())
        return QStringLiteral("./未命名.htm");
    const QFileInfo info(documentPath);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.baseName();
    const QString proposed = stem + QLatin1String(".htm");
    // An export over its own source would replace the document.
    if (proposed == info.absoluteFilePath())
        return stem + QLatin1String("-export.htm");
    return proposed;
}

} // namespace HtmlExport
