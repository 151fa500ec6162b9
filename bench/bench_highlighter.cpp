// How much colouring adds to loading a large C++ file: the time of
// setPlainText on a bare editor against the time the highlighter then takes
// over the whole document. Run: bench_highlighter [megabytes] [rounds]
// With a third argument "line", the code is one long line (line breaks and
// tabs turned into blanks, as in minified code, its "//" comments left out
// so that the rest is not one comment): the colouring of the whole line,
// and of it again after a key typed in its middle, as each keystroke does.
// With a fourth argument "headers", the line is made of the system's C++
// headers instead (comments and all), and timed beside the same headers
// with their comments taken out first.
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

namespace {

// C++ without its /* */ and // comments (string and character literals
// kept as they are, so that a "/*" inside one stays).
QByteArray withoutComments(const QByteArray &code)
{
    QByteArray out;
    out.reserve(code.size());
    for (int i = 0; i < code.size(); ++i) {
        const char c = code.at(i);
        const char next = i + 1 < code.size() ? code.at(i + 1) : '\0';
        if (c == '/' && next == '*') {
            const int end = code.indexOf("*/", i + 2);
            i = end < 0 ? code.size() : end + 1;
            out += ' ';
        } else if (c == '/' && next == '/') {
            const int end = code.indexOf('\n', i);
            i = (end < 0 ? code.size() : end) - 1;
        } else if (c == '"' || c == '\'') {
            int j = i + 1;
            while (j < code.size() && code.at(j) != c && code.at(j) != '\n')
                j += code.at(j) == '\\' ? 2 : 1;
            out += code.mid(i, j + 1 - i);
            i = j;
        } else {
            out += c;
        }
    }
    return out;
}

struct Timings {
    double open;
    double key;
    double bare;
};

// Colouring `line` whole, a key typed into its middle, and the same key
// without colouring; medians of `rounds`.
Timings timeLine(const QString &line, int rounds)
{
    QVector<double> open, key, bare;
    for (int round = 0; round < rounds; ++round) {
        QPlainTextEdit editor;
        editor.setPlainText(line);
        QElapsedTimer timer;
        timer.start();
        auto *highlighter = new Highlighter(editor.document());
        highlighter->rehighlight();
        open.append(timer.nsecsElapsed() / 1e6);
        QTextCursor cursor(editor.document());
        cursor.setPosition(line.size() / 2);
        timer.restart();
        cursor.insertText(QStringLiteral("x"));
        key.append(timer.nsecsElapsed() / 1e6);
        QPlainTextEdit plain;
        plain.setPlainText(line);
        QTextCursor plainCursor(plain.document());
        plainCursor.setPosition(line.size() / 2);
        timer.restart();
        plainCursor.insertText(QStringLiteral("x"));
        bare.append(timer.nsecsElapsed() / 1e6);
    }
    return {BenchSupport::median(open), BenchSupport::median(key), BenchSupport::median(bare)};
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
    const bool oneLine = args.value(3) == QLatin1String("line");
    const bool headers = args.value(4) == QLatin1String("headers");
    QString text = BenchSupport::cppSample(megabytes * 1024 * 1024);
    if (oneLine && headers) {
        // As minified code is: line breaks and tabs blanks. The same code
        // without its comments is cut to the same length.
        const QByteArray code = BenchSupport::systemCpp(qint64(megabytes) * 4 * 1024 * 1024);
        const auto oneLineOf = [megabytes](QByteArray bytes) {
            bytes.replace('\n', ' ').replace('\t', ' ');
            bytes.truncate(megabytes * 1024 * 1024);
            return QString::fromUtf8(bytes);
        };
        struct Case {
            const char *name;
            QString line;
        };
        const Case cases[] = {{"with_comments", oneLineOf(code)}, {"without_comments", oneLineOf(withoutComments(code))}};
        double with = 0;
        for (const Case &c : cases) {
            const Timings t = timeLine(c.line, rounds);
            std::printf("%s: line_chars=%d rounds=%d comments=%d colour_line_ms=%.1f keystroke_ms=%.1f "
                        "keystroke_uncoloured_ms=%.1f",
                        c.name, int(c.line.size()), rounds, int(c.line.count(QLatin1String("/*"))), t.open, t.key,
                        t.bare);
            if (with > 0)
                std::printf(" with_against_without=%.2f (target at most 2)", with / t.open);
            std::printf("\n");
            with = t.open;
        }
        return 0;
    }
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
