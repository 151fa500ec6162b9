#include "outputlinks.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace OutputLinks {

namespace {

// One alternation of literal phrases, the longest first, so that "fatal
// error" is tried before "error".
QString alternation(QStringList phrases)
{
    std::sort(phrases.begin(), phrases.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (QString &phrase : phrases)
        phrase = QRegularExpression::escape(phrase);
    return QStringLiteral("(?:") + phrases.join(QLatin1Char('|')) + QLatin1Char(')');
}

// What gcc and javac call an error, a fatal error, a warning and a note, in
// English and in their translations (gcc's message catalogues, javac's
// resources). gcc's Chinese ones end in a full-width colon.
QString kindWords()
{
    return alternation({
        // English
        QStringLiteral("fatal error"), QStringLiteral("error"), QStringLiteral("warning"), QStringLiteral("note"),
        // Simplified Chinese
        QStringLiteral("致命错误"), QStringLiteral("错误"), QStringLiteral("警告"), QStringLiteral("附注"),
        // Traditional Chinese
        QStringLiteral("嚴重錯誤"), QStringLiteral("錯誤"), QStringLiteral("附註"),
        // Japanese
        QStringLiteral("致命的エラー"), QStringLiteral("エラー"), QStringLiteral("備考"),
        // German
        QStringLiteral("schwerwiegender Fehler"), QStringLiteral("Fehler"), QStringLiteral("Warnung"),
        QStringLiteral("Anmerkung"),
        // French
        QStringLiteral("erreur fatale"), QStringLiteral("erreur"), QStringLiteral("attention"),
        // Spanish
        QStringLiteral("error fatal"), QStringLiteral("aviso"), QStringLiteral("nota"),
        // Russian
        QStringLiteral("фатальная ошибка"), QStringLiteral("ошибка"), QStringLiteral("предупреждение"),
        QStringLiteral("замечание"),
        // Ukrainian
        QStringLiteral("критична помилка"), QStringLiteral("помилка"), QStringLiteral("попередження"),
        QStringLiteral("зауваження"),
    });
}

// The first line of gcc's include chain ("In file included from") and the
// word that begins its further lines ("from"), translated the same way.
QString includedFrom()
{
    return alternation({QStringLiteral("In file included from"), QStringLiteral("在從下述位置 include 的檔案："),
                        QStringLiteral("次のファイルから読み込み:"), QStringLiteral("In Datei, eingebunden von"),
                        QStringLiteral("Dans le fichier inclus depuis"), QStringLiteral("En el fichero incluido desde"),
                        QStringLiteral("У файлі, який включено у")});
}

QString includedFromFurther()
{
    return alternation({QStringLiteral("from"), QStringLiteral("來自"), QStringLiteral("次から読み込み:"),
                        QStringLiteral("von"), QStringLiteral("depuis"), QStringLiteral("desde"),
                        QStringLiteral("з")});
}

} // namespace

Link findLink(const QString &line)
{
    Link link;
    if (!line.contains(QLatin1Char(':')) && !line.contains(QChar(0xFF1A)) && !line.contains(QLatin1String("File \"")))
        return link;
    // gcc and javac: "file:line:column: kind:" or "file:line: kind:"; the file
    // name is matched lazily, so names holding ":" still work.
    static const QRegularExpression diagnostic(QStringLiteral("^(.+?):(\\d+)(?::(\\d+))?: ") + kindWords()
                                               + QStringLiteral("[:\\x{FF1A}]"));
    // gcc's other located lines ("file:line:column:   required from here").
    static const QRegularExpression located(QStringLiteral("^(.+?):(\\d+):(\\d+):(?= )"));
    // gcc's include chain: the location ends the line.
    static const QRegularExpression included(QStringLiteral("^(?:") + includedFrom() + QStringLiteral("|\\s+")
                                             + includedFromFurther()
                                             + QStringLiteral(")\\s*((.+?):(\\d+)(?::(\\d+))?)[:,]\\s*$"));
    // A Python traceback frame, or the place of a syntax error; Python says
    // it in English in every language.
    static const QRegularExpression python(QStringLiteral("^\\s*(File \"(.+)\", line (\\d+))"));

    QRegularExpressionMatch m = diagnostic.match(line);
    if (!m.hasMatch())
        m = located.match(line);
    if (m.hasMatch()) {
        link.start = 0;
        link.length = m.capturedLength(0);
        link.target = m.captured(0);
        return link;
    }
    m = included.match(line);
    if (m.hasMatch()) {
        link.start = m.capturedStart(1);
        link.length = m.capturedLength(1);
        link.target = m.captured(1);
        return link;
    }
    m = python.match(line);
    if (m.hasMatch()) {
        link.start = m.capturedStart(1);
        link.length = m.capturedLength(1);
        link.target = m.captured(2) + QLatin1Char(':') + m.captured(3);
    }
    return link;
}

Location parseLocation(const QString &target)
{
    // "file:line:column" followed by ":" or nothing, or "file:line" followed
    // by ": " or nothing; the file name is the shortest that fits.
    static const QRegularExpression re(QStringLiteral("^(.+?):(\\d+)(?::(\\d+)(?=:|$)|(?=: |$))"));
    const QRegularExpressionMatch m = re.match(target);
    Location location;
    if (!m.hasMatch())
        return location;
    location.valid = true;
    location.file = m.captured(1);
    location.line = m.captured(2).toInt();
    location.hasColumn = !m.captured(3).isEmpty();
    location.column = location.hasColumn ? m.captured(3).toInt() : 1;
    return location;
}

QString targetText(const QUrl &url)
{
    return QUrl::fromPercentEncoding(url.toString(QUrl::FullyEncoded).toUtf8());
}

QString hrefFor(const QString &target)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(target));
}

} // namespace OutputLinks
