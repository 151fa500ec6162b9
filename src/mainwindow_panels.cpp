// The 查看 menu's split view, 文件夹 panel and Markdown 预览: each a forward
// into its own module, and the panels following the active document.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "commandtemplate.h"
#include "documentmanager.h"
#include "editorsettings.h"
#include "folderpanel.h"
#include "markdownview.h"
#include "mdichild.h"
#include "splitview.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>

namespace {

bool isMarkdown(const MdiChild *child)
{
    return child
           && (CommandTemplate::runKind(QFileInfo(child->path).suffix()) == CommandTemplate::RunKind::MarkdownPreview
               || child->language() == QLatin1String("Markdown"));
}

} // namespace

void MainWindow::setUpPanels()
{
    folderPanel = new FolderPanel(settings, this);
    addDockWidget(Qt::LeftDockWidgetArea, folderPanel);
    folderPanel->setVisible(EditorSettings::folderPanelShown(settings));
    ui->action_folderPanel->setChecked(!folderPanel->isHidden());
    connect(folderPanel, &QDockWidget::visibilityChanged, this,
            [this] { ui->action_folderPanel->setChecked(!folderPanel->isHidden()); });
    connect(folderPanel, &FolderPanel::fileActivated, this, [this](const QString &file) { open(file); });

    previewDock = new QDockWidget(QStringLiteral("预览"), this);
    previewDock->setObjectName(QStringLiteral("dock_preview"));
    markdownView = new MarkdownView(previewDock);
    previewDock->setWidget(markdownView);
    addDockWidget(Qt::RightDockWidgetArea, previewDock);
    previewDock->hide();
    connect(previewDock, &QDockWidget::visibilityChanged, this, [this] {
        ui->action_markdownPreview->setChecked(!previewDock->isHidden());
        followActiveInPanels();
    });
    connect(markdownView, &MarkdownView::openFile, this, [this](const QString &file) { open(file); });

    connect(ui->mdiArea, &QMdiArea::subWindowActivated, this, &MainWindow::followActiveInPanels);
    connect(documentManager, &DocumentManager::activationHeldBack, this, &MainWindow::followActiveInPanels);
    connect(documentManager, &DocumentManager::renamed, this, &MainWindow::followActiveInPanels);
    followActiveInPanels();
}

// The split commands' checks, the folder shown and the preview follow the
// active document.
void MainWindow::followActiveInPanels()
{
    SplitView *split = SplitView::of(ui->mdiArea->currentSubWindow());
    ui->action_splitSideBySide->setChecked(split && split->orientation() == Qt::Horizontal);
    ui->action_splitAbove->setChecked(split && split->orientation() == Qt::Vertical);
    ui->action_switchView->setEnabled(split);
    MdiChild *child = activeDocument();
    if (child)
        folderPanel->follow(child->path);
    // In the editor's colours.
    markdownView->followColoursOf(child);
    if (previewDock->isHidden() || !isMarkdown(child)) {
        markdownView->showDocument(nullptr, QString());
        return;
    }
    if (markdownView->shownDocument() != child->document() || markdownView->property("shownPath") != child->path) {
        markdownView->setProperty("shownPath", child->path);
        markdownView->showDocument(child->document(), child->path);
    }
}

void MainWindow::toggleSplit(Qt::Orientation orientation)
{
    SplitView *split = SplitView::of(ui->mdiArea->currentSubWindow());
    if (split && split->orientation() == orientation)
        documentManager->unsplitActive();
    else
        documentManager->splitActive(orientation);
    followActiveInPanels();
}

void MainWindow::on_action_splitSideBySide_triggered()
{
    toggleSplit(Qt::Horizontal);
}

void MainWindow::on_action_splitAbove_triggered()
{
    toggleSplit(Qt::Vertical);
}

void MainWindow::on_action_switchView_triggered()
{
    documentManager->switchActiveView();
}

void MainWindow::on_action_folderPanel_triggered(bool checked)
{
    folderPanel->setShownByUser(checked);
}

void MainWindow::on_action_markdownPreview_triggered(bool checked)
{
    previewDock->setVisible(checked);
    followActiveInPanels();
    if (checked && !isMarkdown(activeDocument()))
        LS1->setText(QStringLiteral("预览只适用于 Markdown 文档"));
}
