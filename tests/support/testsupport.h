#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include <csignal>
#include <sys/resource.h>

class MainWindow;
class MdiChild;
class QAction;
class QMenu;
class QUrl;
class QWidget;

namespace TestSupport {

// Points XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and HOME at a
// fresh temporary folder for this test process, so that no test reads or
// writes the user's settings, log, cache or recovery journals.
// Returns that configuration folder.
QString isolateUserDirs();

// The program's arguments as QCoreApplication::arguments() reports them,
// for tests of what the main window does with its command line. The first
// entry stands for the program path.
void setArguments(const QStringList &args);

// Modal dialogs run their own event loop; a test answers them ahead of time.
// `answer` is called with the next modal widget that opens (message box,
// file dialog). Answers are used in the order they were queued.
void whenModal(std::function<void(QWidget *)> answer);
// Answers still waiting for their dialog.
int pendingAnswers();
// Drops answers no dialog came for, so that they do not leak into the next test.
void clearAnswers();

// Answers the next message box by pressing `button`; when `shown` is given it
// receives the box's "title|text".
void answerMessageBox(const QString &button, QString *shown = nullptr);

// Presses the button with this text ("&" marks aside) in a message box.
void pressButton(QWidget *box, const QString &text);
// Fills in the file name of a file dialog and accepts it.
void chooseFile(QWidget *dialog, const QString &path);
// Cancels a dialog.
void rejectDialog(QWidget *dialog);

// The text of a message box, "" for another widget.
QString messageText(QWidget *box);

// Drops these URLs on the window, as a file manager would.
void dropUrls(QWidget *window, const QList<QUrl> &urls);
// Drops one local file on the main window, which opens it.
void dropFile(MainWindow &window, const QString &path);
// The document of the area's current sub-window, or nullptr.
MdiChild *activeDocument(MainWindow &window);

// Writes a file with these bytes, creating its folder; fails the test on error.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// Sets the file's size (creating it when missing), keeping what is in it;
// the bytes added are a hole: a file of gigabytes costs no disk and no time.
void resizeFile(const QString &path, qint64 size);

// The entry with this text in the menu or in one of its submenus.
QAction *menuEntry(QMenu *menu, const QString &text);

// A test whose files live in one temporary folder for the whole run.
class FolderTest : public QObject
{
    Q_OBJECT

protected:
    // The path of `name` in the folder.
    QString file(const QString &name) const { return dir.filePath(name); }
    // Writes a file of these bytes in the folder; returns its path.
    QString makeFile(const QString &name, const QByteArray &bytes);

    QTemporaryDir dir;
};

// The argument vector the test's QApplication is built on, copied from the
// real one; setArguments() rewrites it later.
void keepArguments(int argc, char **argv);
int &appArgc();
char **appArgv();

// Files may grow to `bytes` and no further, in this process only: a write
// past it fails with EFBIG, as on a full disk, instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    struct rlimit saved {};
    void (*previous)(int) = nullptr;
};

} // namespace TestSupport

// Like QTEST_MAIN, with the user folders isolated and the application named
// as the editor names itself.
#define VARN_TEST_MAIN(TestClass)                                   \
    int main(int argc, char **argv)                                 \
    {                                                               \
        TestSupport::isolateUserDirs();                             \
        TestSupport::keepArguments(argc, argv);                     \
        QApplication app(TestSupport::appArgc(), TestSupport::appArgv()); \
        QCoreApplication::setOrganizationName(QStringLiteral("Varn")); \
        QCoreApplication::setApplicationName(QStringLiteral("VarnEdit")); \
        TestClass tc;                                               \
        return QTest::qExec(&tc, argc, argv);                       \
    }

#endif
