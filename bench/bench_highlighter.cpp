// How much colouring adds to loading a large C++ file: the time of
// setPlainText on a bare editor against the time the highlighter then takes
// over the whole document. Run: bench_highlighter [megabytes] [rounds]
// With a third argument "line", the code is one long line (line breaks and
// tabs turned into blanks, as in minified code, its "//" comments left out
// so that the rest is not one comment): the colouring of the whole line,
// and of it again after a key typed in its middle, as each keystroke does.
// With a third argument "python", the text is Python coloured by its syntax
// definition (which also counts each line's folding regions).
#include "benchsupport.h"
#include "highlighter.h"
#include "languagehighlighter.h"
#include "languages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int megabytes = args.value(1, QStringLiteral("4")).toInt();
    const int rounds = args.value(2, QStringLiteral("5")).toInt();
    const bool oneLine = args.value(3) == QLatin1String("line");
    QString text = BenchSupport::cppSample(megabytes * 1024 * 1024);
    if (oneLine) {
        text.remove(QStringLiteral(" // the current count"));
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        QVector<double> open, key, bare;
        for (int round = 0; round < rounds; ++round) {
            QPlainTextEdit editor;
            editor.setPlainText(text);
            QElapsedTimer timer;
            timer.start();
            auto *highlighter = new Highlighter(editor.document());
            highlighter->rehighlight();
            open.append(timer.nsecsElapsed() / 1e6);
            // A key: the edited block is coloured again at once.
            QTextCursor cursor(editor.document());
            cursor.setPosition(text.size() / 2);
            timer.restart();
            cursor.insertText(QStringLiteral("x"));
            key.append(timer.nsecsElapsed() / 1e6);
            // The same key without colouring: what the text classes cost.
            QPlainTextEdit plain;
            plain.setPlainText(text);
            QTextCursor plainCursor(plain.document());
            plainCursor.setPosition(text.size() / 2);
            timer.restart();
            plainCursor.insertText(QStringLiteral("x"));
            bare.append(timer.nsecsElapsed() / 1e6);
        }
        std::printf("line_chars=%d rounds=%d comments=%d colour_line_ms=%.1f keystroke_ms=%.1f "
                    "keystroke_uncoloured_ms=%.1f\n",
                    int(text.size()), rounds, int(text.count(QLatin1String("/*"))), BenchSupport::median(open),
                    BenchSupport::median(key), BenchSupport::median(bare));
        return 0;
    }

    if (args.value(3) == QLatin1String("python")) {
        const QString unit = QStringLiteral("class Counter(object):\n"
                                            "    \"\"\"A small class\n"
                                            "    over lines.\"\"\"\n"
                                            "    def __init__(self, name):\n"
                                            "        self.name = name  # the current name\n"
                                            "        self.items = [1, 2, {'a': (3, 4)}]\n"
                                            "\n"
                                            "    def tick(self, step):\n"
                                            "        for i in range(10):\n"
                                            "            if i % 2:\n"
                                            "                print(\"tick\", self.name, i * step)\n"
                                            "\n");
        QString python;
        while (python.size() < megabytes * 1024 * 1024)
            python += unit;
        QVector<double> load, color;
        for (int round = 0; round < rounds; ++round) {
            QPlainTextEdit editor;
            QElapsedTimer timer;
            timer.start();
            editor.setPlainText(python);
            load.append(timer.nsecsElapsed() / 1e6);
            timer.restart();
            auto *highlighter = new LanguageHighlighter(Languages::definition(QStringLiteral("Python")), editor.document());
            highlighter->rehighlight();
            color.append(timer.nsecsElapsed() / 1e6);
        }
        std::printf("python_mb=%d rounds=%d set_plain_text_ms=%.1f highlight_ms=%.1f added_ratio=%.2f\n", megabytes,
                    rounds, BenchSupport::median(load), BenchSupport::median(color),
                    BenchSupport::median(color) / BenchSupport::median(load));
        return 0;
    }

    QVector<double> load, color;
    for (int round = 0; round < rounds; ++round) {
        QPlainTextEdit editor;
        QElapsedTimer timer;
        timer.start();
        editor.setPlainText(text);
        load.append(timer.nsecsElapsed() / 1e6);

        timer.restart();
        auto *highlighter = new Highlighter(editor.document());
        highlighter->rehighlight();
        color.append(timer.nsecsElapsed() / 1e6);
    }
    const double loadMs = BenchSupport::median(load);
    const double colorMs = BenchSupport::median(color);
    std::printf("text_mb=%d rounds=%d set_plain_text_ms=%.1f highlight_ms=%.1f added_ratio=%.2f\n",
                megabytes, rounds, loadMs, colorMs, colorMs / loadMs);
    return 0;
}
