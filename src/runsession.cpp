#include "runsession.h"

#include "processrunner.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSharedPointer>

RunSession::RunSession(ProcessRunner *runner, QObject *parent)
    : QObject(parent)
    , runner(runner)
{
}

void RunSession::begin(const QString &directory)
{
    // One run at a time: the one still going ends first, and nothing of it
    // is heard any more.
    if (runner->isBusy())
        runner->endAll();
    ++serial;
    stopped = false;
    inputProcess = nullptr;
    folder = directory;
}

RunProcess *RunSession::createStage(const QString &program, bool takesInput,
                                    const std::function<void(const OutputPane::Ending &)> &ended)
{
    RunProcess *process = runner->create(folder);
    const int run = serial;
    auto clock = QSharedPointer<QElapsedTimer>::create();
    clock->start();
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, run, clock, ended, program](int exitCode, QProcess::ExitStatus status) {
                qDebug() << program << exitCode << status;
                if (run != serial)
                    return;
                OutputPane::Ending ending;
                ending.crashed = status == QProcess::CrashExit;
                ending.exitCode = exitCode;
                ending.milliseconds = clock->elapsed();
                ending.stopped = stopped;
                ended(ending);
            });
    if (takesInput)
        inputProcess = process;
    return process;
}

void RunSession::stop(int graceMs)
{
    if (!runner->isBusy())
        return;
    stopped = true;
    runner->stopAll(graceMs);
}

bool RunSession::takesInput() const
{
    return inputProcess && inputProcess->state() != QProcess::NotRunning;
}

bool RunSession::sendInput(const QString &text)
{
    if (!inputProcess || inputProcess->state() != QProcess::Running)
        return false;
    inputProcess->write(text.toUtf8());
    return true;
}

bool RunSession::closeInput()
{
    if (!inputProcess || inputProcess->state() != QProcess::Running)
        return false;
    inputProcess->closeWriteChannel();
    return true;
}
