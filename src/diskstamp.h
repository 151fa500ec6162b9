#ifndef DISKSTAMP_H
#define DISKSTAMP_H

#include <QString>

#include <ctime>
#include <sys/types.h>

// What the file system tells of a file without reading it: which file it is
// (device and inode), its size, and the times of its last change of bytes
// (which any program may set back, as `touch -r` does) and of its last
// change of any kind (which none can). Two equal stamps are the same bytes
// unless the change came within the file system's time resolution of the
// first: see inDoubt().
struct DiskStamp
{
    bool valid = false; // the file was there to look at
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    timespec modified{};
    timespec changed{};

    // The stamp of the file `path` names (through links); invalid when
    // there is none.
    static DiskStamp of(const QString &path);

    bool operator==(const DiskStamp &other) const;
    bool operator!=(const DiskStamp &other) const { return !(*this == other); }

    // Whether a later change could leave the stamp as it is, the stamp being
    // taken no later than `seenAt`: some file systems keep times in whole
    // seconds (FAT in two), the others in the steps of the kernel's clock
    // for them, which runs a little behind the wall clock. A change within
    // the same second or the next of the last one (within a tenth of a
    // second where times are finer) may bear the same times; then only the
    // bytes tell.
    bool inDoubt(const timespec &seenAt) const;
    // The wall clock now, to go with a stamp taken before.
    static timespec now();
};

#endif
