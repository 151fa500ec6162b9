#ifndef PROCESSRUNNER_H
#define PROCESSRUNNER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>

// One program started by the run command. It runs in a process group of its
// own, so that ending it also ends what it started (a shell script's
// children). Its output pipes hold up to 1 MB, so that a program writing fast does not wait for
// the editor between two reads; Python is started unbuffered.
class RunProcess : public QProcess
{
    Q_OBJECT

public:
    RunProcess() = default;

    // Asks the process group to end, and kills it when it has not ended
    // within `graceMs`; waits for it.
    void end(int graceMs);
    // The same without waiting: SIGTERM to the group now, SIGKILL to what
    // is left of it after `graceMs`.
    void stop(int graceMs);

protected:
    void setupChildProcess() override;
};

// Starts the run command's programs and keeps track of them: each process
// object is released once its program has finished or could not start, and
// the programs still running when the runner goes (the main window closes)
// are ended, so that none outlives the editor.
class ProcessRunner : public QObject
{
    Q_OBJECT

public:
    explicit ProcessRunner(QObject *parent = nullptr);
    ~ProcessRunner() override;

    // A process for `program` in the folder `directory`, not yet started:
    // the caller connects its signals, then calls start(). The process has no
    // parent; the runner deletes it when it is done.
    RunProcess *create(const QString &directory);
    // Starts it; a program that cannot start is reported by failedToStart().
    void start(RunProcess *process, const QString &program, const QStringList &arguments);

    // Ends every program that is still running, and waits for them; their
    // signals are cut first, so nothing more is heard of them.
    void endAll();
    // Asks every running program to end (RunProcess::stop); they report
    // their end as usual.
    void stopAll(int graceMs);

    // Whether a started program has not finished yet.
    bool isBusy() const;

signals:
    void failedToStart(const QString &program, const QString &reason);
    // A first program started, or the last running one ended.
    void busyChanged(bool busy);

private:
    void checkBusy();

    QList<QPointer<RunProcess>> processes;
    bool busy = false;
};

#endif
