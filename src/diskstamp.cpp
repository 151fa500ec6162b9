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

bool DiskStamp::inDoubt(qint64 seenAt) const
{
    return valid && qint64(changed.tv_sec) + 1 >= seenAt;
}

qint64 DiskStamp::now()
{
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    return clock.tv_sec;
}
