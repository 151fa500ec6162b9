// The file behind a document, without widgets: the size limit and what is
// not a regular file, what a save keeps of the file (links, owner,
// permissions, attributes), a write in place that fails, changes made on
// disk and following them, names the file system has in other bytes.
#include "documentfile.h"
#include "safewrite.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>

#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::stat(encoded(path).constData(), &st);
    return st;
}

QByteArray attribute(const QString &path, const char *name)
{
    char value[256];
    const ssize_t n = ::getxattr(encoded(path).constData(), name, value, sizeof value);
    return n < 0 ? QByteArray() : QByteArray(value, int(n));
}

// Root passes every permission check. Without CAP_DAC_OVERRIDE in its
// effective set (of this thread, for as long as this object lives) it is
// held to the permission bits like any user, so that a folder without write
// permission stops it too. Without CAP_CHOWN it may give a file neither to
// another user nor to a group it is not in, like any user.
class PermissionBitsApply
{
public:
    explicit PermissionBitsApply(int capability = CAP_DAC_OVERRIDE)
    {
        if (capability < 0 || capability > 31 || ::syscall(SYS_capget, &header, saved) != 0
            || !(saved[0].effective & (1u << capability)))
            return;
        __user_cap_data_struct less[2] = {saved[0], saved[1]};
        less[0].effective &= ~(1u << capability);
        dropped = ::syscall(SYS_capset, &header, less) == 0;
    }
    ~PermissionBitsApply()
    {
        if (dropped)
            ::syscall(SYS_capset, &header, saved);
    }

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool dropped = false;
};

// Every file below `folder`, hidden ones too.
QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QFileInfo(it.next()).fileName();
    files.sort();
    return files;
}

// The file's bytes replaced by `bytes` of the same length, in place (one
// inode), and its modification time set back to what it was, as `touch -r`
// does: only the time of change shows it.
void rewriteKeepingTheTime(const QString &path, const QByteArray &bytes)
{
    const struct stat before = statOf(path);
    TestSupport::writeFile(path, bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, encoded(path).constData(), times, 0) == 0);
    QCOMPARE(statOf(path).st_size, before.st_size);
    QCOMPARE(statOf(path).st_ino, before.st_ino);
}

// A file system whose times are whole seconds (ext4 with small inodes), in a
// loop device mounted for as long as the object lives; none where this
// process may not mount one.
class CoarseTimesFolder
{
public:
    explicit CoarseTimesFolder(const QString &under)
        : image(under + QStringLiteral("/coarse.img"))
        , folder(under + QStringLiteral("/coarse"))
    {
        if (QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4")).isEmpty()
            && QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"), {QStringLiteral("/sbin"), QStringLiteral("/usr/sbin")}).isEmpty())
            return;
        TestSupport::resizeFile(image, 8 * 1024 * 1024);
        QDir().mkpath(folder);
        QProcess mkfs;
        mkfs.setProgram(QStringLiteral("mkfs.ext4"));
        mkfs.setArguments({QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"), QStringLiteral("128"), image});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), env.value(QStringLiteral("PATH")) + QStringLiteral(":/sbin:/usr/sbin"));
        mkfs.setProcessEnvironment(env);
        mkfs.start();
        if (!mkfs.waitForFinished() || mkfs.exitCode() != 0)
            return;
        mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, folder}) == 0;
    }
    ~CoarseTimesFolder()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {folder});
    }
    bool isMounted() const { return mounted; }
    QString filePath(const QString &name) const { return folder + QLatin1Char('/') + name; }

private:
    QString image;
    QString folder;
    bool mounted = false;
};

QString cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

} // namespace

class TestDocumentFile : public TestSupport::FolderTest
{
    Q_OBJECT

    // A document's file as the editor holds it: read once.
    QString readIn(DocumentFile &file, const QString &name, const QByteArray &bytes)
    {
        const QString path = makeFile(name, bytes);
        const DocumentFile::Read read = file.read(path);
        [&] { QVERIFY2(read.ok, qPrintable(read.error)); }();
        return path;
    }

private slots:
    void cleanup() { QDir(cacheFolder()).removeRecursively(); }

    // Refused before anything is read, whatever the size: above the limit
    // Qt cannot even hold the bytes (2 GiB and more read as nothing at all).
    void filesAboveTheLimitAreRefused_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("just above the limit") << DocumentFile::maxFileBytes + 1;
        QTest::newRow("1.5 GiB") << qint64(1536) * 1024 * 1024;
        QTest::newRow("2600 MiB") << qint64(2600) * 1024 * 1024;
    }

    void filesAboveTheLimitAreRefused()
    {
        QFETCH(qint64, size);
        const QString path = dir.filePath("big.log");
        TestSupport::resizeFile(path, size);
        DocumentFile file;
        const DocumentFile::Read read = file.read(path);
        QVERIFY(!read.ok);
        QCOMPARE(read.error, DocumentFile::tooLargeText(size));
        QVERIFY(read.error.contains(QStringLiteral("%1 MB").arg(DocumentFile::maxFileBytes / (1024 * 1024))));
        QFile::remove(path);
    }

    // Only regular files are read: nothing could block on a pipe or a
    // device, and a folder says what it is.
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("folder") << "folder" << QStringLiteral("这是一个文件夹，不是文件。");
        QTest::newRow("pipe") << "pipe" << QStringLiteral("这不是普通文件（管道、设备或套接字）。");
        QTest::newRow("device") << "device" << QStringLiteral("这不是普通文件（管道、设备或套接字）。");
        QTest::newRow("missing") << "missing" << QString();
    }

    void onlyRegularFilesAreRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QString path = file("not-regular-" + kind);
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "pipe")
            QVERIFY(::mkfifo(encoded(path).constData(), 0600) == 0);
        else if (kind == "device")
            path = QStringLiteral("/dev/zero");
        DocumentFile documentFile;
        const DocumentFile::Read read = documentFile.read(path);
        QVERIFY(!read.ok);
        if (error.isEmpty())
            QVERIFY(!read.error.isEmpty());
        else
            QCOMPARE(read.error, error);
        QVERIFY(!documentFile.changedOnDisk(path));
    }

    // Whether a save would overwrite what another program wrote.
    void changedOnDisk_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changed");
        QTest::newRow("untouched") << "none" << false;
        QTest::newRow("rewritten") << "rewrite" << true;
        QTest::newRow("grown") << "append" << true;
        QTest::newRow("removed") << "remove" << false;
        QTest::newRow("another file") << "other" << false;
        QTest::newRow("written by the document") << "own" << false;
        // A program that sets the time back (touch -r) leaves size and time
        // as they were; the time of change still tells.
        QTest::newRow("rewritten, time set back") << "rewrite keeping time" << true;
        // Another file with the same size and time put in its place.
        QTest::newRow("replaced, same size and time") << "replace keeping time" << true;
        // The time of change alone is no change of the text.
        QTest::newRow("same bytes, time set back") << "same bytes keeping time" << false;
        QTest::newRow("mode changed") << "chmod" << false;
        QTest::newRow("second name made") << "link" << false;
    }

    void changedOnDisk()
    {
        QFETCH(QString, change);
        QFETCH(bool, changed);
        DocumentFile documentFile;
        QString path = readIn(documentFile, "changed-" + change + ".txt", "before\n");
        if (change == "rewrite") {
            // Same size, another time stamp.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("BEFORE\n");
            f.flush();
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        } else if (change == "append") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write("after\n");
        } else if (change == "remove") {
            QVERIFY(QFile::remove(path));
        } else if (change == "other") {
            path = makeFile("changed-other-file.txt", "something else\n");
        } else if (change == "own") {
            QString error;
            QVERIFY2(documentFile.write(path, QStringLiteral("mine\n"), &error), qPrintable(error));
        } else if (change == "rewrite keeping time") {
            rewriteKeepingTheTime(path, "BEFORE\n");
        } else if (change == "same bytes keeping time") {
            rewriteKeepingTheTime(path, "before\n");
        } else if (change == "replace keeping time") {
            const QString other = makeFile("changed-replacement.txt", "BEFORE\n");
            const struct stat before = statOf(path);
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QVERIFY(::utimensat(AT_FDCWD, encoded(other).constData(), times, 0) == 0);
            QVERIFY(::rename(encoded(other).constData(), encoded(path).constData()) == 0);
        } else if (change == "chmod") {
            QVERIFY(::chmod(encoded(path).constData(), 0600) == 0);
        } else if (change == "link") {
            QVERIFY(::link(encoded(path).constData(), encoded(path + ".second").constData()) == 0);
        }
        QCOMPARE(documentFile.changedOnDisk(path), changed);
        // Asked again, the answer stays: the bytes were looked at, not
        // taken for the file's.
        QCOMPARE(documentFile.changedOnDisk(path), changed);
    }

    // On a file system that keeps whole seconds a change within the second
    // of the last one leaves every time as it was: the bytes tell.
    void changeWithinTheSecondIsSeen()
    {
        CoarseTimesFolder coarse(dir.path());
        if (!coarse.isMounted())
            QSKIP("no file system with whole-second times can be mounted here");
        const QString path = coarse.filePath(QStringLiteral("fast.txt"));
        // The second may tick between read and change: tried until it does
        // not, which shows the stamp alone as blind.
        bool sameStamp = false;
        for (int attempt = 0; attempt < 20 && !sameStamp; ++attempt) {
            TestSupport::writeFile(path, "before\n");
            DocumentFile documentFile;
            QVERIFY(documentFile.read(path).ok);
            QVERIFY(!documentFile.changedOnDisk(path));
            const struct stat before = statOf(path);
            QCOMPARE(before.st_mtim.tv_nsec, 0L);
            TestSupport::writeFile(path, "BEFORE\n");
            const struct stat after = statOf(path);
            sameStamp = after.st_ino == before.st_ino && after.st_mtim.tv_sec == before.st_mtim.tv_sec
                        && after.st_ctim.tv_sec == before.st_ctim.tv_sec;
            if (sameStamp) {
                QVERIFY(documentFile.changedOnDisk(path));
                QVERIFY(documentFile.changedOnDisk(path));
            }
        }
        QVERIFY(sameStamp);
    }

    // Whether the stamp alone may be trusted: not within the second of the
    // last change or the next where times are whole seconds, nor within a
    // tenth of a second where they are finer (the kernel's clock for files
    // runs a tick behind).
    void stampInDoubt_data()
    {
        QTest::addColumn<qint64>("changed");
        QTest::addColumn<long>("changedNs");
        QTest::addColumn<qint64>("seen");
        QTest::addColumn<long>("seenNs");
        QTest::addColumn<bool>("doubt");
        const long ms = 1000 * 1000;
        QTest::newRow("whole seconds, same second") << qint64(1000) << 0L << qint64(1000) << 900 * ms << true;
        QTest::newRow("whole seconds, next second") << qint64(1000) << 0L << qint64(1001) << 900 * ms << true;
        QTest::newRow("whole seconds, two on") << qint64(1000) << 0L << qint64(1002) << 0L << false;
        QTest::newRow("whole seconds, long after") << qint64(1000) << 0L << qint64(5000) << 0L << false;
        QTest::newRow("whole seconds, changed after seen") << qint64(1003) << 0L << qint64(1000) << 0L << true;
        QTest::newRow("finer, same tick") << qint64(1000) << 995 * ms << qint64(1001) << 2 * ms << true;
        QTest::newRow("finer, 50 ms on") << qint64(1000) << 500 * ms << qint64(1000) << 550 * ms << true;
        QTest::newRow("finer, 300 ms on") << qint64(1000) << 500 * ms << qint64(1000) << 800 * ms << false;
        QTest::newRow("finer, seconds on") << qint64(1000) << 500 * ms << qint64(1003) << 0L << false;
        QTest::newRow("finer, changed after seen") << qint64(1000) << 500 * ms << qint64(1000) << 400 * ms << true;
    }

    void stampInDoubt()
    {
        QFETCH(qint64, changed);
        QFETCH(long, changedNs);
        QFETCH(qint64, seen);
        QFETCH(long, seenNs);
        QFETCH(bool, doubt);
        DiskStamp stamp;
        stamp.valid = true;
        stamp.changed.tv_sec = changed;
        stamp.changed.tv_nsec = changedNs;
        timespec seenAt{};
        seenAt.tv_sec = seen;
        seenAt.tv_nsec = seenNs;
        QCOMPARE(stamp.inDoubt(seenAt), doubt);
        stamp.valid = false;
        QVERIFY(!stamp.inDoubt(seenAt));
    }

    // Whether the user may write a file, which for root too is not so on a
    // read-only file system or for an immutable file.
    void writableFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("writable");
        QTest::newRow("plain") << "plain" << true;
        QTest::newRow("immutable") << "immutable" << false;
        QTest::newRow("read-only mount") << "ro mount" << false;
    }

    void writableFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, writable);
        QString path = makeFile("writable-" + kind + ".txt", "x\n");
        bool bound = false;
        if (kind == "immutable") {
            if (QProcess::execute("chattr", {"+i", path}) != 0)
                QSKIP("this file system keeps no immutable flag, or chattr is missing");
        } else if (kind == "ro mount") {
            const QString folder = dir.filePath("ro-mount");
            QVERIFY(QDir().mkpath(folder));
            TestSupport::writeFile(folder + "/inside.txt", "x\n");
            bound = QProcess::execute("mount", {"--bind", "-o", "ro", folder, folder}) == 0;
            if (!bound)
                QSKIP("no read-only mount can be made here");
            path = folder + "/inside.txt";
        }
        const bool result = DocumentFile::isWritable(path);
        if (kind == "immutable")
            QProcess::execute("chattr", {"-i", path});
        if (bound)
            QProcess::execute("umount", {dir.filePath("ro-mount")});
        QCOMPARE(result, writable);
    }

    void limitIsBelowWhatQtHolds()
    {
        QVERIFY(DocumentFile::maxFileBytes > DocumentFile::largeFileBytes);
        QVERIFY(DocumentFile::maxFileBytes < qint64(1024) * 1024 * 1024);
    }

    // What a save keeps of the file it replaces.
    void saveKeepsTheFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("hard link") << "hard link";
        QTest::newRow("extended attribute") << "xattr";
        QTest::newRow("owner and group") << "owner";
        // As for a user who may write another user's file but not give a
        // file away: the temporary file could not be made theirs.
        QTest::newRow("another user's file, no right to give it") << "owner, no chown";
        QTest::newRow("another group's file, no right to give it") << "group, no chown";
        // As for a user's own set-user-ID program: a write by one who may not
        // keep the bit clears it.
        QTest::newRow("set-user-ID, no right to keep it") << "setuid, no fsetid";
        QTest::newRow("ACL") << "acl";
        QTest::newRow("permissions") << "mode";
    }

    void saveKeepsTheFile()
    {
        QFETCH(QString, kind);
        DocumentFile file;
        const QString path = readIn(file, "kept-" + kind + ".txt", "old\n");
        const QString other = dir.filePath("other-name-" + kind + ".txt");
        const QByteArray pathBytes = encoded(path);
        if (kind == "hard link") {
            QVERIFY(::link(pathBytes.constData(), encoded(other).constData()) == 0);
        } else if (kind == "xattr") {
            QVERIFY(::setxattr(pathBytes.constData(), "user.varn.test", "kept", 4, 0) == 0);
        } else if (kind == "owner") {
            if (::geteuid() != 0)
                QSKIP("only root can give a file to another user");
            QVERIFY(::chown(pathBytes.constData(), 65534, 65534) == 0); // nobody:nogroup
            QVERIFY(::chmod(pathBytes.constData(), 0640) == 0);
        } else if (kind == "owner, no chown" || kind == "group, no chown") {
            if (::geteuid() != 0)
                QSKIP("only root can give a file to another user");
            const bool owner = kind.startsWith("owner");
            QVERIFY(::chown(pathBytes.constData(), owner ? 65534 : 0, 65534) == 0);
            QVERIFY(::chmod(pathBytes.constData(), 0664) == 0);
        } else if (kind == "setuid, no fsetid") {
            QVERIFY(::chmod(pathBytes.constData(), 04755) == 0);
        } else if (kind == "acl") {
            if (QStandardPaths::findExecutable("setfacl").isEmpty())
                QSKIP("setfacl (package acl) is not installed");
            QCOMPARE(QProcess::execute("setfacl", {"-m", "u:nobody:rw", path}), 0);
        } else if (kind == "mode") {
            QVERIFY(::chmod(pathBytes.constData(), 0604) == 0);
        }
        const ino_t inode = statOf(path).st_ino;

        QString error;
        {
            PermissionBitsApply noChown(kind.endsWith("no chown") ? CAP_CHOWN
                                        : kind.endsWith("no fsetid") ? CAP_FSETID
                                                                     : -1);
            if (kind.endsWith("no chown")) {
                const QByteArray probePath = encoded(dir.filePath("probe-" + kind));
                const int probe = ::open(probePath.constData(), O_WRONLY | O_CREAT, 0644);
                QVERIFY(probe >= 0);
                const bool given = ::fchown(probe, 65534, 65534) == 0;
                ::close(probe);
                ::unlink(probePath.constData());
                QVERIFY2(!given, "a file can still be given away");
            }
            QVERIFY2(file.write(path, QStringLiteral("new text\n"), &error), qPrintable(error));
        }
        QCOMPARE(TestSupport::readFile(path), QByteArray("new text\n"));
        if (kind == "hard link") {
            QCOMPARE(TestSupport::readFile(other), QByteArray("new text\n"));
            QCOMPARE(statOf(path).st_ino, inode);
            QCOMPARE(statOf(other).st_nlink, nlink_t(2));
        } else if (kind == "xattr") {
            QCOMPARE(attribute(path, "user.varn.test"), QByteArray("kept"));
        } else if (kind == "owner") {
            QCOMPARE(statOf(path).st_uid, uid_t(65534));
            QCOMPARE(statOf(path).st_gid, gid_t(65534));
            QCOMPARE(int(statOf(path).st_mode & 07777), 0640);
        } else if (kind == "setuid, no fsetid") {
            QCOMPARE(int(statOf(path).st_mode & 07777), 04755);
        } else if (kind.endsWith("no chown")) {
            QCOMPARE(statOf(path).st_ino, inode);
            QCOMPARE(statOf(path).st_uid, uid_t(kind.startsWith("owner") ? 65534 : 0));
            QCOMPARE(statOf(path).st_gid, gid_t(65534));
            QCOMPARE(int(statOf(path).st_mode & 07777), 0664);
        } else if (kind == "acl") {
            QProcess getfacl;
            getfacl.start("getfacl", {"-c", path});
            QVERIFY(getfacl.waitForFinished());
            QVERIFY2(getfacl.readAllStandardOutput().contains("user:nobody:rw-"), "the ACL entry is gone");
        } else if (kind == "mode") {
            QCOMPARE(int(statOf(path).st_mode & 07777), 0604);
        }
        // No backup or temporary file stays behind.
        QCOMPARE(filesIn(dir.path()).filter(QStringLiteral("varnedit")), QStringList());
        QVERIFY(!file.changedOnDisk(path));
    }

    // Whether a save writes in place to keep the file's owner and group:
    // only where the temporary file could not take them, and not for a
    // file this user may not write.
    void inPlaceToKeepOwner_data()
    {
        QTest::addColumn<int>("uid");
        QTest::addColumn<int>("gid");
        QTest::addColumn<int>("madeUid");
        QTest::addColumn<int>("madeGid");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("owner and group taken") << 1000 << 100 << 1000 << 100 << true << false;
        QTest::newRow("another user's file") << 0 << 65534 << 65534 << 65534 << true << true;
        QTest::newRow("another group") << 65534 << 0 << 65534 << 65534 << true << true;
        QTest::newRow("neither") << 0 << 0 << 1000 << 1000 << true << true;
        QTest::newRow("another user's file this user may not write") << 0 << 0 << 1000 << 1000 << false << false;
    }

    void inPlaceToKeepOwner()
    {
        QFETCH(int, uid);
        QFETCH(int, gid);
        QFETCH(int, madeUid);
        QFETCH(int, madeGid);
        QFETCH(bool, writable);
        QFETCH(bool, inPlace);
        struct stat old {};
        old.st_mode = S_IFREG | 0664;
        old.st_uid = uid_t(uid);
        old.st_gid = gid_t(gid);
        struct stat made = old;
        made.st_uid = uid_t(madeUid);
        made.st_gid = gid_t(madeGid);
        QCOMPARE(SafeWrite::inPlaceToKeepOwner(old, made, writable), inPlace);
    }

    // A save through a temporary file that fails for want of room says so
    // in the system's words, keeps the old bytes and leaves nothing behind.
    void failedSaveSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file size limit") << "limit";
        QTest::newRow("full file system") << "full";
    }

    void failedSaveSaysWhy()
    {
        QFETCH(QString, kind);
        const QString folder = dir.filePath("full-" + kind);
        QVERIFY(QDir().mkpath(folder));
        struct Unmount
        {
            QByteArray at;
            ~Unmount()
            {
                if (!at.isEmpty())
                    ::umount(at.constData());
            }
        } unmount;
        if (kind == "full") {
            if (::mount("tmpfs", encoded(folder).constData(), "tmpfs", 0, "size=64k") != 0)
                QSKIP("a small file system cannot be mounted here");
            unmount.at = encoded(folder);
        }
        const QString path = folder + "/file.txt";
        const QByteArray old(1000, 'o');
        TestSupport::writeFile(path, old);
        DocumentFile file;
        QVERIFY(file.read(path).ok);
        QString error;
        bool written;
        {
            TestSupport::FileSizeLimit limit(kind == "limit" ? 8192 : RLIM_INFINITY);
            written = file.write(path, QString(200000, QLatin1Char('n')), &error);
        }
        QVERIFY(!written);
        QCOMPARE(error, qt_error_string(kind == "limit" ? EFBIG : ENOSPC));
        QCOMPARE(TestSupport::readFile(path), old);
        QCOMPARE(filesIn(folder), QStringList{"file.txt"});
    }

    // Where no temporary file can be made beside it, or the file has other
    // names, it is written in place; a failed write puts the old bytes back
    // and says why in the system's words, and the editor's own write is no
    // change by another program.
    void writeInPlace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fails");
        QTest::newRow("folder not writable") << "folder" << false;
        QTest::newRow("folder not writable, no room") << "folder" << true;
        QTest::newRow("hard link") << "link" << false;
        QTest::newRow("hard link, no room") << "link" << true;
    }

    void writeInPlace()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fails);
        const QByteArray old(1000, 'o');
        const QString folder = dir.filePath(QStringLiteral("inplace-%1-%2").arg(kind).arg(fails));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/file.txt";
        TestSupport::writeFile(path, old + '\n');
        DocumentFile file;
        QVERIFY(file.read(path).ok);
        if (kind == "link")
            QVERIFY(::link(encoded(path).constData(), encoded(folder + "/second.txt").constData()) == 0);
        else
            QVERIFY(::chmod(encoded(folder).constData(), 0555) == 0);
        QSignalSpy changed(&file, &DocumentFile::changed);

        const QString text(100000, QLatin1Char('n'));
        QString error;
        bool written;
        {
            PermissionBitsApply asAnyUser;
            if (kind == "folder") {
                const int probe = ::open(encoded(folder + "/probe").constData(), O_WRONLY | O_CREAT, 0644);
                QVERIFY2(probe < 0 && errno == EACCES, "the folder takes new files");
            }
            TestSupport::FileSizeLimit limit(fails ? 8192 : RLIM_INFINITY);
            written = file.write(path, text, &error);
        }
        ::chmod(encoded(folder).constData(), 0755);
        QCOMPARE(written, !fails);
        if (fails) {
            QCOMPARE(error, qt_error_string(EFBIG));
            QCOMPARE(TestSupport::readFile(path), old + '\n');
        } else {
            QCOMPARE(TestSupport::readFile(path), text.toUtf8());
        }
        if (kind == "link")
            QCOMPARE(TestSupport::readFile(folder + "/second.txt"), TestSupport::readFile(path));
        // The backup is gone, beside the file and in the cache.
        QCOMPARE(filesIn(folder).filter(QStringLiteral("varnedit")), QStringList());
        QCOMPARE(filesIn(cacheFolder()), QStringList());
        QVERIFY(!file.changedOnDisk(path));
        QTest::qWait(DocumentFile::settleMs + 300);
        QCOMPARE(changed.count(), 0);
    }

    // A write in place that cannot note itself (where notes are kept) stops
    // before anything is written: a crash would leave a backup no one names.
    void writeInPlaceThatCannotBeNotedStops()
    {
        DocumentFile file;
        const QString path = readIn(file, "noted.txt", "old\n");
        QVERIFY(::link(encoded(path).constData(), encoded(dir.filePath("noted-too.txt")).constData()) == 0);
        const QString missing = dir.filePath("no such folder");
        SafeWrite::setNotePlace([missing] { return missing + "/1.inplace"; });
        QString error;
        const bool written = file.write(path, QStringLiteral("new\n"), &error);
        SafeWrite::setNotePlace({});
        QVERIFY(!written);
        QVERIFY2(error.contains(missing), qPrintable(error));
        QCOMPARE(TestSupport::readFile(path), QByteArray("old\n"));
        QCOMPARE(filesIn(dir.path()).filter(QStringLiteral("noted")), (QStringList{"noted-too.txt", "noted.txt"}));
        // With a place for them, the note goes with the backup.
        SafeWrite::setNotePlace([this] { return dir.filePath("note.inplace"); });
        const bool again = file.write(path, QStringLiteral("new\n"), &error);
        SafeWrite::setNotePlace({});
        QVERIFY2(again, qPrintable(error));
        QCOMPARE(TestSupport::readFile(path), QByteArray("new\n"));
        QCOMPARE(filesIn(dir.path()).filter(QRegularExpression("varnedit|inplace")), QStringList());
    }

    // Many changes in a short time give one report, after they settled.
    void changesAreReportedOnceSettled()
    {
        DocumentFile file;
        const QString path = readIn(file, "settle.log", "start\n");
        QSignalSpy changed(&file, &DocumentFile::changed);
        for (int i = 0; i < 5; ++i) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write(QByteArray::number(i) + '\n');
            f.close();
            QTest::qWait(40);
        }
        QCOMPARE(changed.count(), 0);
        QVERIFY(changed.wait(3000));
        QTest::qWait(DocumentFile::settleMs + 200);
        QCOMPARE(changed.count(), 1);
    }

    // A file that only grew is read from where it ended; any other change
    // reads it whole again.
    void readChange_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("appended");
        QTest::addColumn<QString>("text"); // what the read gives
        const QString gbkLine = QStringLiteral("中文日志\n");
        const QByteArray gbk = QTextCodec::codecForName("GB18030")->fromUnicode(gbkLine);
        QTest::newRow("lines added") << QByteArray("UTF-8") << QByteArray("a\nb\n") << QByteArray("a\nb\nc\nd")
                                     << true << "c\nd";
        QTest::newRow("CRLF lines added") << QByteArray("UTF-8") << QByteArray("a\r\n") << QByteArray("a\r\nb\r\n")
                                          << true << "b\n";
        QTest::newRow("GB18030 lines added") << QByteArray("GB18030") << gbk << gbk + gbk << true << gbkLine;
        QTest::newRow("the old part changed") << QByteArray("UTF-8") << QByteArray("a\nb\n") << QByteArray("A\nb\nc\n")
                                              << false << "A\nb\nc\n";
        QTest::newRow("last line had no break") << QByteArray("UTF-8") << QByteArray("a\nb") << QByteArray("a\nbc\n")
                                                << false << "a\nbc\n";
        QTest::newRow("shorter") << QByteArray("UTF-8") << QByteArray("a\nb\n") << QByteArray("a\n") << false << "a\n";
        QTest::newRow("UTF-16") << QByteArray("UTF-16LE") << QByteArray("a\0\n\0", 4) << QByteArray("a\0\n\0b\0", 6)
                                << false << "a\nb";
        QTest::newRow("other line breaks added") << QByteArray("UTF-8") << QByteArray("a\n") << QByteArray("a\nb\r\n")
                                                 << false << "a\nb\n";
        QTest::newRow("invalid bytes added") << QByteArray("UTF-8") << QByteArray("a\n") << QByteArray("a\n\xff\n")
                                             << false << QString::fromUtf8("a\n\xef\xbf\xbd\n");
    }

    void readChange()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString path = makeFile("grown.log", before);
        DocumentFile file;
        QVERIFY(file.read(path, codec).ok);
        TestSupport::writeFile(path, after);
        const DocumentFile::Read read = file.readChange(path);
        QVERIFY(read.ok);
        QTEST(read.appended, "appended");
        QTEST(read.decoded.text, "text");
        QCOMPARE(file.knownFileSize(), qint64(after.size()));
        QVERIFY(!file.changedOnDisk(path));
        // And once more from there.
        TestSupport::writeFile(path, after + "z\n");
        const DocumentFile::Read again = file.readChange(path);
        QVERIFY(again.ok);
        if (after.endsWith('\n') && codec != "UTF-16LE" && !after.contains('\r') && !after.contains('\xff'))
            QCOMPARE(again.decoded.text, QStringLiteral("z\n"));
    }

    // Deleted or renamed, and back again.
    void missingFileIsReported()
    {
        DocumentFile file;
        const QString path = readIn(file, "gone.txt", "x\n");
        QSignalSpy missing(&file, &DocumentFile::missingChanged);
        QVERIFY(QFile::rename(path, path + ".moved"));
        QVERIFY(missing.wait(3000));
        QCOMPARE(missing.takeFirst().at(0).toBool(), true);
        QVERIFY(file.isMissing());
        QVERIFY(QFile::rename(path + ".moved", path));
        QVERIFY(missing.wait(3000));
        QCOMPARE(missing.takeFirst().at(0).toBool(), false);
        QVERIFY(!file.isMissing());
        // A save creates it again.
        QFile::remove(path);
        QVERIFY(missing.wait(3000));
        QString error;
        QVERIFY(file.write(path, QStringLiteral("y\n"), &error));
        QVERIFY(!file.isMissing());
        QCOMPARE(TestSupport::readFile(path), QByteArray("y\n"));
    }

    // A name whose bytes are not valid in the file names' encoding comes
    // with U+FFFD in their place: it is not "No such file or directory".
    void nameNotRepresentable()
    {
        const QByteArray name = encoded(dir.path()) + "/caf\xe9.txt";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        const QString path = QFile::decodeName(name);
        if (!path.contains(QChar::ReplacementCharacter))
            QSKIP("the locale's encoding represents every byte");
        DocumentFile file;
        const DocumentFile::Read read = file.read(path);
        QVERIFY(!read.ok);
        QVERIFY2(read.error.contains(QStringLiteral("文件名无法以当前编码")), qPrintable(read.error));
        ::unlink(name.constData());
    }
};

VARN_TEST_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
