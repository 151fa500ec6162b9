#ifndef RUNSESSION_H
#define RUNSESSION_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "outputpane.h"

class ProcessRunner;
class RunProcess;

// The run in progress: the folder it runs in (the pane's locations are
// relative to it), its stages (a build, then the program), the program that
// takes the input line's text, and whether 停止 ended it. A new run makes
// the handlers of an earlier one fall silent.
class RunSession : public QObject
{
    Q_OBJECT

public:
    explicit RunSession(ProcessRunner *runner, QObject *parent = nullptr);

    // A new run in `directory`: whatever still runs is ended first.
    void begin(const QString &directory);
    // The folder of the last run; empty before the first.
    QString directory() const { return folder; }

    // A stage of the current run, not yet started: the caller connects its
    // output, then starts it through the runner. `ended` hears how it ended,
    // unless a newer run has begun meanwhile. The stage that `takesInput`
    // gets what the input line sends.
    RunProcess *createStage(const QString &program, bool takesInput,
                            const std::function<void(const OutputPane::Ending &)> &ended);

    // 停止: every program of the run is asked to end, then killed.
    void stop(int graceMs);

    // Whether the program that takes input is running.
    bool takesInput() const;
    // A line for the program's standard input; false when none takes it.
    bool sendInput(const QString &text);
    // The end of the program's input (Ctrl+D).
    bool closeInput();

private:
    ProcessRunner *runner;
    QString folder;
    QPointer<RunProcess> inputProcess;
    // Counts runs: a finished handler of an earlier run does nothing.
    int serial = 0;
    bool stopped = false;
};

#endif
