#ifndef OUTPUTWRITER_H
#define OUTPUTWRITER_H

#include "outputpane.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVector>

class QTextBrowser;
class QTextCursor;

// Writes a run's text into the output pane. Text is collected as it comes
// and put in at most once every 50 ms, as much at a time as the pane takes
// in about 20 ms, so that the editor stays responsive and the program is
// never held up by the pane. The pane keeps the last `limit` characters:
// older output is dropped, and its first line says how much. The view
// follows new output unless the user has scrolled up.
class OutputWriter : public QObject
{
    Q_OBJECT

public:
    explicit OutputWriter(QTextBrowser *pane, QObject *parent = nullptr);

    // How many megabytes of output the pane keeps.
    void setLimitMB(int megabytes);
    int limitMB() const { return limitMegabytes; }

    // Empties the pane and forgets what was waiting: a new run.
    void clear();
    // Text of a channel, as it came (any piece of a line).
    void add(OutputPane::Channel channel, const QString &text);
    // A whole line of the run's own (Channel::Note) or of the user's input.
    void addLine(const QString &text, OutputPane::Channel channel = OutputPane::Channel::Note);

    // Whether text is still waiting to go into the pane.
    bool hasPending() const { return !pending.isEmpty(); }
    // Puts everything that waits into the pane now.
    void flush();

private:
    struct Piece
    {
        OutputPane::Channel channel;
        QString text;
    };
    void schedule();
    void insertSome();
    void dropOldest(qint64 characters);
    void insertRuns(QTextCursor &cursor, const QVector<OutputPane::Run> &runs);
    void trimPane();
    void showCut();
    OutputPane::Formatter &formatterFor(OutputPane::Channel channel);
    qint64 limit() const;

    QTextBrowser *pane;
    QTimer timer;
    QElapsedTimer sinceInsert;
    QVector<Piece> pending;
    qint64 pendingCharacters = 0;
    // Characters put in per turn: grows or shrinks so that a turn takes
    // about 20 ms.
    int chunk = 256 * 1024;
    int limitMegabytes = 4;
    qint64 cutCharacters = 0;
    bool cutChanged = false;
    bool hasCutLine = false;
    // Whether the text added last ended its line.
    bool lineStart = true;
    // Whether the view is at the end, following new output.
    bool following = true;
    OutputPane::Formatter output{OutputPane::Channel::Output};
    OutputPane::Formatter error{OutputPane::Channel::Error};
    OutputPane::Formatter input{OutputPane::Channel::Input};
    OutputPane::Formatter note{OutputPane::Channel::Note};
};

#endif
