// How often the encoding a file is read in is the right one, and its text
// the right text: the installed corpus (Python's CJK codec tests, vim's
// tutor translations) and the generated samples of encodingsamples.h.
// Prints one line per file and the totals; "?" marks a reading the status
// bar shows as a guess.
//
//   bench_encodings [-v]     (-v: every file, not only the wrong ones;
//                             the tutor lines are only listed with -v)
#include "encodingprobe.h"
#include "encodingsamples.h"
#include "textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>

#include <algorithm>

#include <cstdio>

namespace {

struct Case
{
    QString group;
    QString name;
    QByteArray bytes;
    QByteArray codec; // the right one
    QString text;
    QLocale locale;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString iconv(const QString &path, const QString &from)
{
    QProcess process;
    process.start(QStringLiteral("iconv"), {QStringLiteral("-f"), from, QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Line breaks as the editor holds them.
QString lines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QList<Case> installedCorpus()
{
    QList<Case> cases;
    const QString cjk = QStringLiteral("/usr/lib/python3.11/test/cjkencodings/");
    const struct
    {
        const char *name;
        const char *codec;
    } python[] = {{"big5", "Big5"},         {"big5hkscs", "Big5-HKSCS"}, {"cp949", "windows-949"},
                  {"euc_jisx0213", "EUC-JISX0213"}, {"euc_jp", "EUC-JP"}, {"euc_kr", "EUC-KR"},
                  {"gb18030", "GB18030"},   {"gb2312", "GB18030"},       {"gbk", "GB18030"},
                  {"hz", "HZ-GB-2312"},     {"iso2022_jp", "ISO-2022-JP"}, {"iso2022_kr", "ISO-2022-KR"},
                  {"johab", "JOHAB"},       {"shift_jis", "Shift_JIS"},  {"shift_jisx0213", "SHIFT_JISX0213"}};
    for (const auto &p : python) {
        const QString file = cjk + p.name + ".txt";
        cases.append({QStringLiteral("corpus"), QString::fromLatin1(p.name), readAll(file), p.codec,
                      QString::fromUtf8(readAll(cjk + p.name + "-utf8.txt")), QLocale::c()});
    }
    const QString vim = QStringLiteral("/usr/share/vim/vim90/tutor/tutor.");
    const auto tutor = [&](const QString &name, const QString &reference, const char *codec) {
        const QString file = vim + name;
        const QString text = reference.startsWith(QLatin1String("iconv:")) ? iconv(file, reference.mid(6))
                                                                          : QString::fromUtf8(readAll(vim + reference));
        cases.append({QStringLiteral("corpus"), QStringLiteral("tutor.") + name, readAll(file), codec, text,
                      QLocale::c()});
    };
    for (const char *latin1 : {"bar", "de", "es", "fr", "nb", "nl", "no", "sv"})
        tutor(latin1, QString::fromLatin1(latin1) + QStringLiteral(".utf-8"), "ISO-8859-1");
    for (const char *latin1 : {"ca", "da", "it", "pt"})
        tutor(latin1, QStringLiteral("iconv:ISO-8859-1"), "ISO-8859-1");
    for (const char *latin2 : {"cs", "hr", "hu", "pl", "sk"})
        tutor(latin2, QString::fromLatin1(latin2) + QStringLiteral(".utf-8"), "ISO-8859-2");
    for (const char *cp1250 : {"cs", "hr", "hu", "pl", "sr"})
        tutor(QString::fromLatin1(cp1250) + QStringLiteral(".cp1250"), QString::fromLatin1(cp1250) + QStringLiteral(".utf-8"),
              "windows-1250");
    tutor(QStringLiteral("sk.cp1250"), QStringLiteral("iconv:CP1250"), "windows-1250");
    tutor(QStringLiteral("el"), QStringLiteral("el.utf-8"), "ISO-8859-7");
    tutor(QStringLiteral("el.cp737"), QStringLiteral("el.utf-8"), "CP737");
    tutor(QStringLiteral("eo"), QStringLiteral("eo.utf-8"), "ISO-8859-3");
    tutor(QStringLiteral("ja.euc"), QStringLiteral("ja.utf-8"), "EUC-JP");
    tutor(QStringLiteral("ja.sjis"), QStringLiteral("ja.utf-8"), "Shift_JIS");
    tutor(QStringLiteral("ko.euc"), QStringLiteral("ko.utf-8"), "EUC-KR");
    tutor(QStringLiteral("ru"), QStringLiteral("ru.utf-8"), "KOI8-R");
    tutor(QStringLiteral("ru.cp1251"), QStringLiteral("ru.utf-8"), "windows-1251");
    tutor(QStringLiteral("tr.iso9"), QStringLiteral("tr.utf-8"), "ISO-8859-9");
    tutor(QStringLiteral("zh.big5"), QStringLiteral("zh_tw.utf-8"), "Big5");
    tutor(QStringLiteral("zh.euc"), QStringLiteral("iconv:GB18030"), "GB18030");
    return cases;
}

// Lines of the tutor translations, alone and three at a time, in the
// encodings their languages are written in: short texts, where guessing is
// hardest.
QList<Case> tutorLines()
{
    QList<Case> cases;
    const struct
    {
        const char *language;
        const char *codec;
    } sources[] = {{"cs", "windows-1250"}, {"cs", "ISO-8859-2"},  {"pl", "windows-1250"}, {"pl", "ISO-8859-2"},
                   {"hu", "ISO-8859-2"},   {"sk", "windows-1250"}, {"hr", "ISO-8859-2"},   {"de", "ISO-8859-1"},
                   {"fr", "ISO-8859-15"},  {"ru", "KOI8-R"},       {"ru", "windows-1251"}, {"uk", "windows-1251"},
                   {"el", "ISO-8859-7"},   {"ja", "Shift_JIS"},    {"ja", "EUC-JP"},       {"ko", "EUC-KR"},
                   {"zh_cn", "GB18030"},   {"zh_tw", "Big5"}};
    for (const auto &source : sources) {
        const QString utf8 = QString::fromUtf8(readAll(QStringLiteral("/usr/share/vim/vim90/tutor/tutor.%1.utf-8")
                                                           .arg(QString::fromLatin1(source.language))));
        QStringList lines;
        for (const QString &line : utf8.split(QLatin1Char('\n'))) {
            if (std::any_of(line.begin(), line.end(), [](QChar c) { return c.unicode() >= 0x80; })
                && QTextCodec::codecForName(source.codec)->canEncode(line))
                lines << line + QLatin1Char('\n');
        }
        for (const int size : {1, 3}) {
            // Forty pieces from each, spread over the file.
            const int step = qMax(size, int(lines.size() / 40));
            for (int at = 0; at + size <= lines.size(); at += step) {
                const QString text = QStringList(lines.mid(at, size)).join(QString());
                cases.append({QStringLiteral("tutor %1 line%2").arg(size).arg(size > 1 ? QStringLiteral("s") : QString()),
                              QStringLiteral("%1 %2 @%3").arg(QString::fromLatin1(source.language),
                                                             QString::fromLatin1(source.codec)).arg(at),
                              EncodingSamples::in(source.codec, text), source.codec, text, QLocale::c()});
            }
        }
    }
    return cases;
}

QList<Case> generated()
{
    QList<Case> cases;
    for (const EncodingSamples::Sample &sample : EncodingSamples::all())
        cases.append({QStringLiteral("generated"), QString::fromLatin1(sample.name), sample.bytes, sample.codec,
                      sample.text, sample.locale});
    return cases;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool verbose = app.arguments().contains(QStringLiteral("-v"));
    QTemporaryDir folder;
    QTextStream out(stdout);
    out << QStringLiteral("%1  %2  %3  %4\n").arg(QStringLiteral("file"), -44).arg(QStringLiteral("right"), -14)
               .arg(QStringLiteral("read as"), -16).arg(QStringLiteral("encoding"));
    struct Totals
    {
        int files = 0, encoding = 0, text = 0, guesses = 0;
    };
    QMap<QString, Totals> totals;
    QList<Case> cases = installedCorpus() + generated() + tutorLines();
    for (const Case &c : cases) {
        const QString path = folder.filePath(QStringLiteral("sample"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(c.bytes) != c.bytes.size())
            return 1;
        file.close();
        QLocale::setDefault(c.locale);
        const EncodingProbe::Choice choice = EncodingProbe::choose(EncodingProbe::probe(path, c.bytes), c.bytes);
        const TextFile::Decoded decoded = TextFile::decode(c.bytes, choice.codec);
        QTextCodec *read = QTextCodec::codecForName(decoded.format.codec);
        const bool encodingRight = read && read == QTextCodec::codecForName(c.codec);
        const bool textRight = decoded.text == lines(c.text);
#if __has_include("encodingguess.h")
        const bool guess = !choice.others.isEmpty();
#else
        const bool guess = false;
#endif
        Totals &t = totals[c.group];
        ++t.files;
        t.encoding += encodingRight;
        t.text += textRight;
        t.guesses += guess;
        if (verbose || ((!encodingRight || !textRight) && !c.group.startsWith(QLatin1String("tutor"))))
            out << QStringLiteral("%1  %2  %3  %4\n")
                       .arg(c.name.left(44), -44)
                       .arg(QString(encodingRight ? QStringLiteral("enc ") : QStringLiteral("    "))
                                + (textRight ? QStringLiteral("text") : QStringLiteral("    ")),
                            -14)
                       .arg(choice.name + (guess ? QStringLiteral("?") : QString()), -16)
                       .arg(QString::fromLatin1(c.codec));
    }
    out << QStringLiteral("\n%1 %2 %3 %4 %5\n").arg(QStringLiteral("group"), -10).arg(QStringLiteral("files"), 6)
               .arg(QStringLiteral("encoding right"), 15).arg(QStringLiteral("text right"), 11).arg(QStringLiteral("shown as a guess"), 17);
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        out << QStringLiteral("%1 %2 %3 %4 %5\n").arg(it.key(), -10).arg(it->files, 6).arg(it->encoding, 15)
                   .arg(it->text, 11).arg(it->guesses, 17);
    return 0;
}
