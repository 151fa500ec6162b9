#ifndef OUTPUTFORMAT_H
#define OUTPUTFORMAT_H

#include <QString>
#include <QVector>

#include "outputlinks.h"

// The output pane's formatter: a run's output turned into runs of styled
// text (the pane's HTML), with the location links of OutputLinks, and the
// run's own lines. Nothing here touches a widget: the pane's writer
// (OutputWriter) inserts the runs.
namespace OutputFormat {

// Where a piece of text comes from: the program's standard output or
// standard error, what the user typed for it, or the run's own lines (the
// command it starts, how it ended).
enum class Channel { Output, Error, Input, Note };

// A stretch of text in one style. Colours are 0xRRGGBB, or -1 for the
// pane's own.
struct Run
{
    QString text;
    Channel channel = Channel::Output;
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // A location link: its target (see parseLocation); empty for none.
    QString href;

    bool sameStyle(const Run &other) const
    {
        return channel == other.channel && foreground == other.foreground && background == other.background
               && bold == other.bold && italic == other.italic && underline == other.underline
               && href == other.href;
    }
};

// Turns one channel's text into runs, piece by piece, as it arrives: ANSI
// SGR colours become styles and every other escape sequence is dropped
// (also one split between two pieces), "\r\n" is one line break, other
// control characters but tabs are dropped. On standard error, compiler
// and interpreter locations at the start of a line become links.
class Formatter
{
public:
    explicit Formatter(Channel channel = Channel::Output);

    QVector<Run> format(const QString &text);
    // Takes in output that is not shown (cut for the pane's size), so that
    // the colours of what follows stay right: only its escape sequences
    // are read.
    void skip(const QByteArray &bytes);

private:
    struct Style
    {
        int foreground = -1;
        int background = -1;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };
    void applySgr(const QStringRef &parameters);
    void addLine(QVector<Run> &runs, const QVector<QPair<QString, Style>> &segments, bool fromLineStart);
    void add(QVector<Run> &runs, const QString &text, const Style &style, const QString &href);
    // Walks the text; `segment` gets the plain text between escapes, the
    // escapes change `style`.
    template<typename Segment>
    void scan(const QString &text, Segment segment);

    Channel channel;
    Style style;
    QString partialEscape;
    bool pendingReturn = false;
    bool atLineStart = true;
};

// The index in `line` of gcc's column `column`: gcc counts display columns,
// a tab reaching to the next multiple of `tabWidth` and a wide (CJK)
// character taking two. Past the end: the line's length.
int indexOfColumn(const QString &line, int column, int tabWidth = 8);

// The name of a signal ("SIGSEGV"), or "信号 N" for one without a name.
QString signalName(int signal);

// How a program or a build ended, for the run's last line.
struct Ending
{
    bool build = false;    // a compiler: it failed, the program is not run
    bool crashed = false;  // ended by a signal (exitCode holds it)
    int exitCode = 0;
    qint64 milliseconds = 0;
    bool stopped = false;  // by 停止
    bool notStarted = false; // it could not be started
};
QString endLine(const Ending &ending);

// The line shown when a program could not be started.
QString failedToStartLine(const QString &program, const QString &reason);
// The line for a modified document that was not saved before its run.
QString notSavedLine(const QString &fileName);
// The line for a file of a kind that has nothing to run.
QString nothingToRunLine(const QString &fileName);
// The line for an HTML file when no program opens it.
QString noOpenerLine(const QString &fileName);
// The first line of a pane that had to leave output out.
QString cutLine(qint64 characters, int limitMB, int limitLines);
// The line where output was left out to catch up with a fast program.
QString gapLine(qint64 characters);

} // namespace OutputFormat

#endif
