#ifndef RUNSESSION_H
#define RUNSESSION_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "outputformat.h"

class ProcessRunner;
class RunProcess;

// The run in progress: the folder it runs in (the pane's locations are
// relative to it), its stages (a build, then the program), the program that
// takes the input line's text, and whether 停止 ended it. A new run makes
// the handlers of an earlier one fall silent. A run goes on from begin() to
// finish(), through all its stages: what the input line sends meanwhile
// before the program is there (during its build) is kept for it.
class RunSession : public QObject
{
    Q_OBJECT

public:
    explicit RunSession(ProcessRunner *runner, QObject *parent = nullptr);

    // A new run in `directory`: whatever still runs is ended first.
    void begin(const QString &directory);
    // The run is over: its last line is written.
    void finish();
    // Between begin() and finish().
    bool isRunning() const { return running; }
    // The folder of the last run; empty before the first.
    QString directory() const { return folder; }

    // A stage of the current run, not yet started: the caller connects its
    // output, then starts it through the runner. `ended` hears how it ended,
    // unless a newer run has begun meanwhile; a stage that cannot start ends
    // with Ending::notStarted. The stage that `takesInput` gets what the
    // input line sends.
    RunProcess *createStage(const QString &program, bool takesInput,
                            const std::function<void(const OutputFormat::Ending &)> &ended);

    // 停止: every program of the run is asked to end, then killed.
    void stop(int graceMs);

    // A line for the program's standard input, kept for it while it has not
    // started; false when the run is over or its input was closed.
    bool sendInput(const QString &text);
    // The end of the program's input (Ctrl+D), after what was sent.
    bool closeInput();

signals:
    // begin() or finish().
    void runningChanged(bool running);

private:
    ProcessRunner *runner;
    QString folder;
    QPointer<RunProcess> inputProcess;
    // Counts runs: a finished handler of an earlier run does nothing.
    int serial = 0;
    bool stopped = false;
    bool running = false;
    // Sent before the program started, and whether its end was too.
    QByteArray pendingInput;
    bool inputClosed = false;
};

#endif
