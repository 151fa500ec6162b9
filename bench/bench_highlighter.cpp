// How much colouring adds to loading a large C++ file: the time of
// setPlainText on a bare editor against the time the highlighter then takes
// over the whole document. Run: bench_highlighter [megabytes] [rounds]
#include "highlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstdio>

namespace {

// A few hundred bytes of ordinary Qt/C++ code, repeated to the wanted size.
QString sampleSource(int megabytes)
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
    const int target = megabytes * 1024 * 1024;
    text.reserve(target + unit.size());
    while (text.size() < target)
        text += unit;
    return text;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int megabytes = args.value(1, QStringLiteral("4")).toInt();
    const int rounds = args.value(2, QStringLiteral("5")).toInt();
    const QString text = sampleSource(megabytes);

    QVector<double> load, colour;
    for (int round = 0; round < rounds; ++round) {
        QPlainTextEdit editor;
        QElapsedTimer timer;
        timer.start();
        editor.setPlainText(text);
        load.append(timer.nsecsElapsed() / 1e6);

        timer.restart();
        auto *highlighter = new Highlighter(editor.document());
        highlighter->rehighlight();
        colour.append(timer.nsecsElapsed() / 1e6);
    }
    const double loadMs = median(load);
    const double colourMs = median(colour);
    std::printf("text_mb=%d rounds=%d set_plain_text_ms=%.1f highlight_ms=%.1f added_ratio=%.2f\n",
                megabytes, rounds, loadMs, colourMs, colourMs / loadMs);
    return 0;
}
