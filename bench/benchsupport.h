#ifndef BENCHSUPPORT_H
#define BENCHSUPPORT_H

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>
#include <QVector>
#include <algorithm>

// What the benchmarks share: their own settings folder, the median of
// repeated timings, and ordinary Qt/C++ code repeated to a wanted size.
namespace BenchSupport {

// Headless unless a display is asked for, and with settings (and recovery
// journals) of its own in `home`, never the user's. Call before the application object is made.
inline void isolate(const QTemporaryDir &home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.path() + QStringLiteral("/state")));
}

inline double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

inline QString cppSample(int bytes)
{
    const QString unit = QStringLiteral(
        "#include <QString>\n"
        "/* A small class\n"
        "   spread over lines. */\n"
        "class Counter : public QObject\n"
        "{\n"
        "public:\n"
        "    explicit Counter(QObject *parent = nullptr) : QObject(parent) {}\n"
        "    int value() const { return m_value; } // the current count\n"
        "    void setName(const QString &name) { m_name = name + \"-\" + QString::number(m_value); }\n"
        "private:\n"
        "    unsigned long m_value = 0;\n"
        "    QString m_name;\n"
        "};\n"
        "\n"
        "static void tick(Counter *c, double step)\n"
        "{\n"
        "    for (int i = 0; i < 10; ++i)\n"
        "        c->setName(QStringLiteral(\"tick\"));\n"
        "}\n");
    QString text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes)
        text += unit;
    return text;
}

// Real C++: the system's libstdc++ headers (*.h and *.tcc under
// /usr/include/c++, in the order of their paths) one after another, again
// from the first when they run out, cut at `bytes` (UTF-8). The same input
// bench/run_peers.sh gives the peers.
inline QByteArray systemCpp(qint64 bytes)
{
    QStringList files;
    QDirIterator it(QStringLiteral("/usr/include/c++"), {QStringLiteral("*.h"), QStringLiteral("*.tcc")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    std::sort(files.begin(), files.end());
    QByteArray text;
    text.reserve(int(bytes));
    while (!files.isEmpty() && text.size() < bytes) {
        for (const QString &name : files) {
            QFile in(name);
            if (in.open(QIODevice::ReadOnly))
                text += in.readAll();
            if (text.size() >= bytes)
                break;
        }
    }
    text.truncate(int(bytes));
    return text;
}

// Milliseconds on a started timer.
inline double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// A line of /proc/self/status ("VmHWM:", the peak; "VmRSS:", now) in MB.
inline long rssMb(const char *field = "VmHWM:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    return 0;
}

} // namespace BenchSupport

#endif
