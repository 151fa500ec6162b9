#include "diskstamp.h"

#include <QFile>

#include <sys/stat.h>

DiskStamp DiskStamp::of(const QString &path)
{
    DiskStamp stamp;
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.valid = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

bool DiskStamp::operator==(const DiskStamp &other) const
{
    return valid == other.valid && device == other.device && inode == other.inode && size == other.size
           && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
           && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

bool DiskStamp::inDoubt(const timespec &seenAt) const
{
    if (!valid)
        return false;
    // Whole seconds, as far as can be told: a finer time is rarely a whole
    // one, and if it is, the second is only the longer wait.
    if (changed.tv_nsec == 0)
        return qint64(changed.tv_sec) + 1 >= qint64(seenAt.tv_sec);
    const qint64 finerSteps = 100 * 1000 * 1000; // ns
    const qint64 after = (qint64(seenAt.tv_sec) - qint64(changed.tv_sec)) * 1000 * 1000 * 1000
                         + (qint64(seenAt.tv_nsec) - qint64(changed.tv_nsec));
    return after < finerSteps;
}

timespec DiskStamp::now()
{
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    return clock;
}
