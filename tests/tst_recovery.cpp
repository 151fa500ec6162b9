// Recovery of unsaved work: the journals the editor keeps while documents
// have unsaved changes (what they replay to, their permissions, when they
// go) and the offer at start of what an editor that is gone left behind.
#include "testsupport.h"

#include "mainwindow.h"
#include "mdichild.h"
#include "journalbase.h"
#include "recovery.h"
#include "interruptedwrite.h"
#include "recoveryjournal.h"
#include "safewrite.h"
#include "textfile.h"
#include "ui_mainwindow.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QLockFile>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextCursor>

#include <QStandardPaths>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

Q_DECLARE_METATYPE(TextFile::LineEnding)

namespace {

// The Recovery object is a child of the window and goes with it, so it has to be looked up again
// for each new window.
Recovery *recoveryOf(MainWindow &window)
{
    return window.findChild<Recovery *>();
}

// 3 MB of short lines: a file that loads piece by piece.
QByteArray linesOfALongFile()
{
    QByteArray bytes;
    while (bytes.size() < 3 * 1024 * 1024)
        bytes += "a line of a long file, long enough\n";
    return bytes;
}

// A window with a long file that is still going in, and its journal.
struct LoadingFile
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("long.txt"));
    QByteArray bytes = linesOfALongFile();
    MainWindow window;
    MdiChild *child = nullptr;
    Recovery *recovery = nullptr;
    QString journal;

    LoadingFile()
    {
        TestSupport::writeFile(path, bytes);
        window.show();
        TestSupport::dropFile(window, path);
        child = TestSupport::activeDocument(window);
        recovery = recoveryOf(window);
        journal = recovery->journalOf(child);
    }
};

// Sees only what has reached the disk; call flushAll() first when the latest edits matter.
RecoveryJournal::Replay readJournal(const QString &file)
{
    return RecoveryJournal::replay(TestSupport::readFile(file));
}

// In the order the documents were opened, which is the default order of subWindowList(), so the
// tests can address them by index.
QList<MdiChild *> documents(MainWindow &window)
{
    QList<MdiChild *> found;
    for (QMdiSubWindow *sub : window.ui->mdiArea->subWindowList())
        found << qobject_cast<MdiChild *>(sub->widget());
    return found;
}

// A journal as an editor that is no longer running left it.
QString writeLeftover(const QString &session, int serial, const RecoveryJournal::Header &header,
                      const QString &text, const QVector<RecoveryJournal::Edit> &edits = {})
{
    // No window may have created the folder yet.
    QDir().mkpath(Recovery::folder());
    const QString file = Recovery::folder() + QStringLiteral("/%1-%2.journal").arg(session).arg(serial);
    // A journal is a full copy of the text followed by edit records, which replay applies to the
    // copy in turn.
    TestSupport::writeFile(file, RecoveryJournal::fullCopy(header, text) + RecoveryJournal::edits(edits));
    return file;
}

// Takes the size and time of the file as it is now, which a recovery compares with the disk to
// tell whether the file changed since. The file must exist when this is called.
RecoveryJournal::Header headerFor(const QString &path)
{
    RecoveryJournal::Header header;
    header.path = path;
    const QFileInfo info(path);
    header.fileSize = info.size();
    header.fileModified = info.lastModified().toMSecsSinceEpoch();
    return header;
}

// An untitled document has no path and is known by its number, which the offer shows as in "未命名
// 2".
RecoveryJournal::Header untitled(int number)
{
    RecoveryJournal::Header header;
    header.untitled = number;
    return header;
}

// At `position`, `removed` characters go and `text` comes in. Positions count in the text as the
// edits before have left it.
RecoveryJournal::Edit edit(int position, int removed, const QString &text)
{
    RecoveryJournal::Edit e;
    e.position = position;
    e.removed = removed;
    e.text = text;
    return e;
}

// Answers the start-up offer with `button`, keeping its text.
void answerOffer(const QString &button, QString *shown)
{
    // The handler runs later, when the box is up, so the string behind `shown` must live until
    // then; the button's name is copied.
    TestSupport::whenModal([button, shown](QWidget *box) {
        *shown = TestSupport::messageText(box);
        // Pressing the button closes the box, so its text is taken first.
        TestSupport::pressButton(box, button);
    });
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Hidden files too.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Saves `bytes` over `path` in a child process that the system kills once
// the file has grown to `killedAt` bytes (as by a kill -9 in the middle of
// the write), with the notes of its writes in place where an editor of the
// session `session` would put them. `asAnyUser`: held to the permission
// bits, as root is not (a folder without write permission stops it too).
// True when it was killed so.
bool saveKilled(const QString &path, const QByteArray &bytes, rlim_t killedAt, const QString &session,
                bool asAnyUser)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (asAnyUser) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct caps[2]{};
            ::syscall(SYS_capget, &header, caps);
            caps[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
            ::syscall(SYS_capset, &header, caps);
        }
        const QString note = Recovery::folder() + QLatin1Char('/') + session + QLatin1String("-w1.inplace");
        SafeWrite::setNotePlace([note] { return note; });
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit {killedAt, killedAt};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SafeWrite::write(path, bytes);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// A file of more lines than a long document's journal begins with a copy
// of: lines of Chinese and ASCII, with `lineBreak` between them.
QByteArray longFile(const QByteArray &lineBreak)
{
    QByteArray bytes;
    for (int line = 0; bytes.size() < 3 * 1024 * 1024; ++line)
        bytes += "第 " + QByteArray::number(line) + " 行：a line of a long file, long enough" + lineBreak;
    return bytes;
}

// The journal of an editor killed now: its files as they are, taken over
// by a session that is gone.
QString asLeftover(const QString &journal)
{
    const QString moved = Recovery::folder() + QStringLiteral("/99999999-7-1.journal");
    QFile::remove(moved);
    return QFile::rename(journal, moved) ? moved : QString();
}

// Another program writes the file anew with a byte changed, keeping its
// size and time of change (as touch -r does).
void changeKeepingSizeAndTime(const QString &path)
{
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QByteArray bytes = TestSupport::readFile(path);
    // An ASCII letter, so that the file stays valid UTF-8.
    const int at = bytes.indexOf("a line", 1000);
    bytes[at] = 'b';
    TestSupport::writeFile(path, bytes);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Every journal, and the locks of the editors the tests made up; the lock
// of this process stays.
void removeAllJournals()
{
    QDir folder(Recovery::folder());
    for (const QString &name : folder.entryList({QStringLiteral("*.journal"), QStringLiteral("*.inplace"),
                                                 QStringLiteral("12345-*"),
                                                 QStringLiteral("99999999-*")},
                                                QDir::Files))
        folder.remove(name);
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    // The test's own arguments are no files for the windows to open.
    void initTestCase()
    {
        TestSupport::setArguments({QStringLiteral("varnedit")});
    }

    // The files a test leaves open are stored as the session a moment
    // later; the next test starts without one.
    void init() { QSettings().clear(); }

    void cleanup()
    {
        TestSupport::clearAnswers();
        // Runs after a failed test too; a journal left here would bring up the offer in the next
        // test's window.
        removeAllJournals();
    }

    // Typing, line breaks, a paste, undo and redo in a saved file and an
    // untitled document: each journal replays to the document's text, is
    // readable by its owner only, in a folder only its owner may enter.
    void journalFollowsEdits()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("笔记 one.txt"));
        TestSupport::writeFile(path, "first\nsecond\n");
        MainWindow window;
        window.show();
        TestSupport::dropFile(window, path);
        MdiChild *file = TestSupport::activeDocument(window);
        window.ui->action_new->trigger();
        MdiChild *untitled = TestSupport::activeDocument(window);
        QVERIFY(file && untitled && file != untitled);
        Recovery *recovery = recoveryOf(window);
        recovery->flushAll();
        // Nothing unsaved, nothing journalled.
        QVERIFY(!QFile::exists(recovery->journalOf(file)));
        QVERIFY(!QFile::exists(recovery->journalOf(untitled)));

        // Flushes first so that the latest edits are on disk. The comparison uses toRawText()
        // because toPlainText() turns a no-break space into an ordinary one, and would hide it if
        // the journal lost the one pasted below.
        auto check = [&](MdiChild *child) {
            recovery->flushAll();
            const RecoveryJournal::Replay replayed = readJournal(recovery->journalOf(child));
            QVERIFY(replayed.ok);
            QVERIFY(replayed.complete);
            QCOMPARE(replayed.text, child->document()->toRawText());
        };
        for (MdiChild *child : {file, untitled}) {
            child->moveCursor(QTextCursor::End);
            QTest::keyClicks(child, QStringLiteral("typed "));
            child->insertPlainText(QStringLiteral("中文"));
            check(child);
            QTest::keyClick(child, Qt::Key_Return);
            QTest::keyClicks(child, QStringLiteral("if (x"));
            QTest::keyClick(child, Qt::Key_Backspace);
            QTest::keyClick(child, Qt::Key_Backspace);
            check(child);
            QApplication::clipboard()->setText(QStringLiteral("pasted\nlines\t\u00a0"));
            child->moveCursor(QTextCursor::Start);
            child->paste();
            check(child);
            child->undo();
            child->undo();
            check(child);
            child->redo();
            // Typing over a selection removes the whole text and puts in the first letter, so a
            // large removal is journalled along with an insertion.
            child->selectAll();
            QTest::keyClicks(child, QStringLiteral("all new"));
            check(child);
        }

        const RecoveryJournal::Replay fileJournal = readJournal(recovery->journalOf(file));
        QCOMPARE(fileJournal.header.path, path);
        // The number is 0 for a document with a file and positive for an untitled one, so the
        // header tells the two apart.
        QCOMPARE(fileJournal.header.untitled, 0);
        QCOMPARE(fileJournal.header.fileSize, QFileInfo(path).size());
        const RecoveryJournal::Replay untitledJournal = readJournal(recovery->journalOf(untitled));
        QCOMPARE(untitledJournal.header.path, QString());
        QVERIFY(untitledJournal.header.untitled > 0);

        // Qt reports permissions for owner, user, group and others, where the user bits repeat
        // what the current user may do. The mask drops those and keeps the other three, so a right
        // given to group or others fails the comparison.
        const QFileDevice::Permissions notUser = QFileDevice::Permissions(0x7077);
        QCOMPARE(QFileInfo(recovery->journalOf(file)).permissions() & notUser,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QStringList locks = QDir(Recovery::folder()).entryList({QStringLiteral("*.lock")}, QDir::Files);
        // One lock stands for the whole editor, though two documents are journalled.
        QCOMPARE(locks.size(), 1);
        QCOMPARE(QFileInfo(QDir(Recovery::folder()).filePath(locks.first())).permissions() & notUser,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // QLockFile writes the process id on the first line, which is how another editor can tell
        // whether the owner still runs.
        QVERIFY(TestSupport::readFile(QDir(Recovery::folder()).filePath(locks.first()))
                    .startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        QCOMPARE(QFileInfo(Recovery::folder()).permissions() & notUser,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // XDG_STATE_HOME has to be set for this test; without it the expected path would be
        // relative and never equal.
        QCOMPARE(QFileInfo(Recovery::folder()).absoluteFilePath(),
                 QDir(qEnvironmentVariable("XDG_STATE_HOME")).filePath(QStringLiteral("VarnEdit/recovery")));
        // The user's own file is untouched.
        QCOMPARE(TestSupport::readFile(path), QByteArray("first\nsecond\n"));
    }

    // Many edits in random places, with undo and redo, written after each:
    // the journal is compacted on the way and still replays to the text.
    void compactedJournalReplays()
    {
        MainWindow window;
        window.ui->action_new->trigger();
        MdiChild *child = TestSupport::activeDocument(window);
        Recovery *recovery = recoveryOf(window);
        // A fixed seed, so a failure comes back with the same edits.
        QRandomGenerator random(23);
        const QStringList pieces = {"a", "bc", "\n", "中", "😀", "\t{}", "\u00a0", "long piece of text\nover lines\n"};
        int writes = 0;
        for (int i = 0; i < 1200; ++i) {
            QTextDocument *doc = child->document();
            // characterCount() includes the final paragraph separator, so an empty document has
            // length 0 and the cursor may stand at 0 up to and including length.
            const int length = doc->characterCount() - 1;
            QTextCursor cursor(doc);
            cursor.setPosition(int(random.bounded(length + 1)));
            // Of the eleven kinds, 0 to 4 insert, 5 to 7 remove, 8 undoes, 9 redoes and 10
            // replaces everything.
            const int kind = int(random.bounded(11));
            if (kind == 10) {
                cursor.select(QTextCursor::Document);
                cursor.insertText(QStringLiteral("all\nreplaced\n"));
            } else if (kind < 5) {
                cursor.insertText(pieces.at(int(random.bounded(pieces.size()))));
            } else if (kind < 8) {
                // Selects up to five characters, cut off at the end of the text; a selection of
                // none removes nothing.
                cursor.setPosition(qMin(length, cursor.position() + int(random.bounded(6))), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            } else if (kind == 8) {
                doc->undo();
            } else {
                doc->redo();
            }
            // Flushes after about half of the edits, so a flush may have one edit to write or
            // several.
            if (random.bounded(2) == 0) {
                recovery->flushAll();
                ++writes;
            }
        }
        QVERIFY(child->document()->isModified());
        recovery->flushAll();
        const RecoveryJournal::Replay replayed = readJournal(recovery->journalOf(child));
        QVERIFY(replayed.ok);
        QVERIFY(replayed.complete);
        QCOMPARE(replayed.text, child->document()->toRawText());
        // About 600 flushes are expected from 1200 edits. More than 512 are asked for, so that the
        // journal had ample occasion to be compacted.
        QVERIFY(writes > 2 * 256);
        // editsApplied counts the edits after the journal's last full copy. A small count after so
        // many flushes shows that a new copy took the place of the older records.
        QVERIFY2(replayed.editsApplied < 256, "the journal was never compacted");
    }

    // The first full copy of a long text is taken a piece at a time from
    // the event loop; what is edited meanwhile, before, inside or after the
    // part copied so far, is in the copy.
    void fullCopyFollowsEditsMadeMeanwhile()
    {
        MainWindow window;
        window.ui->action_new->trigger();
        MdiChild *child = TestSupport::activeDocument(window);
        Recovery *recovery = recoveryOf(window);
        QString text;
        // The text must be long enough for the copy to take several turns of the event loop.
        while (text.size() < 8 * 1024 * 1024)
            text += QStringLiteral("a line of text, %1\n").arg(text.size());
        child->insertPlainText(text);
        const QString journal = recovery->journalOf(child);
        QRandomGenerator random(5);
        int turns = 0;
        // The journal file appears only when the copy is done, so every edit in this loop is made
        // while copying. The positions are spread over the whole text and fall on both sides of
        // the part already copied.
        while (!QFile::exists(journal)) {
            QTextDocument *doc = child->document();
            QTextCursor cursor(doc);
            cursor.setPosition(int(random.bounded(doc->characterCount())));
            if (random.bounded(2))
                cursor.insertText(QStringLiteral("edit\n"));
            else
                cursor.deleteChar();
            // Gives the copy its next turn; waiting for the writes afterwards lets the loop notice
            // the file as soon as it can.
            QApplication::processEvents();
            recovery->waitForWrites();
            ++turns;
        }
        // A copy finished in fewer turns would hardly have met an edit, and the comparison below
        // would prove little.
        QVERIFY(turns > 3);
        recovery->flushAll();
        const RecoveryJournal::Replay replayed = readJournal(journal);
        QVERIFY(replayed.complete);
        QVERIFY(replayed.text == child->document()->toRawText());
        child->document()->setModified(false);
    }

    // The journal goes once the changes are saved or thrown away; it stays
    // when the editor ends any other way.
    void journalGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stays");
        QTest::newRow("saved") << "save" << false;
        QTest::newRow("discarded on close") << "close" << false;
        QTest::newRow("undone to the saved text") << "undo" << false;
        QTest::newRow("window closed, changes discarded") << "quit" << false;
        // Stands for a crash: nobody was asked, so the changes must be kept.
        QTest::newRow("window gone without closing") << "destroy" << true;
    }

    void journalGoes()
    {
        QFETCH(QString, how);
        QFETCH(bool, stays);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        TestSupport::writeFile(path, "text\n");
        // On the heap, because the window has to be gone before the journal is looked for.
        auto *window = new MainWindow;
        window->show();
        TestSupport::dropFile(*window, path);
        MdiChild *child = TestSupport::activeDocument(*window);
        Recovery *recovery = recoveryOf(*window);
        QTest::keyClicks(child, QStringLiteral("xy"));
        recovery->flushAll();
        const QString journal = recovery->journalOf(child);
        QVERIFY(QFile::exists(journal));

        if (how == QLatin1String("save")) {
            window->ui->action_save->trigger();
            QCOMPARE(TestSupport::readFile(path), QByteArray("xytext\n"));
        } else if (how == QLatin1String("close")) {
            // The question blocks the close action, so its answer is set up beforehand.
            TestSupport::whenModal([](QWidget *box) { TestSupport::pressButton(box, QStringLiteral("不保存")); });
            window->ui->action_close->trigger();
            // No answer left over means that the question really was asked.
            QCOMPARE(TestSupport::pendingAnswers(), 0);
        } else if (how == QLatin1String("undo")) {
            child->undo();
            QVERIFY(!child->document()->isModified());
        } else if (how == QLatin1String("quit")) {
            TestSupport::whenModal([](QWidget *box) { TestSupport::pressButton(box, QStringLiteral("不保存")); });
            QVERIFY(window->close());
        }
        if (how == QLatin1String("destroy")) {
            // This letter is not flushed, so the journal holds it only if the window writes what
            // is pending while it is destroyed. The text expected further down is "xyztext".
            QTest::keyClicks(child, QStringLiteral("z"));
            delete window;
        } else {
            // Gives the editor the chance to remove the journal before the window goes, so that
            // its removal is owed to the save, close or undo.
            recovery->flushAll();
            QApplication::processEvents();
            delete window;
        }
        QCOMPARE(QFile::exists(journal), stays);
        if (stays) {
            const RecoveryJournal::Replay replayed = readJournal(journal);
            // Raw text has a paragraph separator where the file has a line break.
            QCOMPARE(replayed.text, QStringLiteral("xyztext") + QChar(QChar::ParagraphSeparator));
        }
        // Only a save may change the user's file, however the window ended.
        QVERIFY(how == QLatin1String("save") || TestSupport::readFile(path) == "text\n");
    }

    // At start the journals of an editor that is gone are offered in one
    // question; "恢复" opens them with their text, modified and unsaved,
    // "丢弃" removes them, "稍后" leaves them for the next start.
    void offer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("recover") << "恢复";
        QTest::newRow("discard") << "丢弃";
        QTest::newRow("later") << "稍后";
    }

    void offer()
    {
        QFETCH(QString, button);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("saved file.txt"));
        TestSupport::writeFile(path, "line one\nline two\n");
        const QString sep(QChar::ParagraphSeparator);
        // The first edit makes "line one and more" of the first line and the second turns its
        // first four letters into "LINE". The session has no lock file, so its editor counts as
        // gone.
        const QString fileJournal =
            writeLeftover(QStringLiteral("99999999-1"), 1, headerFor(path), "line one" + sep + "line two" + sep,
                          {edit(8, 0, " and more"), edit(0, 4, "LINE")});
        const QString untitledJournal = writeLeftover(QStringLiteral("99999999-1"), 2, untitled(2), "scratch");

        QString shown;
        answerOffer(button, &shown);
        auto *window = new MainWindow;
        window->show();
        // The offer comes from the event loop after the start, so the test waits until its answer
        // has been used.
        QTRY_COMPARE(TestSupport::pendingAnswers(), 0);
        QApplication::processEvents();
        QVERIFY2(shown.contains(path) && shown.contains(QStringLiteral("未命名 2")), qPrintable(shown));
        Recovery *recovery = recoveryOf(*window);
        // Wait for the new journals to be written and the old ones removed, or the checks below
        // could look too early.
        recovery->waitForWrites();

        const QList<MdiChild *> open = documents(*window);
        if (button == QStringLiteral("恢复")) {
            QCOMPARE(open.size(), 2);
            QCOMPARE(open.at(0)->path, path);
            QCOMPARE(open.at(0)->document()->toRawText(), "LINE one and more" + sep + "line two" + sep);
            QCOMPARE(open.at(1)->path, QString());
            QCOMPARE(open.at(1)->document()->toRawText(), QStringLiteral("scratch"));
            for (MdiChild *child : open) {
                QVERIFY(child->isWindowModified());
                QVERIFY(child->document()->isModified());
                // Journalled again by this editor before the old ones went.
                QCOMPARE(readJournal(recovery->journalOf(child)).text, child->document()->toRawText());
            }
            // Undo gives back the file as it is on disk.
            open.at(0)->undo();
            // A single undo takes back both journalled edits, so the recovered text went in over
            // the file's own text as one step.
            QCOMPARE(open.at(0)->toPlainText(), QStringLiteral("line one\nline two\n"));
        } else {
            QVERIFY(open.isEmpty());
        }
        // Recovering and discarding both remove the old journal; only putting it off keeps it.
        QCOMPARE(QFile::exists(fileJournal), button == QStringLiteral("稍后"));
        QCOMPARE(QFile::exists(untitledJournal), button == QStringLiteral("稍后"));
        // Nothing is written to the file without a save.
        QCOMPARE(TestSupport::readFile(path), QByteArray("line one\nline two\n"));
        TestSupport::clearAnswers();
        // Documents still modified when their window is destroyed leave their journals behind,
        // which would blur what the second window is asked about.
        for (MdiChild *child : open)
            child->document()->setModified(false);
        delete window;

        // "稍后" asks again at the next start; after the others nothing is
        // left to ask about.
        QString again;
        answerOffer(QStringLiteral("丢弃"), &again);
        MainWindow next;
        next.show();
        // That no question comes can't be waited for, so the window gets a fixed time to ask one.
        QTest::qWait(100);
        // The answer is used up if the journals were left for later; otherwise it is still
        // waiting, which shows that no offer came.
        QCOMPARE(TestSupport::pendingAnswers(), button == QStringLiteral("稍后") ? 0 : 1);
    }

    // Only the journals of editors that are no longer running are offered.
    void onlyLeftoversOfEditorsGone_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no lock file") << "none" << true;
        QTest::newRow("lock of a process that ended") << "dead" << true;
        QTest::newRow("another editor running") << "running" << false;
    }

    void onlyLeftoversOfEditorsGone()
    {
        QFETCH(QString, lock);
        QFETCH(bool, offered);
        const QString session = QStringLiteral("12345-678");
        const QString journal = writeLeftover(session, 1, untitled(1), "someone's text");
        // The lock has the session's name and lies beside its journals, which is how the two are
        // matched.
        const QString lockPath = Recovery::folder() + QLatin1Char('/') + session + QLatin1String(".lock");
        QLockFile running(lockPath);
        if (lock == QLatin1String("dead")) {
            // A process that has run and ended supplies an id that was real and no longer belongs
            // to a running process.
            QProcess ended;
            ended.start(QStringLiteral("true"), QStringList());
            QVERIFY(ended.waitForStarted());
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished());
            // The layout QLockFile uses: process id, application, host. The host must be this
            // machine, since a process elsewhere can't be checked and its lock wouldn't be found
            // stale by its id.
            TestSupport::writeFile(lockPath, QStringLiteral("%1\n%2\n%3\n")
                                                 .arg(pid)
                                                 .arg(QCoreApplication::applicationFilePath(), QSysInfo::machineHostName())
                                                 .toUtf8());
        } else if (lock == QLatin1String("running")) {
            // Held by this live process until the test function ends, so to the window the session
            // looks like a running editor. The 0 means not to wait for the lock.
            QVERIFY(running.tryLock(0));
        }
        QString shown;
        answerOffer(QStringLiteral("丢弃"), &shown);
        {
            MainWindow window;
            window.show();
            QTest::qWait(200);
            recoveryOf(window)->waitForWrites();
        }
        // An answer still pending means that no offer was made.
        QCOMPARE(TestSupport::pendingAnswers(), offered ? 0 : 1);
        QCOMPARE(QFile::exists(journal), !offered);
        // The lock of a running editor must be left alone, while that of a dead one goes together
        // with its journals.
        if (lock == QLatin1String("running"))
            QVERIFY(QFile::exists(lockPath));
        else
            QVERIFY(!QFile::exists(lockPath));
    }

    // What a recovery has to tell: the file changed on disk since, the
    // journal's end was torn, the file is gone.
    void recoveryNotes_data()
    {
        // Every row expects the text "edited": the note tells what was wrong, and the edits that
        // can be read are recovered all the same.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("text");
        QTest::newRow("file changed since") << "changed" << "在磁盘上已被修改" << "edited";
        QTest::newRow("torn last record") << "torn" << "末尾不完整" << "edited";
        QTest::newRow("file gone") << "gone" << "已不在磁盘上" << "edited";
    }

    void recoveryNotes()
    {
        QFETCH(QString, what);
        QFETCH(QString, note);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.txt"));
        TestSupport::writeFile(path, "on disk\n");
        RecoveryJournal::Header header = headerFor(path);
        // The file has 8 bytes and the header now says 9, which is enough to count as changed.
        if (what == QLatin1String("changed"))
            header.fileSize += 1;
        // Applied to an empty copy: "ed", then "ited" at position 2, which makes "edited".
        QVector<RecoveryJournal::Edit> edits = {edit(0, 0, "ed"), edit(2, 0, "ited")};
        const QString journal = writeLeftover(QStringLiteral("99999999-2"), 1, header, QString());
        // The last record loses its final three bytes. Replay has to keep the two whole edits and
        // drop this one, so the text doesn't become "edited!".
        TestSupport::writeFile(journal, TestSupport::readFile(journal) + RecoveryJournal::edits(edits)
                                            + RecoveryJournal::edits({edit(6, 0, "!")}).chopped(3));
        if (what != QLatin1String("torn")) {
            // Whole, this time.
            TestSupport::writeFile(journal, RecoveryJournal::fullCopy(header, QString()) + RecoveryJournal::edits(edits));
        }
        // Removed after the header was made, so the journal still describes the file as it was.
        if (what == QLatin1String("gone"))
            QVERIFY(QFile::remove(path));
        QString offer;
        QString told;
        // Two boxes come one after the other, first the offer and then the note about the
        // document, and the answers are set up in that order.
        answerOffer(QStringLiteral("恢复"), &offer);
        answerOffer(QStringLiteral("确定"), &told);
        MainWindow window;
        window.show();
        QTRY_COMPARE(TestSupport::pendingAnswers(), 0);
        QVERIFY2(told.contains(note), qPrintable(told));
        // value() gives null when nothing was opened, so the next check fails cleanly and the test
        // doesn't run off the list.
        MdiChild *child = documents(window).value(0);
        QVERIFY(child);
        QCOMPARE(child->document()->toRawText(), text);
        QCOMPARE(child->path, path);
        QVERIFY(child->isWindowModified());
        // Recovery opens the text under its old path but must not create the file again; that is
        // left to a save.
        QCOMPARE(QFile::exists(path), what != QLatin1String("gone"));
        child->document()->setModified(false);
    }

    // Damaged journals are offered with what can be read of them, marked in
    // the offer; the note after "恢复" says what could not be read. One that
    // cannot be read at all stays until "丢弃".
    void damagedJournalsAreOffered_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("note");
        QTest::newRow("cut inside the text") << "cut" << "记录有损坏" << "0123456789" << "文本被截断";
        QTest::newRow("a middle edit damaged") << "edit" << "记录有损坏" << "A-QxICK-end" << "1 处修改有损坏";
        QTest::newRow("header damaged") << "header" << "记录有损坏" << "A-QUICK-end" << "文件名无法读出";
        QTest::newRow("bad magic") << "magic" << "" << "A-QUICK-end" << "";
        QTest::newRow("random bytes") << "random" << "记录无法读出" << "" << "无法读出，已保留";
    }

    void damagedJournalsAreOffered()
    {
        QFETCH(QString, damage);
        QFETCH(QString, mark);
        QFETCH(QString, text);
        QFETCH(QString, note);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("damaged.txt"));
        TestSupport::writeFile(path, "0123456789abcdefghij");
        const QString journal =
            writeLeftover(QStringLiteral("99999999-7"), 1, headerFor(path), "0123456789abcdefghij",
                          {edit(0, 20, "A"), edit(1, 0, "-quick"), edit(2, 5, "QUICK"), edit(7, 0, "-end")});
        QByteArray bytes = TestSupport::readFile(journal);
        const QByteArray lastEdits = RecoveryJournal::edits({edit(2, 5, "QUICK"), edit(7, 0, "-end")});
        const int third = bytes.size() - lastEdits.size();
        if (damage == QLatin1String("cut"))
            bytes = bytes.left(bytes.indexOf(QByteArray("0\0" "1\0", 4)) + 20);
        else if (damage == QLatin1String("edit"))
            bytes[third + 13 + 2] = char(bytes.at(third + 13 + 2) ^ 0x2d); // U to x
        else if (damage == QLatin1String("header"))
            bytes.replace(bytes.indexOf("damaged.txt"), 3, "???");
        else if (damage == QLatin1String("magic"))
            bytes.replace(0, 8, "XXXXXXXX");
        else if (damage == QLatin1String("random"))
            for (char &c : bytes)
                c = char(QRandomGenerator::global()->bounded(256));
        TestSupport::writeFile(journal, bytes);

        QString offer;
        QString told;
        answerOffer(QStringLiteral("恢复"), &offer);
        if (!note.isEmpty())
            answerOffer(QStringLiteral("确定"), &told);
        {
            MainWindow window;
            window.show();
            QTRY_COMPARE(TestSupport::pendingAnswers(), 0);
            QApplication::processEvents();
            recoveryOf(window)->waitForWrites();
            QVERIFY2(mark.isEmpty() ? !offer.contains(QStringLiteral("记录")) : offer.contains(mark),
                     qPrintable(offer));
            QVERIFY2(offer.contains(damage == QLatin1String("random") ? journal
                                    : damage == QLatin1String("header") ? QStringLiteral("名称无法读出")
                                                                        : path),
                     qPrintable(offer));
            QVERIFY2(told.contains(note), qPrintable(told));
            const QList<MdiChild *> open = documents(window);
            QCOMPARE(open.size(), text.isEmpty() ? 0 : 1);
            if (!text.isEmpty()) {
                QCOMPARE(open.first()->document()->toRawText(), text);
                QCOMPARE(open.first()->path, damage == QLatin1String("header") ? QString() : path);
                open.first()->document()->setModified(false);
            }
        }
        QCOMPARE(QFile::exists(journal), damage == QLatin1String("random"));
        if (damage == QLatin1String("random")) {
            QString again;
            answerOffer(QStringLiteral("丢弃"), &again);
            {
                MainWindow next;
                next.show();
                QTRY_COMPARE(TestSupport::pendingAnswers(), 0);
                recoveryOf(next)->waitForWrites();
            }
            QVERIFY(!QFile::exists(journal));
        }
    }

    // A save in place (a file with a second name) killed in the middle of
    // the write leaves a note; the next start offers the backup back:
    // "恢复备份" puts the old bytes into the same file, "保持现状" keeps the
    // half-written file and removes the backup, "稍后" asks again at the
    // next start. No backup stays behind unsaid.
    void interruptedSaveIsOffered_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("restore") << "恢复备份" << true;
        QTest::newRow("keep") << "保持现状" << true;
        QTest::newRow("later") << "稍后" << true;
        // The backup is in the cache folder then.
        QTest::newRow("folder not writable, restore") << "恢复备份" << false;
        QTest::newRow("folder not writable, later") << "稍后" << false;
    }

    void interruptedSaveIsOffered()
    {
        QFETCH(QString, button);
        QFETCH(bool, folderWritable);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("linked file.txt"));
        const QString second = dir.filePath(QStringLiteral("second name.txt"));
        const QByteArray old = QByteArray("old line\n").repeated(200);
        TestSupport::writeFile(path, old);
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()) == 0);
        QFile(path).setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
        const struct stat before = statOf(path);
        QDir().mkpath(Recovery::folder());

        if (!folderWritable)
            QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(saveKilled(path, QByteArray(100000, 'n'), 8192, QStringLiteral("99999999-5"), !folderWritable));
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner));
        const QByteArray half = TestSupport::readFile(path);
        QCOMPARE(half, QByteArray(8192, 'n'));
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        const QString backupFolder = folderWritable ? dir.path() : cache;
        const QStringList backups = filesIn(backupFolder).filter(QStringLiteral("varnedit"));
        QCOMPARE(backups.size(), 1);
        const QString backup = backupFolder + QLatin1Char('/') + backups.first();

        QString shown;
        answerOffer(button, &shown);
        {
            MainWindow window;
            window.show();
            QTRY_COMPARE(TestSupport::pendingAnswers(), 0);
            QApplication::processEvents();
        }
        QVERIFY2(shown.contains(path) && shown.contains(backup), qPrintable(shown));
        QCOMPARE(TestSupport::readFile(path), button == QStringLiteral("恢复备份") ? old : half);
        QCOMPARE(TestSupport::readFile(second), TestSupport::readFile(path));
        QCOMPARE(statOf(path).st_ino, before.st_ino);
        if (button == QStringLiteral("恢复备份"))
            QCOMPARE(statOf(path).st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(QFile::exists(backup), button == QStringLiteral("稍后"));
        QCOMPARE(QDir(Recovery::folder()).entryList({QStringLiteral("*.inplace")}).size(),
                 button == QStringLiteral("稍后") ? 1 : 0);

        // Asked again after "稍后" only.
        QString again;
        answerOffer(QStringLiteral("保持现状"), &again);
        {
            MainWindow next;
            next.show();
            QTest::qWait(100);
        }
        QCOMPARE(TestSupport::pendingAnswers(), button == QStringLiteral("稍后") ? 0 : 1);
        QVERIFY(!QFile::exists(backup));
    }

    // Killed while the backup was being made: the file is untouched, and
    // the half-made backup goes at the next start without a question.
    void killedWhileBackingUp()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.txt"));
        const QByteArray old(200000, 'o');
        TestSupport::writeFile(path, old);
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("other")).constData()) == 0);
        QDir().mkpath(Recovery::folder());
        QVERIFY(saveKilled(path, QByteArray(10, 'n'), 65536, QStringLiteral("99999999-8"), false));
        QCOMPARE(TestSupport::readFile(path), old);
        QCOMPARE(filesIn(dir.path()).filter(QStringLiteral("varnedit")).size(), 1);
        QCOMPARE(QDir(Recovery::folder()).entryList({QStringLiteral("*.inplace")}).size(), 1);

        QString shown;
        answerOffer(QStringLiteral("稍后"), &shown);
        {
            MainWindow window;
            window.show();
            QTest::qWait(100);
        }
        QCOMPARE(TestSupport::pendingAnswers(), 1);
        QCOMPARE(filesIn(dir.path()), (QStringList{"big.txt", "other"}));
        QCOMPARE(TestSupport::readFile(path), old);
        QCOMPARE(QDir(Recovery::folder()).entryList({QStringLiteral("*.inplace")}), QStringList());
    }

    // Where the file was not touched yet, or holds its old bytes still, or
    // the backup went (the write was complete), nothing is asked and no
    // backup or note stays.
    void finishedOrUntouchedSavesAreSettled_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("backup being made") << "copying";
        QTest::newRow("file not written yet") << "same";
        QTest::newRow("backup already gone") << "gone";
        QTest::newRow("note damaged") << "damaged";
    }

    void finishedOrUntouchedSavesAreSettled()
    {
        QFETCH(QString, state);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.txt"));
        const QString backup = dir.filePath(QStringLiteral(".file.txt.varnedit-abcdef"));
        TestSupport::writeFile(path, "the file\n");
        TestSupport::writeFile(backup, state == QLatin1String("same") ? "the file\n" : "the f");
        if (state == QLatin1String("gone"))
            QFile::remove(backup);
        InterruptedWrite::Note note;
        note.target = path;
        note.backup = backup;
        note.writing = state != QLatin1String("copying");
        QDir().mkpath(Recovery::folder());
        const QString noteFile = Recovery::folder() + QStringLiteral("/99999999-6-w1.inplace");
        QByteArray bytes = InterruptedWrite::encode(note);
        if (state == QLatin1String("damaged"))
            bytes.chop(5);
        TestSupport::writeFile(noteFile, bytes);

        QString shown;
        answerOffer(QStringLiteral("稍后"), &shown);
        {
            MainWindow window;
            window.show();
            QTest::qWait(100);
        }
        QCOMPARE(TestSupport::pendingAnswers(), 1);
        QCOMPARE(TestSupport::readFile(path), QByteArray("the file\n"));
        QCOMPARE(QFile::exists(backup), state == QLatin1String("damaged"));
        QVERIFY(!QFile::exists(noteFile));
    }

    // A save in place that completes, or fails and puts the old bytes back,
    // leaves neither backup nor note.
    void finishedSaveLeavesNoNote()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.txt"));
        TestSupport::writeFile(path, "old\n");
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("other")).constData()) == 0);
        MainWindow window;
        QTest::qWait(50);
        QVERIFY(SafeWrite::write(path, "new\n").ok);
        QCOMPARE(TestSupport::readFile(path), QByteArray("new\n"));
        QCOMPARE(filesIn(dir.path()), (QStringList{"file.txt", "other"}));
        QCOMPARE(QDir(Recovery::folder()).entryList({QStringLiteral("*.inplace")}), QStringList());
    }

    // The first edits of a long document are journalled against its file,
    // without a copy of the text: the journal is small at once, replays onto
    // the file to the document's text, and an editor killed then has the
    // text recovered exactly at the next start.
    void longDocumentJournalledOnItsFile_data()
    {
        QTest::addColumn<QByteArray>("lineBreak");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CRLF") << QByteArray("\r\n");
    }

    void longDocumentJournalledOnItsFile()
    {
        QFETCH(QByteArray, lineBreak);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("长文件.txt"));
        const QByteArray bytes = longFile(lineBreak);
        TestSupport::writeFile(path, bytes);
        auto *window = new MainWindow;
        window->show();
        TestSupport::dropFile(*window, path);
        MdiChild *child = TestSupport::activeDocument(*window);
        QTRY_VERIFY_WITH_TIMEOUT(!child->isLoading(), 60000);
        Recovery *recovery = recoveryOf(*window);
        const QString journal = recovery->journalOf(child);
        recovery->flushAll();
        QVERIFY(!QFile::exists(journal));

        QTextCursor middle = child->textCursor();
        middle.setPosition(child->document()->characterCount() / 2);
        child->setTextCursor(middle);
        QTest::keyClicks(child, QStringLiteral("typed"));
        recovery->flushAll();
        QByteArray written = TestSupport::readFile(journal);
        QVERIFY(RecoveryJournal::isOnFile(written));
        QVERIFY2(written.size() < 4096, QByteArray::number(written.size()));
        RecoveryJournal::Replay replayed = JournalBase::replay(written);
        QVERIFY(replayed.ok && replayed.complete);
        QCOMPARE(replayed.baseLost, QString());
        QVERIFY(replayed.text == child->document()->toRawText());

        // More edits: a line break, a deletion, a paste at the end, undo.
        QTest::keyClick(child, Qt::Key_Return);
        QTest::keyClick(child, Qt::Key_Backspace);
        QTest::keyClick(child, Qt::Key_Backspace);
        child->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QStringLiteral("pasted\n中文"));
        child->paste();
        child->undo();
        child->moveCursor(QTextCursor::Start);
        child->insertPlainText(QStringLiteral("首"));
        recovery->flushAll();
        written = TestSupport::readFile(journal);
        QVERIFY(RecoveryJournal::isOnFile(written));
        replayed = JournalBase::replay(written);
        QVERIFY(replayed.ok && replayed.complete);
        const QString expected = child->document()->toRawText();
        QVERIFY(replayed.text == expected);

        // Killed: the window goes without closing, the journal stays.
        delete window;
        const QString left = asLeftover(journal);
        QVERIFY(!left.isEmpty());
        QString offer;
        answerOffer(QStringLiteral("恢复"), &offer);
        MainWindow next;
        next.show();
        QTRY_COMPARE(TestSupport::pendingAnswers(), 0);
        QVERIFY2(offer.contains(path), qPrintable(offer));
        MdiChild *recovered = documents(next).value(0);
        QVERIFY(recovered);
        QTRY_VERIFY_WITH_TIMEOUT(!recovered->isLoading(), 60000);
        QCOMPARE(recovered->path, path);
        QVERIFY(recovered->document()->toRawText() == expected);
        QVERIFY(recovered->isWindowModified());
        recoveryOf(next)->waitForWrites();
        QVERIFY(!QFile::exists(left));
        QCOMPARE(TestSupport::readFile(path), bytes);
        recovered->document()->setModified(false);
    }

    // Enough edits make the writer compact a journal begun on its file:
    // it reads the file again on its own thread and writes a full copy,
    // which no longer depends on the file.
    void longDocumentJournalCompactsToACopy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.txt"));
        TestSupport::writeFile(path, longFile("\r\n"));
        MainWindow window;
        window.show();
        TestSupport::dropFile(window, path);
        MdiChild *child = TestSupport::activeDocument(window);
        QTRY_VERIFY_WITH_TIMEOUT(!child->isLoading(), 60000);
        Recovery *recovery = recoveryOf(window);
        const QString journal = recovery->journalOf(child);
        QRandomGenerator random(7);
        bool begunOnFile = false;
        for (int i = 0; i < 300; ++i) {
            QTextCursor cursor(child->document());
            cursor.setPosition(int(random.bounded(child->document()->characterCount() - 1)));
            cursor.insertText(i % 2 ? QStringLiteral("中") : QStringLiteral("x\n"));
            recovery->flushAll();
            if (i == 0)
                begunOnFile = RecoveryJournal::isOnFile(TestSupport::readFile(journal));
        }
        QVERIFY(begunOnFile);
        const QByteArray written = TestSupport::readFile(journal);
        QVERIFY(!RecoveryJournal::isOnFile(written));
        const RecoveryJournal::Replay replayed = RecoveryJournal::replay(written);
        QVERIFY(replayed.ok && replayed.complete);
        QVERIFY(replayed.editsApplied < 256);
        QVERIFY(replayed.text == child->document()->toRawText());
        child->document()->setModified(false);
    }

    // Saved in an encoding other than Unicode, a text need not read back
    // as it was (a character the encoding writes as another's bytes): the
    // first journal after such a save is a full copy. Saved in UTF-8, or
    // read again, it is begun on the file.
    void longDocumentSavedInALegacyEncodingIsCopied()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("latin.txt"));
        QByteArray bytes;
        while (bytes.size() < 3 * 1024 * 1024)
            bytes += "plain ASCII lines of a long file, long enough\n";
        TestSupport::writeFile(path, bytes);
        MainWindow window;
        window.show();
        TestSupport::dropFile(window, path);
        MdiChild *child = TestSupport::activeDocument(window);
        QTRY_VERIFY_WITH_TIMEOUT(!child->isLoading(), 60000);
        Recovery *recovery = recoveryOf(window);
        const QString journal = recovery->journalOf(child);
        QVERIFY(child->setSaveEncoding("ISO-8859-15", false));
        window.ui->action_save->trigger();
        QVERIFY(!child->document()->isModified());
        QTest::keyClicks(child, QStringLiteral("typed"));
        recovery->flushAll();
        QByteArray written = TestSupport::readFile(journal);
        QVERIFY(!RecoveryJournal::isOnFile(written));
        QVERIFY(RecoveryJournal::replay(written).text == child->document()->toRawText());

        child->undo();
        QVERIFY(child->setSaveEncoding("UTF-8", false));
        window.ui->action_save->trigger();
        QVERIFY(!child->document()->isModified());
        QTest::keyClicks(child, QStringLiteral("typed"));
        recovery->flushAll();
        written = TestSupport::readFile(journal);
        QVERIFY(RecoveryJournal::isOnFile(written));
        QVERIFY(JournalBase::replay(written).text == child->document()->toRawText());
        child->document()->setModified(false);
    }

    // The file a long document's journal was begun on changes: while the
    // editor runs, the journal takes a full copy of the text at once (and
    // recovers it); after a kill, the changed file is found, even with its
    // size and time of change kept, and nothing wrong is put in: the user
    // is told and the journal is kept.
    void changedBaseFileIsDetected_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("changed while the editor runs") << "running";
        QTest::newRow("changed after a kill, size and time kept") << "after";
        QTest::newRow("gone after a kill") << "gone";
    }

    void changedBaseFileIsDetected()
    {
        QFETCH(QString, when);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.txt"));
        TestSupport::writeFile(path, longFile("\n"));
        auto *window = new MainWindow;
        window->show();
        TestSupport::dropFile(*window, path);
        MdiChild *child = TestSupport::activeDocument(*window);
        QTRY_VERIFY_WITH_TIMEOUT(!child->isLoading(), 60000);
        Recovery *recovery = recoveryOf(*window);
        const QString journal = recovery->journalOf(child);
        QTest::keyClicks(child, QStringLiteral("typed"));
        recovery->flushAll();
        QVERIFY(RecoveryJournal::isOnFile(TestSupport::readFile(journal)));
        const QString expected = child->document()->toRawText();

        if (when == QLatin1String("running")) {
            // The user keeps the text when asked about the change.
            TestSupport::whenModal([](QWidget *box) { TestSupport::pressButton(box, QStringLiteral("保留我的修改")); });
            changeKeepingSizeAndTime(path);
            QTRY_VERIFY_WITH_TIMEOUT(!RecoveryJournal::isOnFile(TestSupport::readFile(journal)), 10000);
            recovery->flushAll();
            const RecoveryJournal::Replay replayed = RecoveryJournal::replay(TestSupport::readFile(journal));
            QVERIFY(replayed.ok && replayed.complete);
            QVERIFY(replayed.text == expected);
            TestSupport::clearAnswers();
            child->document()->setModified(false);
            delete window;
            return;
        }
        delete window;
        // Only the journal comes back: a session stored meanwhile (on a slow
        // run) would open the file as well.
        QSettings().clear();
        const QString left = asLeftover(journal);
        QVERIFY(!left.isEmpty());
        if (when == QLatin1String("gone"))
            QVERIFY(QFile::remove(path));
        else
            changeKeepingSizeAndTime(path);
        QString offer;
        QString told;
        answerOffer(QStringLiteral("恢复"), &offer);
        answerOffer(QStringLiteral("确定"), &told);
        MainWindow next;
        next.show();
        QTRY_COMPARE(TestSupport::pendingAnswers(), 0);
        QVERIFY2(told.contains(QStringLiteral("无法恢复")), qPrintable(told));
        QVERIFY2(told.contains(when == QLatin1String("gone") ? QStringLiteral("已不在磁盘上")
                                                            : QStringLiteral("已被修改")),
                 qPrintable(told));
        // Nothing opened with a text that is not the user's.
        QVERIFY(documents(next).isEmpty());
        recoveryOf(next)->waitForWrites();
        QVERIFY(QFile::exists(left));
    }

    // A long file goes in piece by piece; the pieces are no edits. What is
    // typed meanwhile is journalled at once, as edits of the file's whole
    // text on the file (a crash before the rest is in keeps them, and the
    // journal stays small), and the journal goes on so once everything is
    // in and the edits are steps to undo.
    void progressiveLoadIsNotJournalled()
    {
        LoadingFile loading;
        const QByteArray &bytes = loading.bytes;
        MdiChild *child = loading.child;
        Recovery *recovery = loading.recovery;
        const QString &journal = loading.journal;
        QVERIFY(child->isLoading());
        const auto replayedOnFile = [&journal] {
            const QByteArray written = TestSupport::readFile(journal);
            if (!RecoveryJournal::isOnFile(written) || written.size() > 4096)
                qWarning() << "not a small journal on the file:" << written.size();
            return JournalBase::replay(written);
        };
        // Edits while the rest goes in, typed and made otherwise.
        QTest::keyClicks(child, QStringLiteral("typed "));
        QTextCursor(child->document()).insertText(QStringLiteral("first "));
        QVERIFY(child->isLoading());
        recovery->flushAll();
        QVERIFY(child->isLoading());
        QVERIFY(RecoveryJournal::isOnFile(TestSupport::readFile(journal)));
        RecoveryJournal::Replay replayed = replayedOnFile();
        QVERIFY(replayed.ok && replayed.complete);
        QCOMPARE(TextFile::fromRawText(replayed.text), QStringLiteral("first typed ") + QString::fromUtf8(bytes));
        QTest::keyClicks(child, QStringLiteral("again "));
        QTest::keyClick(child, Qt::Key_Backspace);
        QTest::keyClick(child, Qt::Key_Return);
        QVERIFY(child->isLoading());
        recovery->flushAll();
        QVERIFY(child->isLoading());
        replayed = replayedOnFile();
        QCOMPARE(TextFile::fromRawText(replayed.text), QStringLiteral("first typed again\n") + QString::fromUtf8(bytes));
        // Typed just before the last piece, kept while the edits are made
        // again at the end of the load.
        QTest::keyClicks(child, QStringLiteral("z"));
        child->documentModel()->finishLoading();
        QTRY_VERIFY(!child->isLoading());
        recovery->waitForWrites();
        QVERIFY(QFile::exists(journal));
        QVERIFY(RecoveryJournal::isOnFile(TestSupport::readFile(journal)));
        replayed = replayedOnFile();
        QVERIFY(replayed.text == child->document()->toRawText());
        QVERIFY(replayed.text.startsWith(QStringLiteral("first typed again\u2029za line")));
        recovery->flushAll();
        QVERIFY(replayedOnFile().text == child->document()->toRawText());
        QTest::keyClicks(child, QStringLiteral("y"));
        recovery->flushAll();
        QVERIFY(RecoveryJournal::isOnFile(TestSupport::readFile(journal)));
        replayed = replayedOnFile();
        QVERIFY(replayed.text == child->document()->toRawText());
        // Undone to the file's text: the journal goes.
        while (child->document()->isModified() && child->document()->isUndoAvailable())
            child->undo();
        QVERIFY(!child->document()->isModified());
        recovery->flushAll();
        QVERIFY(!QFile::exists(journal));
    }

    // The file changed on disk while it loads: what was typed meanwhile is
    // still journalled, as a full copy.
    void progressiveLoadOfAChangedFileIsCopied()
    {
        LoadingFile loading;
        const QString &path = loading.path;
        const QByteArray &bytes = loading.bytes;
        MdiChild *child = loading.child;
        Recovery *recovery = loading.recovery;
        const QString &journal = loading.journal;
        QVERIFY(child->isLoading());
        QTest::keyClicks(child, QStringLiteral("typed "));
        recovery->flushAll();
        QVERIFY(RecoveryJournal::isOnFile(TestSupport::readFile(journal)));
        // Another program rewrites the file meanwhile.
        TestSupport::writeFile(path, QByteArray("other text\n"));
        QTest::keyClicks(child, QStringLiteral("more "));
        recovery->flushAll();
        QVERIFY(child->isLoading());
        const QByteArray written = TestSupport::readFile(journal);
        QVERIFY(!RecoveryJournal::isOnFile(written));
        QCOMPARE(TextFile::fromRawText(RecoveryJournal::replay(written).text),
                 QStringLiteral("typed more ") + QString::fromUtf8(bytes));
        QTRY_VERIFY_WITH_TIMEOUT(!child->isLoading(), 60000);
        recovery->flushAll();
        const QByteArray after = TestSupport::readFile(journal);
        QVERIFY(!RecoveryJournal::isOnFile(after));
        QVERIFY(RecoveryJournal::replay(after).text == child->document()->toRawText());
        child->document()->setModified(false);
    }

    // A save encoding and line ending chosen for a document with unsaved
    // changes are part of what a crash would lose: its journal names them
    // (a journal already on disk is written anew), the recovered document
    // has them back, and its save writes those bytes. The file as it is on
    // disk is UTF-8 with LF line breaks.
    void recoveredDocumentKeepsItsFormat_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<bool>("byteOrderMark");
        QTest::addColumn<TextFile::LineEnding>("lineEnding");
        // What the save writes; for the long file, the recovered text in the
        // chosen format.
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("edited file, GB18030 CRLF")
            << "edited" << QByteArray("GB18030") << false << TextFile::LineEnding::CRLF
            << QByteArray("typed one\r\n\xD6\xD0\xCE\xC4\r\n");
        QTest::newRow("format alone, UTF-8 BOM CRLF")
            << "unedited" << QByteArray("UTF-8") << true << TextFile::LineEnding::CRLF
            << QByteArray("\xEF\xBB\xBFone\r\n\xE4\xB8\xAD\xE6\x96\x87\r\n");
        QTest::newRow("untitled, UTF-16LE BOM CR")
            << "untitled" << QByteArray("UTF-16LE") << true << TextFile::LineEnding::CR
            << QByteArray("\xFF\xFEt\0y\0p\0e\0d\0\r\0\x2D\x4E\x87\x65", 18);
        QTest::newRow("long file journalled on it, GB18030 CRLF")
            << "long" << QByteArray("GB18030") << false << TextFile::LineEnding::CRLF << QByteArray();
    }

    void recoveredDocumentKeepsItsFormat()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, codec);
        QFETCH(bool, byteOrderMark);
        QFETCH(TextFile::LineEnding, lineEnding);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("编码.txt"));
        const QByteArray bytes = kind == QStringLiteral("long") ? longFile("\n") : QByteArray("one\n中文\n");
        if (kind != QStringLiteral("untitled"))
            TestSupport::writeFile(path, bytes);
        auto *window = new MainWindow;
        window->show();
        if (kind == QStringLiteral("untitled"))
            window->ui->action_new->trigger();
        else
            TestSupport::dropFile(*window, path);
        MdiChild *child = TestSupport::activeDocument(*window);
        QVERIFY(child);
        QTRY_VERIFY_WITH_TIMEOUT(!child->isLoading(), 60000);
        Recovery *recovery = recoveryOf(*window);
        const QString journal = recovery->journalOf(child);
        if (kind == QStringLiteral("untitled")) {
            QTest::keyClicks(child, QStringLiteral("typed"));
            QTest::keyClick(child, Qt::Key_Return);
            child->insertPlainText(QStringLiteral("中文"));
        } else if (kind != QStringLiteral("unedited")) {
            QTest::keyClicks(child, QStringLiteral("typed "));
        }
        if (kind != QStringLiteral("unedited")) {
            // The journal is on disk before the format is chosen.
            recovery->flushAll();
            QVERIFY(QFile::exists(journal));
            QCOMPARE(RecoveryJournal::isOnFile(TestSupport::readFile(journal)), kind == QStringLiteral("long"));
        }
        QVERIFY(child->setSaveEncoding(codec, byteOrderMark));
        child->setLineEnding(lineEnding);
        QVERIFY(child->document()->isModified());
        recovery->flushAll();
        const QByteArray written = TestSupport::readFile(journal);
        QVERIFY(!RecoveryJournal::isOnFile(written));
        const RecoveryJournal::Replay replayed = readJournal(journal);
        QVERIFY(replayed.ok && replayed.complete);
        QVERIFY(replayed.text == child->document()->toRawText());
        QVERIFY(replayed.header.format);
        QCOMPARE(replayed.header.format->codec, codec);
        QCOMPARE(replayed.header.format->byteOrderMark, byteOrderMark);
        QCOMPARE(replayed.header.format->lineEnding, lineEnding);
        const QString expected = child->document()->toRawText();
        const QString label = child->encodingLabel();

        // Killed: the window goes without closing, the journal stays.
        delete window;
        const QString left = asLeftover(journal);
        QVERIFY(!left.isEmpty());
        QString shown;
        answerOffer(QStringLiteral("恢复"), &shown);
        MainWindow next;
        next.show();
        QTRY_COMPARE(TestSupport::pendingAnswers(), 0);
        QVERIFY2(shown.contains(kind == QStringLiteral("untitled") ? QStringLiteral("未命名") : path), qPrintable(shown));
        MdiChild *recovered = documents(next).value(0);
        QVERIFY(recovered);
        QTRY_VERIFY_WITH_TIMEOUT(!recovered->isLoading(), 60000);
        QCOMPARE(recovered->path, kind == QStringLiteral("untitled") ? QString() : path);
        QVERIFY(recovered->document()->toRawText() == expected);
        QVERIFY(recovered->isWindowModified());
        const TextFile::Format format = recovered->saveFormat();
        QCOMPARE(format.codec, codec);
        QCOMPARE(format.byteOrderMark, byteOrderMark);
        QCOMPARE(format.lineEnding, lineEnding);
        QCOMPARE(recovered->scodec, QString::fromLatin1(codec).toUpper());
        QCOMPARE(recovered->encodingLabel(), label);
        // Journalled again by this editor with the same format.
        recoveryOf(next)->waitForWrites();
        QVERIFY(!QFile::exists(left));
        recoveryOf(next)->flushAll();
        const RecoveryJournal::Replay again = readJournal(recoveryOf(next)->journalOf(recovered));
        QVERIFY(again.header.format);
        QCOMPARE(again.header.format->codec, codec);
        QCOMPARE(again.header.format->lineEnding, lineEnding);
        if (kind != QStringLiteral("untitled"))
            QCOMPARE(TestSupport::readFile(path), bytes);

        if (kind == QStringLiteral("untitled"))
            QVERIFY(recovered->saveAs(path));
        else
            next.ui->action_save->trigger();
        QVERIFY(!recovered->document()->isModified());
        if (kind == QStringLiteral("long")) {
            QString text = TextFile::fromRawText(expected);
            text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            saved = QTextCodec::codecForName(codec)->fromUnicode(text);
            QVERIFY(saved.startsWith("typed "));
            QVERIFY(saved.contains("\r\n"));
        }
        QVERIFY(TestSupport::readFile(path) == saved);
    }
};

VARN_TEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
