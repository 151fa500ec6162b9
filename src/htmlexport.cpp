#include "htmlexport.h"

#include <QFileInfo>
#include <QStringList>

namespace HtmlExport {

QString page(const QString &text, const QString &title)
{
    QString html = QStringLiteral(
        "<!DOCTYPE html>\n<head>\n<meta name='viewport' content='width=device-width, initial-scale=1.0'>\n<title>");
    html += title;
    html += QStringLiteral("</title>\n<style>\nh1, h2 { text-align:center; }\n"
                           "p { text-indent:2em; font-size:1.2em; }\n</style>\n</head>\n<body>");
    const QStringList lines = text.split(QLatin1Char('\n'));
    html += QLatin1String("\n<h1>") + lines.first() + QLatin1String("</h1>");
    for (int i = 1; i < lines.size(); ++i)
        html += QLatin1String("\n<p>") + lines.at(i) + QLatin1String("</p>");
    html += QLatin1String("\n</body>\n</html>");
    return html;
}

QString proposedName(const QString &documentPath)
{
    if (documentPath.isEmpty())
        return QStringLiteral("./未命名.htm");
    const QFileInfo info(documentPath);
    return info.absolutePath() + QLatin1Char('/') + info.baseName() + QLatin1String(".htm");
}

} // namespace HtmlExport
