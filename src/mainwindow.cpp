#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "codeassist.h"
#include "dialogfind.h"
#include "documentmanager.h"
#include "encodingmenus.h"
#include "editingkeys.h"
#include "editorsettings.h"
#include "encodingstatus.h"
#include "findcontroller.h"
#include "largecommands.h"
#include "largeeditor.h"
#include "mdichild.h"
#include "recentfiles.h"
#include "runcontroller.h"
#include "session.h"
#include "ui_dialogfind.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {

QLabel *statusLabel(const QString &text, int minimumWidth)
{
    auto *label = new QLabel(text);
    label->setMinimumSize(minimumWidth, 20);
    label->setStyleSheet(QStringLiteral("padding:0px 3px;"));
    return label;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , settings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
{
    ui->setupUi(this);
    // Before anything follows the area's activations: the window's path
    // follows them first.
    setUpDocuments();

    auto *comboBox = new QComboBox;
    comboBox->addItems({QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
                        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6")});
    ui->mainToolBar->addWidget(comboBox);
    connect(comboBox, &QComboBox::currentTextChanged, this, &MainWindow::comboBoxHChanged);

    lineEdit_command = new QLineEdit;
    lineEdit_command->setFixedWidth(300);
    lineEdit_command->setPlaceholderText(QStringLiteral("命令"));
    ui->mainToolBar->addWidget(lineEdit_command);

    ui->textBrowser->hide();

    // The message label takes the room the others leave: with a width of
    // its own it would push the cursor, encoding and indentation out of a
    // narrow window.
    LS1 = statusLabel(QStringLiteral("欢迎使用青岚编辑器！"), 0);
    LS1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LS2 = statusLabel(QStringLiteral("行,列:"), 20);
    LS3 = statusLabel(QStringLiteral("编码"), 20);
    LS4 = statusLabel(QString(), 20);
    LS4->setObjectName(QStringLiteral("LS4"));
    ui->statusBar->addWidget(LS1, 1);
    ui->statusBar->addWidget(LS2);
    ui->statusBar->addWidget(LS3);
    ui->statusBar->addWidget(LS4);
    encodingStatus = new EncodingStatus(LS3, this);
    largeCommands = new LargeCommands(documentManager, this, LS1, LS2, LS3, LS4);
    connect(encodingStatus, &EncodingStatus::chosen, this, [this](const QByteArray &codec) {
        if (MdiChild *child = activeDocument()) {
            child->reopenWith(codec);
            if (activeDocument() == child)
                showWithLineEndingNotice(child, child->path);
        }
    });
    setupLanguageMenu();

    dialogFind = new DialogFind(this);
    connect(dialogFind->ui->pushButton_find_next, &QPushButton::clicked, this, &MainWindow::find);
    connect(dialogFind->ui->pushButton_find_last, &QPushButton::clicked, this, &MainWindow::findPrevious);
    connect(dialogFind->ui->pushButton_replace, &QPushButton::clicked, this, &MainWindow::replace);
    connect(dialogFind->ui->pushButton_replaceAll, &QPushButton::clicked, this, &MainWindow::replaceAll);
    findController = new FindController(dialogFind, settings, [this] { return activeDocument(); }, this);
    findController->setLargeEditor([this] { return largeCommands->active(); });
    connect(findController, &FindController::message, LS1, &QLabel::setText);
    // F3 and Shift+F3 from the dialog too.
    dialogFind->addAction(ui->action_findNext);
    dialogFind->addAction(ui->action_findPrevious);

    connect(ui->textBrowser, &QTextBrowser::anchorClicked, this, &MainWindow::anchorClick);
    setUpRun();
    setUpPanels();
    setUpFindInFiles();
    setUpSymbolList();
    setUpCodeAssist();

    // The 文件 menu reopens the active document in another encoding and
    // chooses what its saves write: one group of its own, 退出 stays last.
    ui->menu->insertMenu(ui->action_quit, EncodingMenus::reopenMenu(ui->menu, [this] { return activeDocument(); },
                                                                    [this](MdiChild *child) {
                                                                        if (activeDocument() == child)
                                                                            showWithLineEndingNotice(child,
                                                                                                     child->path);
                                                                    }));
    ui->menu->insertMenu(ui->action_quit,
                         EncodingMenus::saveEncodingMenu(ui->menu, [this] { return activeDocument(); }));
    ui->menu->insertMenu(ui->action_quit, EncodingMenus::lineEndingMenu(ui->menu, [this] { return activeDocument(); }));
    ui->menu->insertSeparator(ui->action_quit);
    ui->menu_edit->addMenu(indentationMenu(ui->menu_edit));

    // The view toggles hold for every document, the open ones and those to
    // come, and are kept for the next start.
    ui->action_wordWrap->setChecked(EditorSettings::wordWrap(settings));
    ui->action_showWhitespace->setChecked(EditorSettings::showWhitespace(settings));
    ui->action_highlightCurrentLine->setChecked(EditorSettings::highlightCurrentLine(settings));
    // 重做 takes Ctrl+Y and Ctrl+Shift+Z; the editor's own menu shows the same.
    ui->action_redo->setShortcuts(EditingKeys::redoKeys());
    // Ctrl+= is Ctrl++ without Shift on most keyboards.
    ui->action_zoomin->setShortcuts({ui->action_zoomin->shortcut(), QKeySequence(QStringLiteral("Ctrl+="))});

    // "最近打开" in the group of 转到行, filled each time it opens.
    menu_recent = new QMenu(QStringLiteral("最近打开"), ui->menu);
    ui->menu->insertMenu(ui->action_gotoLine, menu_recent);
    connect(menu_recent, &QMenu::aboutToShow, this, [this] {
        RecentFiles::fillMenu(menu_recent, settings, [this](const QString &file) { open(file); });
    });
    ui->action_restoreSession->setChecked(Session::restoreOnStart(settings));

    connect(ui->action_quit, &QAction::triggered, this, &MainWindow::quit);
    connect(ui->mdiArea, &QMdiArea::subWindowActivated, this, &MainWindow::subWindowActivate);
    setDocumentViewMode(ui->mdiArea->viewMode());
    connect(ui->action_window_output, &QAction::toggled, this,
            [this](bool checked) { ui->textBrowser->setVisible(checked); });

    const QStringList args = QCoreApplication::arguments();
    qDebug() << args;
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                   + QLatin1Char(' ') + args.value(0);
    for (int i = 1; i < args.size(); ++i)
        line += QLatin1Char(' ') + args.at(i);
    documentManager->openStartFiles(args.mid(1));
    appendToLog(line + QLatin1Char('\n'));

    readSettings();
    // Asked once the window shows.
    QTimer::singleShot(0, documentManager, &DocumentManager::offerRecovery);
}

MainWindow::~MainWindow()
{
    runController->endAll();
    // The widgets are deleted by ~QWidget, after this body; what they signal
    // on the way (the document area activates its remaining windows one by
    // one) must not reach this window, which is no longer a MainWindow then.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
    // Nor the document list, which outlives the documents.
    documentManager->detach();
    delete ui;
}

// One line per start in <config>/Varn/VarnEdit_log.txt. The folder is not
// created: without it, nothing is logged.
void MainWindow::appendToLog(const QString &line)
{
    QFile log(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QLatin1Char('/')
              + QCoreApplication::organizationName() + QLatin1Char('/')
              + QCoreApplication::applicationName() + QLatin1String("_log.txt"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line.toUtf8());
}

void MainWindow::readSettings()
{
    restoreGeometry(EditorSettings::geometry(settings));
    restoreState(EditorSettings::windowState(settings), 0);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing the documents may ask; the user may keep one open.
    if (!documentManager->closeAllForQuit()) {
        event->ignore();
        return;
    }
    EditorSettings::setGeometry(settings, saveGeometry());
    EditorSettings::setWindowState(settings, saveState(0));
    // No program the editor started outlives it.
    runController->endAll();
    codeAssist->shutDown();
    QMainWindow::closeEvent(event);
}

// Quitting is closing the window: it asks about unsaved documents, and the
// window's size and tool-bar state are kept for the next start however the
// user leaves.
void MainWindow::quit()
{
    if (close())
        QCoreApplication::quit();
}
