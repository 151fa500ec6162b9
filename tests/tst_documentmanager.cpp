// The list of documents on its own, in a bare document area: a file is one
// document however its path is spelled, and closing all goes in tab order
// and stops at the first the user keeps.
#include "documentmanager.h"
#include "mdichild.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A window holding only a document area, and the manager of that area.
struct Host
{
    Host()
        : settings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
        , area(new QMdiArea(&window))
        , manager(area, &window, settings, QKeySequence(QStringLiteral("Ctrl+W")))
    {
        (new QVBoxLayout(&window))->addWidget(area);
        window.resize(600, 400);
        window.show();
    }

    QStringList names() const
    {
        QStringList result;
        for (MdiChild *child : manager.documents())
            result.append(QFileInfo(child->path).fileName());
        return result;
    }

    QWidget window;
    QSettings settings;
    QMdiArea *area;
    DocumentManager manager;
};

} // namespace

class TestDocumentManager : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        QDir::setCurrent(QDir::tempPath());
        TestSupport::clearAnswers();
    }

    // The second name of each row reaches the file the first opened.
    void oneFileIsOneDocument_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("same path") << "same";
        QTest::newRow("relative") << "relative";
        QTest::newRow("through a folder and back") << "dotdot";
        QTest::newRow("symbolic link") << "link";
        QTest::newRow("link to the folder") << "folderlink";
        QTest::newRow("file URL") << "url";
    }

    void oneFileIsOneDocument()
    {
        QFETCH(QString, spelling);
        const QString path = makeFile(QStringLiteral("one/%1.txt").arg(spelling), "text\n");
        const QString other = makeFile(QStringLiteral("one/%1-other.txt").arg(spelling), "other\n");
        QString second = path;
        const QString name = QFileInfo(path).fileName();
        if (spelling == QLatin1String("relative")) {
            QVERIFY(QDir::setCurrent(file("one")));
            second = name;
        } else if (spelling == QLatin1String("dotdot")) {
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("one/sub")));
            second = file(QStringLiteral("one/sub/../") + name);
        } else if (spelling == QLatin1String("link")) {
            second = file(QStringLiteral("one/link-") + name);
            QVERIFY(QFile::link(path, second));
        } else if (spelling == QLatin1String("folderlink")) {
            QVERIFY(QFile::link(file("one"), file("folderlink")));
            second = file(QStringLiteral("folderlink/") + name);
        } else if (spelling == QLatin1String("url")) {
            second = QUrl::fromLocalFile(path).toString();
        }
        Host host;
        QSignalSpy paths(&host.manager, &DocumentManager::pathChanged);
        host.manager.open(path);
        host.manager.open(other);
        QCOMPARE(host.names(), QStringList({name, QFileInfo(other).fileName()}));
        QCOMPARE(host.manager.activeDocument()->path, other);

        host.manager.open(second);
        QCOMPARE(host.names(), QStringList({name, QFileInfo(other).fileName()}));
        QCOMPARE(host.manager.activeDocument(), host.manager.documents().at(0));
        // The look-up by file takes local names.
        const QString local = spelling == QLatin1String("url") ? QUrl(second).toLocalFile() : second;
        QVERIFY(host.manager.windowFor(local));
        QCOMPARE(host.manager.windowFor(local)->widget(), host.manager.documents().at(0));
        // The window's path ends on the document activated.
        QVERIFY(!paths.isEmpty());
        QCOMPARE(paths.constLast().at(0).toString(), path);
    }

    // A file that cannot be read leaves no window behind.
    void failedOpenAddsNoDocument()
    {
        const QString kept = makeFile("kept.txt", "k\n");
        Host host;
        host.manager.open(kept);
        TestSupport::answerMessageBox(QStringLiteral("OK"));
        host.manager.open(file("no/such/folder/x.txt"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(host.names(), QStringList({"kept.txt"}));
        QCOMPARE(host.manager.activeDocument()->path, kept);
    }

    // Closing all asks about each modified document in the order of the
    // tabs; the one the user keeps, and those after it, stay open.
    void closeAllStopsAtTheFirstKept()
    {
        Host host;
        for (const char *name : {"c1.txt", "c2.txt", "c3.txt", "c4.txt"})
            host.manager.open(makeFile(QString::fromLatin1(name), "c\n"));
        host.manager.documents().at(1)->insertPlainText(QStringLiteral("x"));
        host.manager.documents().at(2)->insertPlainText(QStringLiteral("y"));
        QString first;
        TestSupport::answerMessageBox(QStringLiteral("不保存"), &first);
        QString second;
        TestSupport::answerMessageBox(QStringLiteral("取消"), &second);
        QVERIFY(!host.manager.closeAllDocuments());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(first, QStringLiteral("提示|“c2.txt”已修改，是否保存？"));
        QCOMPARE(second, QStringLiteral("提示|“c3.txt”已修改，是否保存？"));
        QCOMPARE(host.names(), QStringList({"c3.txt", "c4.txt"}));
        QCOMPARE(TestSupport::readFile(file("c2.txt")), QByteArray("c\n"));
    }
};

VARN_TEST_MAIN(TestDocumentManager)
#include "tst_documentmanager.moc"
