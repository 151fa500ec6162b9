#include "processrunner.h"

#include <QElapsedTimer>
#include <QTextDecoder>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

RunProcess::RunProcess()
    : outputDecoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
    , errorDecoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
{
}

QString RunProcess::readOutputText()
{
    return outputDecoder->toUnicode(readAllStandardOutput());
}

QString RunProcess::readErrorText()
{
    return errorDecoder->toUnicode(readAllStandardError());
}

// Runs in the child between fork and exec.
void RunProcess::setupChildProcess()
{
    ::setpgid(0, 0);
}

void RunProcess::end(int graceMs)
{
    const qint64 pid = processId();
    if (state() == QProcess::NotRunning || pid <= 0)
        return;
    ::kill(-pid_t(pid), SIGTERM);
    if (!waitForFinished(graceMs)) {
        ::kill(-pid_t(pid), SIGKILL);
        waitForFinished(1000);
    }
}

ProcessRunner::ProcessRunner(QObject *parent)
    : QObject(parent)
{
}

ProcessRunner::~ProcessRunner()
{
    endAll();
}

RunProcess *ProcessRunner::create(const QString &directory)
{
    auto *process = new RunProcess;
    process->setWorkingDirectory(directory);
    // deleteLater() only posts the deletion: the caller's own handlers of
    // finished() still run.
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
            &QObject::deleteLater);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        emit failedToStart(process->program(), process->errorString());
        process->deleteLater();
    });
    processes.removeAll(nullptr);
    processes.append(process);
    return process;
}

void ProcessRunner::start(RunProcess *process, const QString &program, const QStringList &arguments)
{
    process->start(program, arguments, QIODevice::ReadWrite);
}

void ProcessRunner::endAll()
{
    for (const QPointer<RunProcess> &process : qAsConst(processes)) {
        if (process) {
            // Its finished() may no longer reach a window that is closing.
            process->disconnect();
            process->end(500);
            delete process;
        }
    }
    processes.clear();
}

bool ProcessRunner::isBusy() const
{
    for (const QPointer<RunProcess> &process : processes) {
        if (process && process->state() != QProcess::NotRunning)
            return true;
    }
    return false;
}
