#ifndef PEAKMEMORY_H
#define PEAKMEMORY_H

#include <QFile>
#include <QtGlobal>

#include <functional>

// How far the process's peak resident memory rose above what it held when
// `work` began, in kilobytes: the peak (VmHWM) is set back to the memory
// in use now (Linux's clear_refs), `work` runs, and the new peak is read.
// Returns -1 where the system cannot set the peak back.
namespace PeakMemory {

inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

inline qint64 growthKb(const std::function<void()> &work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const qint64 before = statusKb("VmRSS:");
    work();
    const qint64 peak = statusKb("VmHWM:");
    return before < 0 || peak < 0 ? -1 : peak - before;
}

} // namespace PeakMemory

#endif
