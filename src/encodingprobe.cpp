#include "encodingprobe.h"

#include "textfile.h"

#include <QProcess>
#include <QTextCodec>

#include <algorithm>
#include <uchardet.h>

namespace EncodingProbe {

QString probe(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("file"),
                  {QStringLiteral("--mime-encoding"), QStringLiteral("--"), path});
    process.waitForFinished(30000);
    return encodingFromOutput(QString::fromUtf8(process.readAllStandardOutput()), path);
}

QString encodingFromOutput(const QString &output, const QString &path)
{
    const QString separator = QStringLiteral(": ");
    QString name;
    if (output.startsWith(path + separator)) {
        name = output.mid(path.length() + separator.length());
    } else {
        // The probe may print the path in another form (escaped, say):
        // fall back to the text after the first ": ".
        const int at = output.indexOf(separator);
        name = at >= 0 ? output.mid(at + separator.length()) : output.mid(1);
    }
    return name.remove(QLatin1Char('\n')).toUpper();
}

QByteArray eastAsianGuess(const QByteArray &bytes)
{
    uchardet_t detector = uchardet_new();
    QByteArray name;
    if (uchardet_handle_data(detector, bytes.constData(), size_t(bytes.size())) == 0) {
        uchardet_data_end(detector);
        name = QByteArray(uchardet_get_charset(detector)).toUpper();
    }
    uchardet_delete(detector);
    static const QList<QByteArray> eastAsian = {"GB18030", "BIG5", "EUC-JP", "SHIFT_JIS", "EUC-KR"};
    return eastAsian.contains(name) ? name : QByteArray();
}

Choice choose(const QString &probed, const QByteArray &bytes)
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    if (probed == QLatin1String("US-ASCII")) {
        // The probe looks at the start only; what follows may be UTF-8.
        const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
        return {utf8, ascii ? probed : QStringLiteral("UTF-8")};
    }
    QTextCodec *codec = QTextCodec::codecForName(probed.toLatin1());
    if (!codec || probed == QLatin1String("ISO-8859-1")) {
        const QByteArray guess = eastAsianGuess(bytes);
        QTextCodec *guessed = guess.isEmpty() ? nullptr : QTextCodec::codecForName(guess);
        if (guessed && TextFile::decodesCleanly(bytes, guessed))
            return {guessed, QString::fromLatin1(guess)};
    }
    if (!codec)
        return {utf8, QStringLiteral("UTF-8")}; // "binary", or a name Qt does not know
    return {codec, probed};
}

} // namespace EncodingProbe
