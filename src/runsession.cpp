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
    pendingInput.clear();
    inputClosed = false;
    folder = directory;
    if (!running) {
        running = true;
        emit runningChanged(true);
    }
}

void RunSession::finish()
{
    inputProcess = nullptr;
    pendingInput.clear();
    if (!running)
        return;
    running = false;
    emit runningChanged(false);
}

RunProcess *RunSession::createStage(const QString &program, bool takesInput,
                                    const std::function<void(const OutputFormat::Ending &)> &ended)
{
    RunProcess *process = runner->create(folder);
    const int run = serial;
    auto clock = QSharedPointer<QElapsedTimer>::create();
    clock->start();
    connect(process, &QProcess::errorOccurred, this, [this, run, ended, program](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || run != serial)
            return;
        qDebug() << program << "did not start";
        OutputFormat::Ending ending;
        ending.notStarted = true;
        ending.stopped = stopped;
        ended(ending);
    });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, run, clock, ended, program](int exitCode, QProcess::ExitStatus status) {
                qDebug() << program << exitCode << status;
                if (run != serial)
                    return;
                OutputFormat::Ending ending;
                ending.crashed = status == QProcess::CrashExit;
                ending.exitCode = exitCode;
                ending.milliseconds = clock->elapsed();
                ending.stopped = stopped;
                ended(ending);
            });
    if (takesInput) {
        inputProcess = process;
        // What was typed during the build, as a terminal would keep it.
        connect(process, &QProcess::started, this, [this, process] {
            if (process != inputProcess)
                return;
            if (!pendingInput.isEmpty())
                process->write(pendingInput);
            pendingInput.clear();
            if (inputClosed)
                process->closeWriteChannel();
        });
    }
    return process;
}

void RunSession::stop(int graceMs)
{
    if (!runner->isBusy())
        return;
    stopped = true;
    runner->stopAll(graceMs);
}

bool RunSession::sendInput(const QString &text)
{
    if (!running || inputClosed)
        return false;
    if (inputProcess && inputProcess->state() == QProcess::Running)
        inputProcess->write(text.toUtf8());
    else
        pendingInput += text.toUtf8();
    return true;
}

bool RunSession::closeInput()
{
    if (!running || inputClosed)
        return false;
    inputClosed = true;
    if (inputProcess && inputProcess->state() == QProcess::Running)
        inputProcess->closeWriteChannel();
    return true;
}
