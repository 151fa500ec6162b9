// The main window as built at start: form, tool bar, status bar, output pane
// and the stored geometry.
#include "mainwindow.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>

namespace {

QStringList texts(const QList<QAction *> &actions)
{
    QStringList result;
    for (QAction *action : actions)
        result.append(action->isSeparator() ? QStringLiteral("<separator>") : action->text());
    return result;
}

QList<QLabel *> statusLabels(MainWindow &w)
{
    return w.ui->statusBar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
}

// The objects that QMetaObject::connectSlotsByName binds the slot
// on_<object>_<signal> to: those named <object> (the window itself among
// them) that have a signal <signal> whose arguments the slot can take.
QList<QObject *> boundByName(QObject *window, const QMetaMethod &slot)
{
    const QByteArray name = slot.name();
    QList<QObject *> objects = window->findChildren<QObject *>();
    objects.prepend(window);
    QList<QObject *> bound;
    for (QObject *object : qAsConst(objects)) {
        const QByteArray prefix = "on_" + object->objectName().toLatin1() + '_';
        if (object->objectName().isEmpty() || !name.startsWith(prefix))
            continue;
        const QByteArray signalName = name.mid(prefix.size());
        const QMetaObject *meta = object->metaObject();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod signal = meta->method(i);
            if (signal.methodType() == QMetaMethod::Signal && signal.name() == signalName
                && QMetaObject::checkConnectArgs(signal, slot)) {
                bound.append(object);
                break;
            }
        }
    }
    return bound;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QSettings().clear();
        TestSupport::setArguments({QStringLiteral("varnedit")});
    }

    void startsEmpty()
    {
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("青岚编辑器"));
        QVERIFY(w.ui->mdiArea->subWindowList().isEmpty());
        QCOMPARE(w.size(), QSize(800, 600));
        QVERIFY(w.acceptDrops());
        QVERIFY(!w.windowIcon().isNull());
        QCOMPARE(w.windowIcon().availableSizes().value(0), QSize(64, 64));

        const QList<QLabel *> labels = statusLabels(w);
        QCOMPARE(labels.size(), 5);
        // The fourth, the active document's indentation, and the fifth, its
        // count of errors and warnings, are empty without one.
        QCOMPARE(labels[3]->text(), QString());
        QCOMPARE(labels[4]->text(), QString());
        const QStringList expected = {QStringLiteral("欢迎使用青岚编辑器！"), QStringLiteral("行,列:"),
                                      QStringLiteral("编码")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(labels[i]->text(), expected[i]);
            QCOMPARE(labels[i]->minimumSize(), QSize(i == 0 ? 0 : 20, 20));
            QCOMPARE(labels[i]->styleSheet(), QStringLiteral("padding:0px 3px;"));
        }
    }

    // In the window's first size the cursor, encoding and indentation of a
    // document are shown whole; the message gives way.
    void statusLabelsFitTheDefaultWindow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a rather long file name for the status bar.txt"));
        TestSupport::writeFile(path, QByteArray("    one\r\n        two\r\n"));
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TestSupport::dropFile(w, path);
        QApplication::processEvents();
        const QList<QLabel *> labels = statusLabels(w);
        for (int i = 1; i < labels.size(); ++i)
            QVERIFY2(labels[i]->width() >= labels[i]->sizeHint().width(), qPrintable(labels[i]->text()));
    }

    void centralArea()
    {
        MainWindow w;
        QCOMPARE(w.ui->splitter->orientation(), Qt::Vertical);
        QCOMPARE(w.ui->splitter->handleWidth(), 0);
        QCOMPARE(w.ui->splitter->widget(0), w.ui->mdiArea);
        QCOMPARE(w.ui->splitter->widget(1), w.ui->textBrowser);
        QCOMPARE(w.ui->mdiArea->viewMode(), QMdiArea::TabbedView);
        QVERIFY(w.ui->mdiArea->tabsClosable());
        QVERIFY(w.ui->mdiArea->tabsMovable());
        QCOMPARE(w.ui->mdiArea->tabShape(), QTabWidget::Triangular);
        QVERIFY(!w.ui->textBrowser->openLinks());
        QVERIFY(w.ui->textBrowser->isHidden());
        QVERIFY(!w.ui->mainToolBar->isMovable());
        QCOMPARE(w.toolBarArea(w.ui->mainToolBar), Qt::TopToolBarArea);
    }

    void actions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("icon");
        const char *table[][5] = {
            {"action_new", "新建", "Ctrl+N", "", "document-new"},
            {"action_open", "打开", "Ctrl+O", "", "document-open"},
            {"action_close", "关闭", "Ctrl+W", "", "window-close"},
            {"action_save", "保存", "Ctrl+S", "", "document-save"},
            {"action_saveas", "另存为", "Ctrl+Shift+S", "", "document-save-as"},
            {"action_quit", "退出", "Ctrl+Q", "", "application-exit"},
            {"action_undo", "撤销", "Ctrl+Z", "", "edit-undo"},
            {"action_redo", "重做", "Ctrl+Y", "", "edit-redo"},
            {"action_copy", "复制", "Ctrl+C", "", "edit-copy"},
            {"action_cut", "剪切", "Ctrl+X", "", "edit-cut"},
            {"action_paste", "粘贴", "Ctrl+V", "", "edit-paste"},
            {"action_indent", "排版", "Ctrl+I", "", ""},
            {"action_find", "查找", "Ctrl+F", "", "edit-find"},
            {"action_replace", "替换", "Ctrl+H", "", "edit-find-replace"},
            {"action_aboutQt", "关于Qt", "", "", "help-about"},
            {"action_about", "关于", "F1", "", "help-about"},
            {"action_subWindowView", "窗口模式", "", "", ""},
            {"action_tabbedView", "标签模式", "", "", ""},
            {"action_cascade", "层叠窗口", "", "", ""},
            {"action_tile", "平铺窗口", "", "", ""},
            {"action_changelog", "更新历史", "", "", "help-contents"},
            {"action_run", "运行", "F5", "运行 F5", "system-run"},
            {"action_zoomin", "放大", "Ctrl++", "", "zoom-in"},
            {"action_zoomout", "缩小", "Ctrl+-", "", "zoom-out"},
            {"action_font", "字体", "", "", "preferences-desktop-font"},
            {"action_print", "打印", "Ctrl+P", "", "document-print"},
            {"action_printPreview", "打印预览", "Ctrl+Shift+P", "", "document-print-preview"},
            {"action_window_output", "输出窗口", "F12", "", ""},
            {"action_td", "td", "Ctrl+Shift+D", "Ctrl+Shift+D", ""},
            {"action_tr", "tr", "Ctrl+Shift+R", "Ctrl+Shift+R", ""},
            {"action_p", "p", "Ctrl+Alt+P", "Ctrl+Alt+P", ""},
            {"action_div", "div", "Ctrl+Alt+D", "Ctrl+Alt+D", ""},
            {"action_a", "a", "Ctrl+Shift+A", "Ctrl+Shift+A", ""},
            {"action_img", "img", "Ctrl+Shift+I", "Ctrl+Shift+I", ""},
            {"action_br", "br", "", "", ""},
            {"action_deleteTag", "-<>", "", "去除Tag", ""},
            {"action_deleteBR", "-BR", "", "删除换行", ""},
            {"action_theme", "主题", "", "", ""},
            {"action_exportHTML", "导出HTML", "", "", "text-html"},
            {"action_b", "b", "", "", ""},
            {"action_help", "帮助", "", "", "help-faq"},
            {"action_stop", "停止", "Shift+F5", "停止 Shift+F5", "process-stop"},
            {"action_runCommands", "运行命令", "", "", ""},
            {"action_findNext", "查找下一个", "F3", "", ""},
            {"action_findPrevious", "查找上一个", "Shift+F3", "", ""},
            {"action_gotoLine", "转到行…", "Ctrl+G", "", ""},
            {"action_restoreSession", "启动时恢复上次打开的文件", "", "", ""},
        };
        for (const auto &row : table) {
            QTest::newRow(row[0]) << QString::fromUtf8(row[1]) << QString::fromUtf8(row[2])
                                  << QString::fromUtf8(row[3]) << QString::fromUtf8(row[4]);
        }
    }

    void actions()
    {
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        QFETCH(QString, toolTip);
        QFETCH(QString, icon);
        MainWindow w;
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        auto *action = w.findChild<QAction *>(name);
        QVERIFY(action);
        QCOMPARE(action->parent(), &w);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
        // Without a tool tip of its own an action shows its text.
        QCOMPARE(action->toolTip(), toolTip.isEmpty() ? text : toolTip);
        QCOMPARE(action->isCheckable(),
                 name == QLatin1String("action_window_output") || name == QLatin1String("action_restoreSession"));
        if (icon.isEmpty() || !QIcon::hasThemeIcon(icon))
            QVERIFY(action->icon().isNull());
        else
            QCOMPARE(action->icon().name(), icon);
    }

    // Every on_<object>_<signal> slot of the window is bound by name when the
    // form is set up; an action renamed in the form without its slot (or a
    // slot without its action) would leave a command that silently does
    // nothing.
    void slotsBoundByName_data()
    {
        QTest::addColumn<int>("index");
        const QMetaObject &meta = MainWindow::staticMetaObject;
        int rows = 0;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() == QMetaMethod::Slot && method.name().startsWith("on_")) {
                QTest::newRow(method.methodSignature().constData()) << i;
                ++rows;
            }
        }
        QVERIFY(rows >= 20);
    }

    void slotsBoundByName()
    {
        QFETCH(int, index);
        const QMetaMethod slot = MainWindow::staticMetaObject.method(index);
        MainWindow w;
        const QList<QObject *> bound = boundByName(&w, slot);
        QCOMPARE(bound.size(), 1);
        // Under another name the object no longer takes the slot, so the
        // check above catches a rename.
        bound.first()->setObjectName(bound.first()->objectName() + QStringLiteral("Renamed"));
        QVERIFY(boundByName(&w, slot).isEmpty());
    }

    void menusAndToolBar()
    {
        MainWindow w;
        QCOMPARE(texts(w.menuBar()->actions()),
                 QStringList({"文件", "编辑", "查看", "视窗", "设置", "运行", "帮助"}));
        const QList<QPair<QMenu *, QStringList>> menus = {
            // The entries added to the 文件 menu in groups of their own, 退出 last.
            {w.ui->menu, {"新建", "打开", "关闭", "保存", "另存为", "导出HTML", "打印", "打印预览", "<separator>",
                          "最近打开", "转到行…", "<separator>", "重新以编码打开", "保存编码", "换行符",
                          "<separator>", "退出"}},
            {w.ui->menu_edit, {"撤销", "重做", "复制", "剪切", "粘贴", "查找", "替换", "排版", "查找下一个", "查找上一个",
                               "在文件中查找", "补全", "转到定义", "返回", "下一个错误", "上一个错误", "缩进"}},
            {w.ui->menu_5, {"放大", "缩小", "重置缩放", "自动换行", "显示空白", "拆分视图", "上下拆分视图",
                            "切换拆分视图", "文件夹", "预览", "高亮当前行", "<separator>", "折叠", "展开",
                            "全部折叠", "全部展开", "语言"}},
            {w.ui->menu_window, {"窗口模式", "标签模式", "层叠窗口", "平铺窗口", "输出窗口"}},
            {w.ui->menu_set, {"主题", "启动时恢复上次打开的文件", "语言服务"}},
            {w.ui->menu_run, {"运行", "停止", "运行命令"}},
            {w.ui->menu_help, {"帮助", "更新历史", "关于Qt", "关于"}},
        };
        for (const auto &menu : menus)
            QCOMPARE(texts(menu.first->actions()), menu.second);

        const QList<QAction *> tools = w.ui->mainToolBar->actions();
        QCOMPARE(texts(tools.mid(0, 12)),
                 QStringList({"字体", "运行", "p", "br", "b", "tr", "td", "div", "a", "img", "-<>", "-BR"}));
        QCOMPARE(tools.size(), 16);
        auto *combo = qobject_cast<QComboBox *>(w.ui->mainToolBar->widgetForAction(tools[12]));
        QVERIFY(combo);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        QCOMPARE(items, QStringList({"h1", "h2", "h3", "h4", "h5", "h6"}));
        QCOMPARE(combo->currentText(), QStringLiteral("h1"));
        auto *command = qobject_cast<QLineEdit *>(w.ui->mainToolBar->widgetForAction(tools[13]));
        QVERIFY(command);
        QCOMPARE(command->minimumWidth(), 300);
        QCOMPARE(command->maximumWidth(), 300);
        QCOMPARE(command->placeholderText(), QStringLiteral("命令"));
        // 停止 after the command line; only while something runs.
        QCOMPARE(tools[14], w.ui->action_stop);
        // Then the active document's symbols.
        QCOMPARE(w.ui->mainToolBar->widgetForAction(tools[15])->objectName(), QStringLiteral("comboBox_symbols"));
        QVERIFY(!w.ui->action_stop->isEnabled());
    }

    void f12TogglesOutputPane()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(!w.ui->textBrowser->isVisible());
        QTest::keyClick(&w, Qt::Key_F12);
        QVERIFY(w.ui->action_window_output->isChecked());
        QVERIFY(w.ui->textBrowser->isVisible());
        QTest::keyClick(&w, Qt::Key_F12);
        QVERIFY(!w.ui->textBrowser->isVisible());
    }

    void closeStoresGeometry()
    {
        QByteArray geometry;
        {
            MainWindow w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.resize(640, 480);
            w.close();
            QSettings settings;
            geometry = settings.value(QStringLiteral("geometry")).toByteArray();
            QVERIFY(!geometry.isEmpty());
            QVERIFY(!settings.value(QStringLiteral("windowState")).toByteArray().isEmpty());
        }
        MainWindow again;
        QCOMPARE(again.size(), QSize(640, 480));
    }

    void quitStoresTheGeometryToo()
    {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Quitting closes the window and ends the event loop.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        QTimer::singleShot(0, w.ui->action_quit, &QAction::trigger);
        QCOMPARE(QApplication::exec(), 0);
        guard.stop();
        QVERIFY(!w.isVisible());
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("geometry")).toByteArray(), w.saveGeometry());
        QVERIFY(settings.contains(QStringLiteral("windowState")));
    }
};

VARN_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
