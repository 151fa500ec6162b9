#include "outputpane.h"

#include <QRegularExpression>
#include <QUrl>

namespace OutputPane {

namespace {

// Escaped, with "\n" as "<br>". The caller wraps the result in a span that
// keeps blanks, so that runs of blanks and compiler caret lines survive.
QString escaped(const QString &text)
{
    QString s = text.toHtmlEscaped();
    s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return s;
}

QString keepingBlanks(const QString &html)
{
    return QLatin1String("<span style=\"white-space:pre-wrap\">") + html + QLatin1String("</span>");
}

// A diagnostic's location at the start of a line: gcc writes
// "file:line:column: error:" (or "fatal error:"), javac "file:line: error:".
// The file name is matched lazily, so names holding ":" still work.
const QRegularExpression &diagnostic()
{
    static const QRegularExpression re(
        QStringLiteral("^(.+?):(\\d+)(?::(\\d+))?: (?:fatal )?error:"),
        QRegularExpression::MultilineOption);
    return re;
}

QString link(const QString &location)
{
    // Every character but the unreserved ones is percent-encoded, ":" too:
    // otherwise a file name would be read as a URL scheme.
    return QLatin1String("<a href=\"") + QString::fromLatin1(QUrl::toPercentEncoding(location))
           + QLatin1String("\">") + location.toHtmlEscaped() + QLatin1String("</a>");
}

// Escapes the text and turns its diagnostic locations into links; what lies
// between them goes through `plain`.
template<typename Plain>
QString linkingLocations(const QString &text, Plain plain)
{
    QString html;
    int done = 0;
    QRegularExpressionMatchIterator it = diagnostic().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        html += plain(text.mid(done, m.capturedStart() - done));
        html += link(m.captured(0));
        done = m.capturedEnd();
    }
    html += plain(text.mid(done));
    return keepingBlanks(html);
}

} // namespace

QString outputHtml(const QString &text)
{
    return keepingBlanks(escaped(text)) + QLatin1String("<br>");
}

QString errorHtml(const QString &text)
{
    return linkingLocations(text, [](const QString &part) {
        return escaped(part).replace(QLatin1String("error:"), QLatin1String("<a href=''>error:</a>"));
    });
}

QString compilerErrorHtml(const QString &text)
{
    return linkingLocations(text, escaped);
}

QString lineHtml(const QString &text)
{
    return keepingBlanks(escaped(text)) + QLatin1String("<br>");
}

QString failedToStartHtml(const QString &program, const QString &reason)
{
    return lineHtml(QStringLiteral("无法启动 ") + program + QLatin1String(": ") + reason);
}

Location parseLocation(const QString &target)
{
    // "file:line:column" followed by ":" or nothing, or javac's "file:line"
    // followed by ": "; the file name is the shortest that fits.
    static const QRegularExpression re(
        QStringLiteral("^(.+?):(\\d+)(?::(\\d+)(?=:|$)|(?=: |$))"));
    const QRegularExpressionMatch m = re.match(target);
    Location location;
    if (!m.hasMatch())
        return location;
    location.valid = true;
    location.file = m.captured(1);
    location.line = m.captured(2).toInt();
    location.column = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    return location;
}

// Undoes hrefFor. The URL is taken fully encoded so that decoding happens just once and a "%" in a
// file name survives.
QString targetText(const QUrl &url)
{
    return QUrl::fromPercentEncoding(url.toString(QUrl::FullyEncoded).toUtf8());
}

} // namespace OutputPane
