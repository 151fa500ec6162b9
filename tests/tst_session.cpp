// What a daily user relies on between starts: the session kept on quit,
// the "最近打开" list, going to a line (dialog and command line), the files
// of the command line that are not there yet, the window title, the help's
// shortcut table and Qt's own texts in Chinese.
#include "gotoline.h"
#include "helpwindows.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "recentfiles.h"
#include "session.h"
#include "testsupport.h"
#include "translations.h"
#include "ui_mainwindow.h"

#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTranslator>

Q_DECLARE_METATYPE(Session::State)
Q_DECLARE_METATYPE(GoToLine::Position)
Q_DECLARE_METATYPE(QList<GoToLine::FileRequest>)

namespace {

QStringList titles(MainWindow &w)
{
    QStringList result;
    for (QMdiSubWindow *window : w.ui->mdiArea->subWindowList())
        result.append(window->widget()->windowTitle());
    return result;
}

MdiChild *documentAt(MainWindow &w, int index)
{
    return qobject_cast<MdiChild *>(w.ui->mdiArea->subWindowList().value(index)->widget());
}

// Line and column, both from 1.
QPair<int, int> cursorOf(MdiChild *child)
{
    const QTextCursor cursor = child->textCursor();
    return {cursor.blockNumber() + 1, cursor.positionInBlock() + 1};
}

void putCursor(MdiChild *child, int line, int column)
{
    QTextCursor cursor(child->document()->findBlockByNumber(line - 1));
    cursor.setPosition(cursor.position() + column - 1);
    child->setTextCursor(cursor);
}

QStringList recentEntries(MainWindow &w)
{
    QMenu *menu = TestSupport::menuEntry(w.ui->menu, QStringLiteral("最近打开"))->menu();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    QStringList files;
    for (QAction *action : menu->actions()) {
        if (!action->data().toString().isEmpty())
            files.append(action->data().toString());
    }
    return files;
}

const QString fiveLines = QStringLiteral("one\ntwo\nthree\nfour\nfive\n");

} // namespace

class TestSession : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    void init()
    {
        QSettings().clear();
        TestSupport::setArguments({QStringLiteral("varnedit")});
    }

    void cleanup() { TestSupport::clearAnswers(); }

    // Written to a settings file and read back from it by another store.
    void settingsRoundTrip_data()
    {
        QTest::addColumn<Session::State>("session");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<Session::State>("readSession");
        QTest::addColumn<QStringList>("recent");

        const Session::State two{{{"/tmp/a.txt", 3, 7}, {"/tmp/b c/d,e.txt", 1, 1}}, 1};
        QTest::newRow("two files, the second active") << two << QStringList() << two << QStringList();
        const Session::State odd{{{"/tmp/x:12", 40, 2}, {"/tmp/=;#[].txt", 2, 9}}, -1};
        QTest::newRow("odd names, none active") << odd << QStringList() << odd << QStringList();
        QTest::newRow("empty") << Session::State() << QStringList() << Session::State() << QStringList();
        QTest::newRow("active out of range") << Session::State{{{"/tmp/a", 1, 1}}, 5} << QStringList()
                                             << Session::State{{{"/tmp/a", 1, 1}}, -1} << QStringList();

        QTest::newRow("recent: newest first")
            << Session::State() << QStringList({"/tmp/1", "/tmp/2", "/tmp/3"}) << Session::State()
            << QStringList({"/tmp/3", "/tmp/2", "/tmp/1"});
        QTest::newRow("recent: opened again moves up, spelled another way")
            << Session::State() << QStringList({"/tmp/1", "/tmp/2", "/tmp/./1"}) << Session::State()
            << QStringList({"/tmp/1", "/tmp/2"});
        QStringList twelve, lastTen;
        for (int i = 1; i <= 12; ++i)
            twelve << QStringLiteral("/tmp/f%1").arg(i);
        for (int i = 12; i > 2; --i)
            lastTen << QStringLiteral("/tmp/f%1").arg(i);
        QTest::newRow("recent: ten at most") << Session::State() << twelve << Session::State() << lastTen;
    }

    void settingsRoundTrip()
    {
        QFETCH(Session::State, session);
        QFETCH(QStringList, opened);
        const QString conf = file(QStringLiteral("%1.conf").arg(QTest::currentDataTag()).replace(':', '_'));
        {
            QSettings settings(conf, QSettings::IniFormat);
            Session::write(settings, session);
            for (const QString &path : opened)
                RecentFiles::add(settings, path);
        }
        QSettings settings(conf, QSettings::IniFormat);
        QTEST(Session::read(settings), "readSession");
        QTEST(RecentFiles::list(settings), "recent");
    }

    // Quit with two files and an untitled document; the next start without
    // files has both files back, their cursors and the active one too.
    void quitAndStartAgain()
    {
        const QString a = makeFile("session a.txt", fiveLines.toUtf8());
        const QString b = makeFile("session:b.txt", fiveLines.toUtf8());
        TestSupport::setArguments({QStringLiteral("varnedit"), a, b});
        {
            MainWindow w;
            w.ui->action_new->trigger();
            putCursor(documentAt(w, 0), 4, 3);
            putCursor(documentAt(w, 1), 2, 2);
            w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(1));
            QVERIFY(w.close());
        }
        TestSupport::setArguments({QStringLiteral("varnedit")});
        {
            MainWindow w;
            QCOMPARE(titles(w), QStringList({"session a.txt[*]", "session:b.txt[*]"}));
            QCOMPARE(cursorOf(documentAt(w, 0)), qMakePair(4, 3));
            QCOMPARE(cursorOf(documentAt(w, 1)), qMakePair(2, 2));
            QCOMPARE(TestSupport::activeDocument(w), documentAt(w, 1));
            QVERIFY(w.statusBar()->currentMessage().isEmpty());
            QVERIFY(w.close());
        }

        // A file that vanished is skipped, and said so in one line.
        QVERIFY(QFile::remove(b));
        {
            MainWindow w;
            QCOMPARE(titles(w), QStringList({"session a.txt[*]"}));
            QCOMPARE(w.statusBar()->currentMessage(),
                     QStringLiteral("上次打开的 1 个文件已不存在，没有恢复：session:b.txt"));
            QVERIFY(w.close());
        }

        // Files on the command line win over the session.
        const QString c = makeFile("session c.txt", "c\n");
        TestSupport::setArguments({QStringLiteral("varnedit"), c});
        {
            MainWindow w;
            QCOMPARE(titles(w), QStringList({"session c.txt[*]"}));
            w.ui->action_close->trigger();
            QVERIFY(w.close());
        }
        // Nothing open at the last quit: nothing comes back.
        TestSupport::setArguments({QStringLiteral("varnedit")});
        {
            MainWindow w;
            QVERIFY(titles(w).isEmpty());
        }
    }

    void restoringCanBeTurnedOff()
    {
        const QString a = makeFile("off.txt", "a\n");
        TestSupport::setArguments({QStringLiteral("varnedit"), a});
        {
            MainWindow w;
            QVERIFY(w.ui->action_restoreSession->isChecked());
            w.ui->action_restoreSession->trigger();
            QVERIFY(w.close());
        }
        TestSupport::setArguments({QStringLiteral("varnedit")});
        MainWindow w;
        QVERIFY(!w.ui->action_restoreSession->isChecked());
        QVERIFY(titles(w).isEmpty());
    }

    // The user keeps a modified document open: the quit is off, and the
    // session stored is what is still open.
    void cancelledQuitKeepsTheStoredSession()
    {
        const QString a = makeFile("kept.txt", "a\n");
        const QString b = makeFile("changed.txt", "b\n");
        Session::State before{{{a, 1, 2}}, 0};
        QSettings settings;
        Session::write(settings, before);
        TestSupport::setArguments({QStringLiteral("varnedit"), b});
        MainWindow w;
        QTest::keyClicks(documentAt(w, 0), "x");
        TestSupport::answerMessageBox(QStringLiteral("取消"));
        QVERIFY(!w.close());
        QCOMPARE(Session::read(settings), (Session::State{{{b, 1, 2}}, 0}));
        TestSupport::answerMessageBox(QStringLiteral("不保存"));
        QVERIFY(w.close());
        QCOMPARE(Session::read(settings), (Session::State{{{b, 1, 2}}, 0}));
    }

    // A file opened is in the stored session as soon as the event loop has
    // gone round, not a second later: by then a short load is over, and the
    // store would be the editor's one piece of work after it.
    void storedOnceTheOpenIsDone()
    {
        const QString a = makeFile("soon a.txt", fiveLines.toUtf8());
        TestSupport::setArguments({QStringLiteral("varnedit")});
        MainWindow w;
        w.show();
        QCoreApplication::processEvents();
        TestSupport::dropFile(w, a);
        QCoreApplication::processEvents();
        const QString copy = file(QStringLiteral("soon.conf"));
        QFile::copy(QSettings().fileName(), copy);
        QSettings stored(copy, QSettings::IniFormat);
        QCOMPARE(Session::read(stored), (Session::State{{{a, 1, 1}}, 0}));
    }

    // The open files and the active one are on disk a moment after they
    // change (a burst of changes stored once), without a quit: an editor
    // killed then comes back with them.
    void storedWhileRunning()
    {
        const QString a = makeFile("running a.txt", fiveLines.toUtf8());
        const QString b = makeFile("running b.txt", fiveLines.toUtf8());
        const QString c = makeFile("running c.txt", fiveLines.toUtf8());
        TestSupport::setArguments({QStringLiteral("varnedit"), a, b});
        int copies = 0;
        // What a process started now would read: the settings file as it is
        // on disk, read through a copy of its own.
        auto onDisk = [&] {
            const QString copy = file(QStringLiteral("stored %1.conf").arg(++copies));
            QFile::copy(QSettings().fileName(), copy);
            QSettings stored(copy, QSettings::IniFormat);
            return Session::read(stored);
        };
        auto *w = new MainWindow;
        w->show();
        QTRY_COMPARE(onDisk(), (Session::State{{{a, 1, 1}, {b, 1, 1}}, 1}));
        putCursor(documentAt(*w, 0), 3, 2);
        w->ui->mdiArea->setActiveSubWindow(w->ui->mdiArea->subWindowList().at(0));
        // Not at once: within a second.
        QCOMPARE(onDisk().active, 1);
        QTRY_COMPARE(onDisk(), (Session::State{{{a, 3, 2}, {b, 1, 1}}, 0}));
        // A tab closed that is not the active one; a file opened.
        w->ui->mdiArea->subWindowList().at(1)->close();
        QTRY_COMPARE(onDisk(), (Session::State{{{a, 3, 2}}, 0}));
        TestSupport::dropFile(*w, c);
        QTRY_COMPARE(onDisk(), (Session::State{{{a, 3, 2}, {c, 1, 1}}, 1}));
        // Killed: gone without a quit.
        delete w;
        TestSupport::setArguments({QStringLiteral("varnedit")});
        MainWindow again;
        QCOMPARE(titles(again), QStringList({"running a.txt[*]", "running c.txt[*]"}));
        QCOMPARE(TestSupport::activeDocument(again), documentAt(again, 1));
        QVERIFY(again.close());
    }

    void recentMenu()
    {
        const QString a = makeFile("recent a.txt", "a\n");
        const QString b = makeFile("recent&b.txt", "b\n");
        MainWindow w;
        QVERIFY(recentEntries(w).isEmpty());
        TestSupport::dropFile(w, a);
        TestSupport::dropFile(w, b);
        QCOMPARE(recentEntries(w), QStringList({b, a}));
        QMenu *menu = TestSupport::menuEntry(w.ui->menu, QStringLiteral("最近打开"))->menu();
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("&1 ") + QString(b).replace("&", "&&"));

        // A vanished file leaves the list when the menu opens.
        w.ui->action_close->trigger();
        QVERIFY(QFile::remove(b));
        QCOMPARE(recentEntries(w), QStringList({a}));
        QCOMPARE(RecentFiles::list(QSettings()), QStringList({a}));

        // An entry opens its file.
        w.ui->action_close->trigger();
        QVERIFY(titles(w).isEmpty());
        menu->actions().first()->trigger();
        QCOMPARE(titles(w), QStringList({"recent a.txt[*]"}));

        // 清除列表
        TestSupport::menuEntry(menu, QStringLiteral("清除列表"))->trigger();
        QVERIFY(recentEntries(w).isEmpty());
        QVERIFY(!TestSupport::menuEntry(menu, QStringLiteral("清除列表"))->isEnabled());

        // A document saved under a new name joins the list.
        const QString saved = file("saved as.txt");
        w.ui->action_new->trigger();
        TestSupport::whenModal([saved](QWidget *d) { TestSupport::chooseFile(d, saved); });
        w.ui->action_saveas->trigger();
        QCOMPARE(recentEntries(w), QStringList({saved}));
    }

    void positions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<GoToLine::Position>("position");
        QTest::newRow("line") << "12" << GoToLine::Position{12, 0};
        QTest::newRow("line:column") << "12:5" << GoToLine::Position{12, 5};
        QTest::newRow("blanks") << " 3 : 4 " << GoToLine::Position{3, 4};
        QTest::newRow("colon, no column") << "7:" << GoToLine::Position{7, 0};
        QTest::newRow("zero") << "0" << GoToLine::Position();
        QTest::newRow("negative") << "-3" << GoToLine::Position();
        QTest::newRow("plus") << "+3" << GoToLine::Position();
        QTest::newRow("letters") << "abc" << GoToLine::Position();
        QTest::newRow("three numbers") << "1:2:3" << GoToLine::Position();
        QTest::newRow("empty") << "" << GoToLine::Position();
        QTest::newRow("too long") << "12345678901" << GoToLine::Position();
    }

    void positions()
    {
        QFETCH(QString, text);
        QTEST(GoToLine::parse(text), "position");
    }

    // What the command line names, given which paths exist.
    void commandLine_data()
    {
        using R = GoToLine::FileRequest;
        using P = GoToLine::Position;
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QList<GoToLine::FileRequest>>("requests");
        QTest::newRow("plain files") << QStringList{"a.c", "b.c"} << QStringList{"a.c", "b.c"}
                                     << QList<R>{{"a.c", P()}, {"b.c", P()}};
        QTest::newRow("FILE:LINE") << QStringList{"a.c:12"} << QStringList{"a.c"} << QList<R>{{"a.c", {12, 0}}};
        QTest::newRow("FILE:LINE:COL") << QStringList{"a.c:12:5"} << QStringList{"a.c"}
                                       << QList<R>{{"a.c", {12, 5}}};
        QTest::newRow("a file named with :digits") << QStringList{"log:12"} << QStringList{"log", "log:12"}
                                                   << QList<R>{{"log:12", P()}};
        QTest::newRow("a file named with :digits, and a line")
            << QStringList{"log:12:3"} << QStringList{"log:12"} << QList<R>{{"log:12", {3, 0}}};
        QTest::newRow("neither exists: a new file of that name")
            << QStringList{"new.c:4"} << QStringList() << QList<R>{{"new.c:4", P()}};
        QTest::newRow("+LINE FILE") << QStringList{"+7", "a.c", "b.c"} << QStringList{"a.c", "b.c"}
                                    << QList<R>{{"a.c", {7, 0}}, {"b.c", P()}};
        QTest::newRow("+LINE:COL FILE") << QStringList{"+7:2", "a.c"} << QStringList{"a.c"}
                                        << QList<R>{{"a.c", {7, 2}}};
        QTest::newRow("+LINE last, no such file") << QStringList{"a.c", "+7"} << QStringList{"a.c"}
                                                  << QList<R>{{"a.c", P()}};
        QTest::newRow("+LINE last, a file of that name") << QStringList{"+7"} << QStringList{"+7"}
                                                         << QList<R>{{"+7", P()}};
        QTest::newRow("+word is a file") << QStringList{"+notes", "a.c"} << QStringList{"a.c"}
                                         << QList<R>{{"+notes", P()}, {"a.c", P()}};
        QTest::newRow("URL:LINE") << QStringList{"file:///tmp/a%20b.c:3"} << QStringList{"file:///tmp/a%20b.c"}
                                  << QList<R>{{"file:///tmp/a%20b.c", {3, 0}}};
        QTest::newRow("Windows-like drive") << QStringList{"C:12"} << QStringList() << QList<R>{{"C:12", P()}};
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, existing);
        const QSet<QString> there(existing.begin(), existing.end());
        QTEST(GoToLine::fromArguments(args, [&](const QString &path) { return there.contains(path); }),
              "requests");
    }

    // The real command line: positions, files that are not there yet, and
    // names that cannot be a new file.
    void startWithPositions()
    {
        const QString a = makeFile("pos.txt", fiveLines.toUtf8());
        const QString colon = makeFile("pos log:7", fiveLines.toUtf8());
        TestSupport::setArguments({QStringLiteral("varnedit"), a + ":4:3", "+3", colon, colon + ":5"});
        MainWindow w;
        QCOMPARE(titles(w), QStringList({"pos.txt[*]", "pos log:7[*]"}));
        QCOMPARE(cursorOf(documentAt(w, 0)), qMakePair(4, 3));
        // The same file again, at line 5 this time.
        QCOMPARE(cursorOf(documentAt(w, 1)), qMakePair(5, 1));
    }

    void startWithMissingFile()
    {
        const QString fresh = file("not yet.c");
        TestSupport::setArguments({QStringLiteral("varnedit"), fresh});
        MainWindow w;
        QCOMPARE(titles(w), QStringList({"not yet.c[*]"}));
        MdiChild *child = documentAt(w, 0);
        QCOMPARE(child->path, fresh);
        QVERIFY(!QFile::exists(fresh));
        QVERIFY(!child->hasUnsavedChanges());
        QTest::keyClicks(child, "int x;");
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(fresh), QByteArray("int x;"));
        QCOMPARE(titles(w), QStringList({"not yet.c[*]"}));
        QCOMPARE(RecentFiles::list(QSettings()).value(0), fresh);
    }

    void startWithUnusableName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("in a missing folder") << "no folder/doc.txt";
        QTest::newRow("a folder") << "a folder";
    }

    void startWithUnusableName()
    {
        QFETCH(QString, name);
        QVERIFY(QDir().mkpath(file("a folder")));
        TestSupport::setArguments({QStringLiteral("varnedit"), file(name)});
        QString shown;
        TestSupport::answerMessageBox(QStringLiteral("OK"), &shown);
        MainWindow w;
        QVERIFY2(shown.startsWith(QStringLiteral("错误| %1:\n").arg(file(name))), qPrintable(shown));
        QVERIFY(titles(w).isEmpty());
    }

    void goToLineDialog_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("line") << "3" << 3 << 1;
        QTest::newRow("line:column") << "2:3" << 2 << 3;
        QTest::newRow("past the end") << "99:99" << 6 << 1;
        QTest::newRow("column past the line") << "1:99" << 1 << 4;
        QTest::newRow("cancelled") << QString() << 1 << 1;
    }

    void goToLineDialog()
    {
        QFETCH(QString, answer);
        const QString a = makeFile("goto.txt", fiveLines.toUtf8());
        TestSupport::setArguments({QStringLiteral("varnedit"), a});
        MainWindow w;
        QString offered;
        TestSupport::whenModal([&](QWidget *d) {
            auto *dialog = qobject_cast<QInputDialog *>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("转到行"));
            offered = dialog->textValue();
            if (answer.isNull()) {
                dialog->reject();
                return;
            }
            dialog->setTextValue(answer);
            dialog->accept();
        });
        QCOMPARE(w.ui->action_gotoLine->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        w.ui->action_gotoLine->trigger();
        QCOMPARE(offered, QStringLiteral("1"));
        MdiChild *child = documentAt(w, 0);
        QTEST(cursorOf(child).first, "line");
        QTEST(cursorOf(child).second, "column");
    }

    void windowTitleNamesTheDocument()
    {
        const QString a = makeFile("title.txt", "t\n");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("青岚编辑器"));
        TestSupport::dropFile(w, a);
        QCOMPARE(w.windowTitle(), QStringLiteral("title.txt[*] - 青岚编辑器"));
        QVERIFY(!w.isWindowModified());
        QTest::keyClicks(documentAt(w, 0), "x");
        QVERIFY(w.isWindowModified());
        w.ui->action_new->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral("未命名[*] - 青岚编辑器"));
        QVERIFY(!w.isWindowModified());
        // Saved under another name: the title follows.
        const QString renamed = file("renamed.txt");
        TestSupport::whenModal([renamed](QWidget *d) { TestSupport::chooseFile(d, renamed); });
        w.ui->action_saveas->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral("renamed.txt[*] - 青岚编辑器"));
        w.ui->action_close->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral("title.txt[*] - 青岚编辑器"));
        QVERIFY(w.isWindowModified());
        TestSupport::answerMessageBox(QStringLiteral("不保存"));
        w.ui->action_close->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral("青岚编辑器"));
        QVERIFY(!w.isWindowModified());
    }

    // Every action with a shortcut is in the table, by its own key and
    // text, after the rows of the editing keys.
    void helpListsEveryShortcut()
    {
        MainWindow w;
        QString text;
        TestSupport::whenModal([&](QWidget *d) {
            text = d->findChild<QTextBrowser *>()->toPlainText();
            d->close();
        });
        w.ui->action_help->trigger();
        const QString html = HelpWindows::helpHtml(w.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly));
        QVERIFY(html.startsWith(QStringLiteral("<h3 align='center'>快捷键</h3><table align='center'>"
                                               "<tr><td>Ctrl + /</td><td>行注释</td></tr>"
                                               "<tr><td>Ctrl + *</td><td>段注释</td></tr>"
                                               "<tr><td>Ctrl + 鼠标滚轮</td><td>改变线粗或字体大小</td></tr>")));
        QVERIFY(html.endsWith(QStringLiteral("</table>")));
        for (const QString &key : {QStringLiteral("Tab"), QStringLiteral("Shift + Tab"), QStringLiteral("Enter")})
            QVERIFY2(text.contains(key), qPrintable(key));
        int listed = 0;
        for (QAction *action : w.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (action->shortcut().isEmpty())
                continue;
            ++listed;
            QStringList keys;
            for (const QKeySequence &key : action->shortcuts())
                keys << key.toString(QKeySequence::NativeText);
            const QString row = keys.join(QStringLiteral("，")) + QLatin1Char('\n')
                                + QString(action->text()).remove(QLatin1Char('&'));
            QVERIFY2(text.contains(row), qPrintable(row));
        }
        QVERIFY(listed >= 20);
        QVERIFY(text.contains(QStringLiteral("Ctrl+G\n转到行…")));
        QVERIFY(text.contains(QStringLiteral("Ctrl+Shift+D\ntd")));
    }

    // Qt's texts in the locale's language where Qt has it, else Simplified
    // Chinese. Taken out again, so the other tests answer boxes in English.
    void qtTranslations_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("C locale: Chinese") << QLocale::c() << "取消";
        QTest::newRow("Swahili, which Qt lacks: Chinese") << QLocale(QLocale::Swahili, QLocale::Kenya) << "取消";
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "Annuler";
        QTest::newRow("Traditional Chinese") << QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan) << "取消";
    }

    void qtTranslations()
    {
        QFETCH(QLocale, locale);
        const QLocale before;
        QLocale::setDefault(locale);
        QVERIFY(Translations::installQtTranslations(qApp));
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(before);
        QTEST(cancel, "cancel");
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }
};

VARN_TEST_MAIN(TestSession)
#include "tst_session.moc"
