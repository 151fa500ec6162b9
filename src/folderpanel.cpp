// The folder tree at the window's left.
#include "folderpanel.h"

#include "editorsettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

FolderPanel::FolderPanel(QSettings &settings, QWidget *parent)
    : QDockWidget(QStringLiteral("文件夹"), parent)
    , settings(settings)
    , model(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("dock_folders"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *buttons = new QHBoxLayout;
    auto *choose = new QToolButton(body);
    choose->setObjectName(QStringLiteral("button_chooseFolder"));
    choose->setText(QStringLiteral("选择文件夹…"));
    choose->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
    choose->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    followButton = new QToolButton(body);
    followButton->setObjectName(QStringLiteral("button_followDocument"));
    followButton->setText(QStringLiteral("跟随文档"));
    followButton->setCheckable(true);
    followButton->setChecked(true);
    buttons->addWidget(choose);
    buttons->addWidget(followButton);
    buttons->addStretch();
    layout->addLayout(buttons);

    model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs | QDir::Hidden);
    view = new QTreeView(body);
    view->setObjectName(QStringLiteral("tree_folders"));
    view->setModel(model);
    // The name only: the panel is narrow.
    for (int column = 1; column < model->columnCount(); ++column)
        view->hideColumn(column);
    view->header()->hide();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(view);
    setWidget(body);

    connect(view, &QTreeView::activated, this, [this](const QModelIndex &index) {
        const QFileInfo info = model->fileInfo(index);
        if (info.isFile())
            emit fileActivated(info.absoluteFilePath());
    });
    connect(choose, &QToolButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("选择文件夹"),
                                                                 shown.isEmpty() ? QDir::homePath() : shown);
        if (!folder.isEmpty())
            chooseFolder(folder);
    });
    connect(followButton, &QToolButton::toggled, this, [this](bool on) {
        if (on && !lastFile.isEmpty())
            showFolder(QFileInfo(lastFile).absolutePath(), lastFile);
    });
}

bool FolderPanel::followsDocuments() const
{
    return followButton->isChecked();
}

void FolderPanel::follow(const QString &filePath)
{
    if (filePath.isEmpty())
        return;
    lastFile = QFileInfo(filePath).absoluteFilePath();
    if (followsDocuments())
        showFolder(QFileInfo(lastFile).absolutePath(), lastFile);
}

void FolderPanel::chooseFolder(const QString &folder)
{
    followButton->setChecked(false);
    showFolder(QFileInfo(folder).absoluteFilePath());
}

void FolderPanel::showFolder(const QString &folder, const QString &selected)
{
    if (folder != shown) {
        shown = folder;
        view->setRootIndex(model->setRootPath(folder));
        setWindowTitle(QStringLiteral("文件夹 ") + QFileInfo(folder).fileName());
        setToolTip(folder);
    }
    if (!selected.isEmpty())
        view->setCurrentIndex(model->index(selected));
}

void FolderPanel::setShownByUser(bool on)
{
    EditorSettings::setFolderPanelShown(settings, on);
    setVisible(on);
}

// The stored width once the window is laid out with the panel in it.
void FolderPanel::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    if (!widthRestored)
        QTimer::singleShot(0, this, &FolderPanel::restoreWidth);
}

void FolderPanel::restoreWidth()
{
    if (auto *window = qobject_cast<QMainWindow *>(parentWidget()))
        window->resizeDocks({this}, {EditorSettings::folderPanelWidth(settings)}, Qt::Horizontal);
    widthRestored = true;
}

void FolderPanel::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    if (widthRestored && isVisible() && window()->isVisible())
        EditorSettings::setFolderPanelWidth(settings, width());
}

// The panel's own close button.
void FolderPanel::closeEvent(QCloseEvent *event)
{
    QDockWidget::closeEvent(event);
    EditorSettings::setFolderPanelShown(settings, false);
}
