#ifndef OUTPUTWRITER_H
#define OUTPUTWRITER_H

#include "outputformat.h"

#include <QElapsedTimer>
#include <QObject>
#include <QScopedPointer>
#include <QTextDecoder>
#include <QTimer>
#include <QVector>

class QTextBrowser;
class QTextCursor;
class QTextDecoder;

// Writes a run's output into the output pane. The bytes are collected as
// they come (UTF-8, decoded only when they go in) and put in at most once
// every 50 ms, as much at a time as the pane takes in about 20 ms, so that
// the editor stays responsive and the program is not held up by the pane;
// once no program writes, turn after turn.
// While a program writes faster than that, only the latest part goes in,
// every 250 ms, with a line where output was left out. The pane keeps the
// last `limit` megabytes, and at most 16,000 lines a megabyte: older output
// is dropped, and its first line says how much was left out in all. A line
// costs the pane more than its bytes do, so both bound the work of a turn,
// and short lines share a paragraph of the pane.
// The view follows new output unless the user has scrolled up.
class OutputWriter : public QObject
{
    Q_OBJECT

public:
    explicit OutputWriter(QTextBrowser *pane, QObject *parent = nullptr);

    // How many megabytes of output the pane keeps.
    void setLimitMB(int megabytes);
    int limitMB() const { return limitMegabytes; }
    // How many lines the pane keeps.
    int limitLines() const { return limitMegabytes * linesPerMegabyte; }
    static const int linesPerMegabyte = 16000;

    // Empties the pane and forgets what was waiting: a new run.
    void clear();
    // Output of a channel as it came (any piece of a line, even of a
    // character).
    void add(OutputFormat::Channel channel, const QByteArray &bytes);
    void add(OutputFormat::Channel channel, const QString &text) { add(channel, text.toUtf8()); }
    // Whether a program is writing: only then may output be left out to
    // catch up with it.
    void setStreaming(bool streaming);
    // A whole line of the run's own (Channel::Note) or of the user's input.
    void addLine(const QString &text, OutputFormat::Channel channel = OutputFormat::Channel::Note);
    // Lines already formatted (links of their own, as find in files makes):
    // their text should end with a line break, and a few hundred lines go
    // in one piece.
    void addRuns(const QVector<OutputFormat::Run> &runs);

    // Whether text is still waiting to go into the pane.
    bool hasPending() const;
    // Puts everything that waits into the pane now.
    void flush();

signals:
    // The pane was emptied for something new.
    void cleared();

private:
    struct Piece
    {
        OutputFormat::Channel channel;
        QByteArray bytes;
        // Formatted already: goes in whole, as these runs; `bytes` is their
        // text, for the counts.
        QVector<OutputFormat::Run> runs;
    };
    void schedule();
    void insertSome();
    qint64 dropOldest(qint64 bytes);
    qint64 dropOldestLines(qint64 lines);
    qint64 pendingWork() const;
    void insertRuns(QTextCursor &cursor, const QVector<OutputFormat::Run> &runs);
    QString shareParagraphs(QString text);
    bool trimPane();
    void showCut();
    OutputFormat::Formatter &formatterFor(OutputFormat::Channel channel);
    QTextDecoder *decoderFor(OutputFormat::Channel channel);
    void resetDecoders();
    qint64 limit() const;

    QTextBrowser *pane;
    QTimer timer;
    QElapsedTimer sinceInsert;
    QVector<Piece> pending;
    qint64 pendingBytes = 0;
    qint64 pendingLines = 0;
    // Work put in per turn, in bytes and a share for every line: grows or
    // shrinks so that a turn takes about 20 ms.
    int chunk = 16 * 1024;
    int interval = 50;
    bool streaming = false;
    int limitMegabytes = 4;
    qint64 cutCharacters = 0;
    bool cutChanged = false;
    bool hasCutLine = false;
    // Short lines share a paragraph: the length of the last one, and how
    // many line separators part lines inside paragraphs.
    int paragraphLength = 0;
    qint64 lineSeparators = 0;
    // Whether the text added last ended its line.
    bool lineStart = true;
    // Whether the view is at the end, following new output.
    bool following = true;
    OutputFormat::Formatter output{OutputFormat::Channel::Output};
    OutputFormat::Formatter error{OutputFormat::Channel::Error};
    OutputFormat::Formatter input{OutputFormat::Channel::Input};
    OutputFormat::Formatter note{OutputFormat::Channel::Note};
    // One decoder a channel: a character split between two reads is still
    // one character.
    QScopedPointer<QTextDecoder> decoders[4];
};

#endif
