#include "htmltags.h"

#include <QRegularExpression>
#include <QStringList>

namespace HtmlTags {

QString wrapLines(const QString &selected, const QString &open, const QString &close)
{
    const QStringList lines = selected.split(QLatin1Char('\n'));
    QString result;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        result += open + lines.at(i) + close;
        if (i != lines.size() - 1)
            result += QLatin1Char('\n');
    }
    return result;
}

QString paragraphs(const QString &selected)
{
    QString s = selected;
    s.replace(QLatin1String("<br>"), QLatin1String("\n"));
    return wrapLines(s, QStringLiteral("<p>"), QStringLiteral("</p>"));
}

QString heading(const QString &selected, const QString &h)
{
    return wrapLines(selected, QLatin1Char('<') + h + QLatin1Char('>'), QLatin1String("</") + h + QLatin1Char('>'));
}

QString tableRows(const QString &selected)
{
    return wrapLines(selected, QStringLiteral("<tr>"), QStringLiteral("</tr>"));
}

QString tableCells(const QString &selected)
{
    return wrapLines(selected, QStringLiteral("<td>"), QStringLiteral("</td>"));
}

QString divs(const QString &selected, const QString &attributes)
{
    return wrapLines(selected, QLatin1String("<div") + attributes + QLatin1Char('>'), QStringLiteral("</div>"));
}

QString bold(const QString &selected)
{
    return QLatin1String("<b>") + selected + QLatin1String("</b>");
}

QString links(const QString &selected, const QString &attributes)
{
    if (selected.contains(QLatin1String("<a>")) || selected.contains(QLatin1String("</a>"))) {
        static const QRegularExpression link(QStringLiteral("<a(.*?)>(.*)</a>"));
        return QString(selected).replace(link, QStringLiteral("\\2"));
    }
    return wrapLines(selected, QLatin1String("<a ") + attributes + QLatin1Char('>'), QStringLiteral("</a>"));
}

QString image(const QString &selected, const QString &source)
{
    if (selected.contains(QLatin1String("<img"))) {
        static const QRegularExpression img(QStringLiteral(".*<img(.*)src=([^\\s]+).*>"));
        return QString(selected).replace(img, QStringLiteral("<img src=\\2>"));
    }
    return QLatin1String("<img src=\"") + source + QLatin1String("\">");
}

QString withoutTags(const QString &selected)
{
    static const QRegularExpression opening(QStringLiteral("<[^>]*?>(.*?)"));
    static const QRegularExpression closing(QStringLiteral("(.*?)<\\/[^>]*?>"));
    return QString(selected).replace(opening, QStringLiteral("\\1")).replace(closing, QStringLiteral("\\1"));
}

QString withoutLineBreaks(const QString &selected)
{
    return QString(selected).remove(QLatin1Char('\n')).simplified();
}

QString lineBreak(const QString &)
{
    return QStringLiteral("<br>");
}

namespace {

// A new tag button is one action in the form and one row here.
const Tool tools[] = {
    {"action_p", [](const QString &s, const QString &) { return paragraphs(s); }},
    {"heading", heading},
    {"action_br", [](const QString &s, const QString &) { return lineBreak(s); }},
    {"action_b", [](const QString &s, const QString &) { return bold(s); }},
    {"action_tr", [](const QString &s, const QString &) { return tableRows(s); }},
    {"action_td", [](const QString &s, const QString &) { return tableCells(s); }},
    {"action_div", divs},
    {"action_a", links},
    {"action_img", image},
    {"action_deleteTag", [](const QString &s, const QString &) { return withoutTags(s); }},
    {"action_deleteBR", [](const QString &s, const QString &) { return withoutLineBreaks(s); }},
};

} // namespace

Rewrite rewriteFor(const QString &action)
{
    for (const Tool &tool : tools) {
        if (action == QLatin1String(tool.action))
            return tool.rewrite;
    }
    return nullptr;
}

} // namespace HtmlTags
