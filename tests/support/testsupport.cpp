#include "testsupport.h"

#include "mainwindow.h"
#include "mdichild.h"
#include "splitview.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QTemporaryDir>
#include <QTimer>

namespace TestSupport {

namespace {

QTemporaryDir *userDir()
{
    static QTemporaryDir dir;
    return &dir;
}

// Watches for modal widgets from the event loop and hands each new one to
// the next queued answer.
class ModalAnswerer : public QObject
{
public:
    ModalAnswerer()
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, &ModalAnswerer::check);
    }

    void enqueue(std::function<void(QWidget *)> answer)
    {
        answers.enqueue(std::move(answer));
        timer.start();
    }

    int pending() const { return answers.size(); }
    void clear() { answers.clear(); }

private:
    void check()
    {
        if (answers.isEmpty()) {
            timer.stop();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == answered || !modal->isVisible())
            return;
        answered = modal;
        const auto answer = answers.dequeue();
        answer(modal);
    }

    QTimer timer;
    QQueue<std::function<void(QWidget *)>> answers;
    QPointer<QWidget> answered;
};

ModalAnswerer *answerer()
{
    static ModalAnswerer *instance = new ModalAnswerer;
    return instance;
}

// The argument vector of the test's QApplication. QCoreApplication keeps a
// reference to the count and the vector's address, so rewriting them changes
// what arguments() reports.
const int maxArguments = 64;
int argumentCount = 0;
char *argumentVector[maxArguments + 1] = {};
QList<QByteArray> argumentStorage;

} // namespace

QString isolateUserDirs()
{
    const QString config = userDir()->path() + QLatin1String("/config");
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("HOME", QFile::encodeName(userDir()->path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(userDir()->path() + QLatin1String("/cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(userDir()->path() + QLatin1String("/state")));
    // The temporary folder is private to this user, as a runtime folder must be.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(userDir()->path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return config;
}

void keepArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    setArguments(args);
}

int &appArgc()
{
    return argumentCount;
}

char **appArgv()
{
    return argumentVector;
}

void setArguments(const QStringList &args)
{
    QVERIFY(args.size() <= maxArguments);
    argumentStorage.clear();
    for (const QString &arg : args)
        argumentStorage.append(arg.toLocal8Bit());
    for (int i = 0; i < argumentStorage.size(); ++i)
        argumentVector[i] = argumentStorage[i].data();
    argumentVector[argumentStorage.size()] = nullptr;
    argumentCount = argumentStorage.size();
}

void whenModal(std::function<void(QWidget *)> answer)
{
    answerer()->enqueue(std::move(answer));
}

int pendingAnswers()
{
    return answerer()->pending();
}

void clearAnswers()
{
    answerer()->clear();
}

void answerMessageBox(const QString &button, QString *shown)
{
    whenModal([button, shown](QWidget *box) {
        if (shown)
            *shown = box->windowTitle() + QLatin1Char('|') + messageText(box);
        pressButton(box, button);
    });
}

void pressButton(QWidget *box, const QString &text)
{
    auto *messageBox = qobject_cast<QMessageBox *>(box);
    QVERIFY2(messageBox, "expected a message box");
    for (QAbstractButton *button : messageBox->buttons()) {
        // Mnemonic marks ("&OK") are not part of the text a user reads.
        if (QString(button->text()).remove(QLatin1Char('&')) == QString(text).remove(QLatin1Char('&'))) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button \"%1\" in the message box").arg(text)));
}

void chooseFile(QWidget *dialog, const QString &path)
{
    auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
    QVERIFY2(fileDialog, "expected a file dialog");
    // The dialog lists folders in the background and may select an entry of
    // the folder it started in; a selected entry would win over the typed
    // name. So the selection is cleared and the whole path typed.
    if (auto *list = fileDialog->findChild<QAbstractItemView *>(QStringLiteral("listView")))
        list->clearSelection();
    if (auto *tree = fileDialog->findChild<QAbstractItemView *>(QStringLiteral("treeView")))
        tree->clearSelection();
    auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY2(name, "file dialog without a name field");
    name->setText(QFileInfo(path).absoluteFilePath());
    QCOMPARE(fileDialog->selectedFiles().value(0), QFileInfo(path).absoluteFilePath());
    static_cast<QDialog *>(fileDialog)->accept();
}

void rejectDialog(QWidget *dialog)
{
    auto *d = qobject_cast<QDialog *>(dialog);
    QVERIFY2(d, "expected a dialog");
    d->reject();
}

QString messageText(QWidget *box)
{
    auto *messageBox = qobject_cast<QMessageBox *>(box);
    return messageBox ? messageBox->text() : QString();
}

void dropUrls(QWidget *window, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    // A drop is only delivered after its drag was accepted on entering.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &dropped);
}

void dropFile(MainWindow &window, const QString &path)
{
    dropUrls(&window, {QUrl::fromLocalFile(path)});
}

MdiChild *activeDocument(MainWindow &window)
{
    // The view the commands act on, also of a document shown twice.
    return SplitView::activeView(window.ui->mdiArea->currentSubWindow());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void resizeFile(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadWrite), qPrintable(path));
    QVERIFY(file.resize(size));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QAction *menuEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction *inner = menuEntry(action->menu(), text))
                return inner;
    }
    return nullptr;
}

QString FolderTest::makeFile(const QString &name, const QByteArray &bytes)
{
    writeFile(file(name), bytes);
    return file(name);
}

} // namespace TestSupport
