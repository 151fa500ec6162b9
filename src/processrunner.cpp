#include "processrunner.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// Runs in the child between fork and exec.
void RunProcess::setupChildProcess()
{
    ::setpgid(0, 0);
    // Standard output and error are the pipes to the editor by now; the
    // size is the pipe's, for both ends. Where it cannot grow, it stays.
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    ::fcntl(STDERR_FILENO, F_SETPIPE_SZ, 1 << 20);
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

void RunProcess::stop(int graceMs)
{
    const qint64 pid = processId();
    if (state() == QProcess::NotRunning || pid <= 0)
        return;
    ::kill(-pid_t(pid), SIGTERM);
    // The group's leader may have ended and been released by then, while
    // what it started is still there: the group is killed all the same.
    QTimer::singleShot(graceMs, [pid] { ::kill(-pid_t(pid), SIGKILL); });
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Python's output arrives as it is printed, not when its buffer is full.
    environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    connect(process, &QProcess::started, this, &ProcessRunner::checkBusy);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ProcessRunner::checkBusy);
    // deleteLater() only posts the deletion: the caller's own handlers of
    // finished() still run.
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
            &QObject::deleteLater);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        emit failedToStart(process->program(), process->errorString());
        process->deleteLater();
        checkBusy();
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
    checkBusy();
}

void ProcessRunner::stopAll(int graceMs)
{
    for (const QPointer<RunProcess> &process : qAsConst(processes)) {
        if (process)
            process->stop(graceMs);
    }
}

void ProcessRunner::checkBusy()
{
    const bool now = isBusy();
    if (now == busy)
        return;
    busy = now;
    emit busyChanged(busy);
}

bool ProcessRunner::isBusy() const
{
    for (const QPointer<RunProcess> &process : processes) {
        if (process && process->state() != QProcess::NotRunning)
            return true;
    }
    return false;
}
