#include "outputformat.h"

#include <cstring>

namespace OutputFormat {

namespace {

// An escape sequence longer than this is not one: it is dropped rather
// than held back for ever.
const int longestEscape = 256;

// The 16 colours of SGR 30-37 and 90-97, as xterm shows them.
const int basicColours[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd, 0x00cdcd, 0xe5e5e5,
                              0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};

// A colour of the 256-colour palette (SGR 38;5;n).
int paletteColour(int n)
{
    if (n < 16)
        return basicColours[qMax(0, n)];
    if (n < 232) {
        // The 6x6x6 cube: red, green and blue are the base-6 digits of i. For n = 196, i is 180,
        // the digits are 5, 0, 0 and the colour is 0xff0000.
        const int i = n - 16;
        // The steps are uneven: 0 stays 0, 1 gives 95, and each further one adds 40, up to 255.
        auto level = [](int v) { return v == 0 ? 0 : 55 + v * 40; };
        return (level(i / 36) << 16) | (level(i / 6 % 6) << 8) | level(i % 6);
    }
    // Greys run from 8 (n = 232) to 238 (n = 255); the cap at 255 keeps a larger number from
    // spilling out of its byte.
    const int grey = 8 + (qMin(n, 255) - 232) * 10;
    return (grey << 16) | (grey << 8) | grey;
}

// Whether indexOfColumn counts two columns for a code point. It takes a full code point, so
// surrogate pairs must be joined before the call.
bool isWide(uint ucs)
{
    return (ucs >= 0x1100 && ucs <= 0x115F) || (ucs >= 0x2E80 && ucs <= 0x303E) || (ucs >= 0x3041 && ucs <= 0x33FF)
           || (ucs >= 0x3400 && ucs <= 0x4DBF) || (ucs >= 0x4E00 && ucs <= 0x9FFF)
           || (ucs >= 0xA000 && ucs <= 0xA4CF) || (ucs >= 0xAC00 && ucs <= 0xD7A3)
           || (ucs >= 0xF900 && ucs <= 0xFAFF) || (ucs >= 0xFE30 && ucs <= 0xFE4F)
           || (ucs >= 0xFF00 && ucs <= 0xFF60) || (ucs >= 0xFFE0 && ucs <= 0xFFE6)
           || (ucs >= 0x1F300 && ucs <= 0x1F64F) || (ucs >= 0x1F900 && ucs <= 0x1F9FF)
           || (ucs >= 0x20000 && ucs <= 0x3FFFD);
}

QString seconds(qint64 milliseconds)
{
    return QString::number(double(milliseconds) / 1000.0, 'f', 2);
}

} // namespace

Formatter::Formatter(Channel channel)
    : channel(channel)
{
}

// Applies the parameters between "ESC[" and "m" to the current style, left to right, so a later
// code wins over an earlier one. Codes without a branch here leave the style alone.
void Formatter::applySgr(const QStringRef &parameters)
{
    const QVector<QStringRef> fields = parameters.split(QLatin1Char(';'));
    for (int i = 0; i < fields.size(); ++i) {
        // An empty field counts as 0: "ESC[m" splits into one empty field and so resets the style.
        const int code = fields.at(i).isEmpty() ? 0 : fields.at(i).toInt();
        if (code == 0) {
            style = Style();
        } else if (code == 1) {
            style.bold = true;
        } else if (code == 3) {
            style.italic = true;
        } else if (code == 4) {
            style.underline = true;
        } else if (code == 22) {
            style.bold = false;
        } else if (code == 23) {
            style.italic = false;
        } else if (code == 24) {
            style.underline = false;
        } else if (code >= 30 && code <= 37) {
            style.foreground = basicColours[code - 30];
        } else if (code >= 90 && code <= 97) {
            style.foreground = basicColours[code - 90 + 8];
        } else if (code == 39) {
            style.foreground = -1;
        } else if (code >= 40 && code <= 47) {
            style.background = basicColours[code - 40];
        } else if (code >= 100 && code <= 107) {
            style.background = basicColours[code - 100 + 8];
        } else if (code == 49) {
            style.background = -1;
        } else if (code == 38 || code == 48) {
            int colour = -1;
            // The colour's arguments are consumed with it, or they would be read as codes of their
            // own: in "38;5;1" the 1 would turn on bold.
            if (i + 2 < fields.size() && fields.at(i + 1) == QLatin1String("5")) {
                colour = paletteColour(fields.at(i + 2).toInt());
                i += 2;
            } else if (i + 4 < fields.size() && fields.at(i + 1) == QLatin1String("2")) {
                colour = (qBound(0, fields.at(i + 2).toInt(), 255) << 16)
                         | (qBound(0, fields.at(i + 3).toInt(), 255) << 8) | qBound(0, fields.at(i + 4).toInt(), 255);
                i += 4;
            } else {
                // Without a complete colour the remaining fields can't be told from its arguments,
                // so they are all dropped.
                break;
            }
            (code == 38 ? style.foreground : style.background) = colour;
        }
    }
}

// Calls `segment` in text order while `style` still holds what applies to that stretch, so the
// callback must read `style` at once. An unfinished escape is kept from its ESC on and parsed
// again from there, in front of the next input.
template<typename Segment>
void Formatter::scan(const QString &input, Segment segment)
{
    const QString text = partialEscape.isEmpty() ? input : partialEscape + input;
    partialEscape.clear();
    const int n = text.size();
    if (n == 0)
        return;
    // The last piece ended in "\r". If this one starts with "\n", that character makes the line
    // break itself; otherwise the return stood alone and becomes a break now. An empty piece has
    // returned above and leaves the question open.
    if (pendingReturn) {
        pendingReturn = false;
        if (text.at(0) != QLatin1Char('\n'))
            segment(QStringLiteral("\n"));
    }
    int from = 0;
    auto flush = [&](int to) {
        if (to > from)
            segment(from == 0 && to == n ? text : text.mid(from, to - from));
    };
    auto holdBack = [&](int at) {
        if (n - at <= longestEscape)
            partialEscape = text.mid(at);
    };
    for (int i = 0; i < n; ++i) {
        const ushort c = text.at(i).unicode();
        if (c >= 0x20 || c == '\t' || c == '\n')
            continue;
        // The text before a control character must go out before applySgr runs, or it would get
        // the new style.
        flush(i);
        if (c == 0x1b) {
            if (i + 1 >= n) {
                holdBack(i);
                return;
            }
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('[')) {
                // CSI: parameters and intermediates, then a final byte.
                int j = i + 2;
                while (j < n && text.at(j).unicode() >= 0x20 && text.at(j).unicode() <= 0x3f)
                    ++j;
                if (j >= n) {
                    holdBack(i);
                    return;
                }
                if (text.at(j) == QLatin1Char('m'))
                    applySgr(text.midRef(i + 2, j - i - 2));
                i = j;
            } else if (next == QLatin1Char(']')) {
                // OSC (a window title, a hyperlink): up to BEL or ESC "\".
                int j = i + 2;
                bool ended = false;
                for (; j < n; ++j) {
                    if (text.at(j).unicode() == 0x07) {
                        ended = true;
                        break;
                    }
                    // An ESC that is the last character is not a terminator yet: the loop runs out
                    // and the whole sequence is held back until its "\\" can be seen.
                    if (text.at(j).unicode() == 0x1b && j + 1 < n && text.at(j + 1) == QLatin1Char('\\')) {
                        ++j;
                        ended = true;
                        break;
                    }
                }
                if (!ended) {
                    holdBack(i);
                    return;
                }
                i = j;
            } else {
                ++i;
            }
        } else if (c == '\r') {
            // "\r\n" is one line break; a lone "\r" (a progress line) starts
            // a new line rather than writing over the last one.
            if (i + 1 < n) {
                // Before "\n" the "\r" is just skipped, and the "\n" goes out with the text that
                // follows.
                if (text.at(i + 1) != QLatin1Char('\n'))
                    segment(QStringLiteral("\n"));
            } else {
                pendingReturn = true;
            }
        }
        from = i + 1;
    }
    flush(n);
}

void Formatter::add(QVector<Run> &runs, const QString &text, const Style &s, const QString &href)
{
    if (text.isEmpty())
        return;
    Run run;
    run.channel = channel;
    run.foreground = s.foreground;
    run.background = s.background;
    run.bold = s.bold;
    run.italic = s.italic;
    run.underline = s.underline;
    run.href = href;
    // Text in the same style extends the last run, so the pieces scan cuts at dropped characters
    // are joined again.
    if (!runs.isEmpty() && runs.last().sameStyle(run)) {
        runs.last().text += text;
        return;
    }
    run.text = text;
    runs.append(run);
}

void Formatter::addLine(QVector<Run> &runs, const QVector<QPair<QString, Style>> &segments, bool fromLineStart)
{
    OutputLinks::Link link;
    // The link is searched for in the joined text, since colour changes can split a location over
    // several segments. The rest of a line begun in an earlier piece is not searched.
    if (fromLineStart) {
        QString plain;
        for (const auto &segment : segments)
            plain += segment.first;
        link = OutputLinks::findLink(plain);
    }
    if (link.start < 0) {
        for (const auto &segment : segments)
            add(runs, segment.first, segment.second, QString());
        return;
    }
    const QString href = OutputLinks::hrefFor(link.target);
    const int linkEnd = link.start + link.length;
    int at = 0;
    for (const auto &segment : segments) {
        const QString &t = segment.first;
        const int end = at + t.size();
        // Clamps the link to this segment. With segments of 5 and 10 characters and a link over
        // [0, 8), the first is linked whole; in the second a = 5 and b = 8, so 3 characters are
        // linked and 7 are plain. add ignores the empty parts.
        const int a = qBound(at, link.start, end);
        const int b = qBound(at, linkEnd, end);
        add(runs, t.mid(0, a - at), segment.second, QString());
        add(runs, t.mid(a - at, b - a), segment.second, href);
        add(runs, t.mid(b - at), segment.second, QString());
        at = end;
    }
}

QVector<Run> Formatter::format(const QString &text)
{
    QVector<Run> runs;
    if (channel != Channel::Error) {
        scan(text, [&](const QString &segment) { add(runs, segment, style, QString()); });
        if (!runs.isEmpty())
            atLineStart = runs.last().text.endsWith(QLatin1Char('\n'));
        return runs;
    }
    // Standard error goes line by line: a location link begins a line.
    QVector<QPair<QString, Style>> line;
    // False when the previous piece stopped in mid-line, so that the remainder is not taken for a
    // line of its own.
    bool lineFromStart = atLineStart;
    scan(text, [&](const QString &segment) {
        int from = 0;
        for (int nl = segment.indexOf(QLatin1Char('\n')); nl >= 0; nl = segment.indexOf(QLatin1Char('\n'), from)) {
            line.append({segment.mid(from, nl + 1 - from), style});
            addLine(runs, line, lineFromStart);
            line.clear();
            lineFromStart = true;
            from = nl + 1;
        }
        if (from < segment.size())
            line.append({segment.mid(from), style});
    });
    // An unfinished line is shown at once rather than held for its end. What follows it then no
    // longer starts a line.
    if (!line.isEmpty()) {
        addLine(runs, line, lineFromStart);
        lineFromStart = false;
    }
    atLineStart = lineFromStart;
    return runs;
}

void Formatter::skip(const QByteArray &bytes)
{
    // A held escape or return belongs to the text before the cut and must not be joined to what
    // comes after it.
    partialEscape.clear();
    pendingReturn = false;
    if (bytes.isEmpty())
        return;
    const char *data = bytes.constData();
    const char *end = data + bytes.size();
    for (const char *esc = static_cast<const char *>(std::memchr(data, 0x1b, size_t(end - data))); esc;
         esc = static_cast<const char *>(std::memchr(esc + 1, 0x1b, size_t(end - esc - 1)))) {
        // The shortest sequence that matters, "ESC[m", takes three bytes.
        if (end - esc < 3 || esc[1] != '[')
            continue;
        const char *p = esc + 2;
        while (p < end && uchar(*p) >= 0x20 && uchar(*p) <= 0x3f)
            ++p;
        if (p < end && *p == 'm') {
            const QString parameters = QString::fromLatin1(esc + 2, int(p - esc - 2));
            applySgr(QStringRef(&parameters));
        }
    }
    atLineStart = bytes.endsWith('\n');
}

// Walks the line keeping `display`, the 1-based column where the current character starts, and
// returns the first character that reaches past `column`. `tabWidth` must not be 0, as it is a
// divisor.
int indexOfColumn(const QString &line, int column, int tabWidth)
{
    int display = 1;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        int next;
        int units = 1;
        if (c == QLatin1Char('\t')) {
            // With a width of 8, a tab at column 1 or at column 8 makes the next character start
            // at column 9.
            next = ((display - 1) / tabWidth + 1) * tabWidth + 1;
        } else {
            uint ucs = c.unicode();
            if (c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
                ucs = QChar::surrogateToUcs4(c, line.at(i + 1));
                units = 2;
            }
            // Combining marks take no column, so the index returned is that of a character with a
            // width, not of a mark on it.
            const QChar::Category category = QChar::category(ucs);
            const int width = (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) ? 0
                              : isWide(ucs)                                                           ? 2
                                                                                                      : 1;
            next = display + width;
        }
        // Both columns of a wide character give its index, and a column below 1 gives that of the
        // line's first character with a width.
        if (column < next)
            return i;
        display = next;
        i += units - 1;
    }
    return line.size();
}

QString signalName(int signal)
{
    // sigabbrev_np gives the name without its prefix, "SEGV" for SIGSEGV, and null for an unknown
    // number.
    if (const char *abbreviation = ::sigabbrev_np(signal))
        return QLatin1String("SIG") + QString::fromLatin1(abbreviation);
    return QStringLiteral("信号 %1").arg(signal);
}

QString endLine(const Ending &e)
{
    const QString time = seconds(e.milliseconds);
    QString line = QStringLiteral("—— ");
    if (e.stopped)
        line += QStringLiteral("已停止：");
    const QString who = e.build ? QStringLiteral("编译") : QStringLiteral("程序");
    // The order matters: a start failure has no exit code or time to show, and a crash must come
    // before the build case because its exitCode is a signal number.
    if (e.notStarted)
        line += e.build ? QStringLiteral("无法启动编译") : QStringLiteral("无法启动程序");
    else if (e.crashed)
        line += QStringLiteral("%1被信号 %2 终止，用时 %3 秒").arg(who, signalName(e.exitCode), time);
    else if (e.build)
        line += QStringLiteral("编译失败，退出码 %1，用时 %2 秒").arg(e.exitCode).arg(time);
    else
        line += QStringLiteral("程序结束，退出码 %1，用时 %2 秒").arg(e.exitCode).arg(time);
    if (e.build)
        line += QStringLiteral("；没有运行");
    return line;
}

QString failedToStartLine(const QString &program, const QString &reason)
{
    return QStringLiteral("无法启动 ") + program + QLatin1String(": ") + reason;
}

QString notSavedLine(const QString &fileName)
{
    return QStringLiteral("“%1”没有保存：运行的是磁盘上的文件").arg(fileName);
}

QString nothingToRunLine(const QString &fileName)
{
    return QStringLiteral("“%1”没有可运行的命令：运行适用于 C、C++、Python、Shell、Java、Markdown 和 HTML 文件")
        .arg(fileName);
}

QString noOpenerLine(const QString &fileName)
{
    return QStringLiteral("没有可以打开“%1”的程序：需要桌面的默认程序打开器 xdg-open（软件包 xdg-utils）")
        .arg(fileName);
}

namespace {
QString megabytes(qint64 characters)
{
    // One decimal below 10 MB, none from there on: 1572864 characters give "1.5".
    const double mb = double(characters) / (1024.0 * 1024.0);
    return QString::number(mb, 'f', mb < 10 ? 1 : 0);
}
} // namespace

QString cutLine(qint64 characters, int limitMB, int limitLines)
{
    // Each arg() fills the lowest marker left, so the calls must keep the order of the markers.
    return QStringLiteral("…… 共略去约 %1 MB 的输出（输出窗口只保留最后 %2 MB 或 %3 行，可在“运行命令”中设置）")
        .arg(megabytes(characters))
        .arg(limitMB)
        .arg(limitLines);
}

QString gapLine(qint64 characters)
{
    return QStringLiteral("…… 程序输出太快，此处略去约 %1 MB ……").arg(megabytes(characters));
}

} // namespace OutputFormat
