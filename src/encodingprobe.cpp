#include "encodingprobe.h"

#include <QProcess>
#include <QTextCodec>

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

QTextCodec *codecFor(const QString &encoding)
{
    if (encoding == QLatin1String("US-ASCII"))
        return QTextCodec::codecForName("UTF-8");
    return QTextCodec::codecForName(encoding.toLatin1());
}

} // namespace EncodingProbe
