// The view and editing commands on the document area and the active
// document: window arrangement, zoom, undo and redo, the clipboard,
// re-indent, font, theme colours and printing.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "documentprinter.h"
#include "editorsettings.h"
#include "documentmanager.h"
#include "largecommands.h"
#include "mdichild.h"
#include "splitview.h"
#include "themedialog.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

void MainWindow::on_action_subWindowView_triggered()
{
    setDocumentViewMode(QMdiArea::SubWindowView);
}

void MainWindow::on_action_tabbedView_triggered()
{
    setDocumentViewMode(QMdiArea::TabbedView);
}

void MainWindow::on_action_cascade_triggered()
{
    setDocumentViewMode(QMdiArea::SubWindowView);
    ui->mdiArea->cascadeSubWindows();
}

void MainWindow::on_action_tile_triggered()
{
    setDocumentViewMode(QMdiArea::SubWindowView);
    ui->mdiArea->tileSubWindows();
}

// In the tabbed view Qt restores the document left to its own size on every
// switch and maximizes the next one, and each then lays out its whole text
// again for the new width (over a tenth of a second each at 20 MB). Here
// every tab stays maximized, so a switch changes no size. Back in separate
// windows, only the active one stays maximized, as Qt would have left it.
void MainWindow::setDocumentViewMode(QMdiArea::ViewMode mode)
{
    const bool tabbed = mode == QMdiArea::TabbedView;
    ui->mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, tabbed);
    ui->mdiArea->setViewMode(mode);
    // The tab bar is made anew, without the tool tips.
    for (QMdiSubWindow *window : ui->mdiArea->subWindowList())
        showFileState(window);
    if (tabbed) {
        keepTabMaximized(ui->mdiArea->activeSubWindow());
        return;
    }
    // Restoring a window makes it the active one; the active one stays.
    QMdiSubWindow *active = ui->mdiArea->activeSubWindow();
    for (QMdiSubWindow *window : ui->mdiArea->subWindowList()) {
        if (window != active && window->isMaximized())
            window->showNormal();
    }
    if (active && ui->mdiArea->activeSubWindow() != active)
        ui->mdiArea->setActiveSubWindow(active);
}

void MainWindow::keepTabMaximized(QMdiSubWindow *window)
{
    if (window && ui->mdiArea->viewMode() == QMdiArea::TabbedView && !window->isMaximized())
        window->showMaximized();
}

void MainWindow::on_action_zoomin_triggered()
{
    if (largeCommands->zoom(1))
        return;
    if (MdiChild *child = activeDocument())
        child->zoomIn(1);
}

void MainWindow::on_action_zoomout_triggered()
{
    if (largeCommands->zoom(-1))
        return;
    if (MdiChild *child = activeDocument())
        child->zoomOut(1);
}

void MainWindow::on_action_resetZoom_triggered()
{
    if (largeCommands->resetZoom())
        return;
    if (MdiChild *child = activeDocument())
        child->resetZoom();
}

void MainWindow::on_action_wordWrap_triggered(bool checked)
{
    EditorSettings::setWordWrap(settings, checked);
    for (MdiChild *child : documents())
        child->setWordWrap(checked);
}

void MainWindow::on_action_showWhitespace_triggered(bool checked)
{
    EditorSettings::setShowWhitespace(settings, checked);
    for (MdiChild *child : documents())
        child->setShowWhitespace(checked);
}

void MainWindow::on_action_highlightCurrentLine_triggered(bool checked)
{
    EditorSettings::setHighlightCurrentLine(settings, checked);
    for (MdiChild *child : documents())
        child->setHighlightCurrentLine(checked);
}

void MainWindow::on_action_fold_triggered()
{
    if (MdiChild *child = activeDocument())
        child->foldAtCursor();
}

void MainWindow::on_action_unfold_triggered()
{
    if (MdiChild *child = activeDocument())
        child->unfoldAtCursor();
}

void MainWindow::on_action_foldAll_triggered()
{
    if (MdiChild *child = activeDocument())
        child->foldAll();
}

void MainWindow::on_action_unfoldAll_triggered()
{
    if (MdiChild *child = activeDocument())
        child->unfoldAll();
}

QList<MdiChild *> MainWindow::documents() const
{
    return documentManager->views();
}

// --- Indentation ------------------------------------------------------------

// 缩进: the active document's indentation (a tab, 2, 4 or 8 blanks), making
// it the default of new documents, and the tab width of all documents.
QMenu *MainWindow::indentationMenu(QWidget *parent)
{
    auto *menu = new QMenu(QStringLiteral("缩进"), parent);
    menu->setObjectName(QStringLiteral("menu_indentation"));
    auto *kinds = new QActionGroup(menu);
    const QList<Indentation> offered = {Indentation::tab(), Indentation::spaces(2), Indentation::spaces(4),
                                        Indentation::spaces(8)};
    for (const Indentation &indentation : offered) {
        QAction *action = menu->addAction(indentation.label(), this, [this, indentation] {
            if (MdiChild *child = activeDocument())
                child->setIndentation(indentation);
        });
        action->setCheckable(true);
        kinds->addAction(action);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("设为新文件的默认缩进"), this, [this] {
        if (MdiChild *child = activeDocument()) {
            EditorSettings::setIndentation(settings, child->indentation());
            LS1->setText(QStringLiteral("新文件的默认缩进：") + child->indentation().label());
        }
    });
    QMenu *widths = menu->addMenu(QStringLiteral("制表符宽度"));
    auto *widthGroup = new QActionGroup(widths);
    for (int columns : {2, 4, 8}) {
        QAction *action = widths->addAction(QString::number(columns), this, [this, columns] {
            EditorSettings::setTabWidth(settings, columns);
            for (MdiChild *child : documents())
                child->setTabWidth(columns);
        });
        action->setCheckable(true);
        widthGroup->addAction(action);
    }
    // The checks show the active document's state when the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, kinds, widthGroup, offered] {
        MdiChild *child = activeDocument();
        const QList<QAction *> actions = kinds->actions();
        for (int i = 0; i < actions.size(); ++i) {
            actions.at(i)->setEnabled(child);
            actions.at(i)->setChecked(child && child->indentation() == offered.at(i));
        }
        const int columns = EditorSettings::tabWidth(settings);
        for (QAction *action : widthGroup->actions())
            action->setChecked(action->text().toInt() == columns);
    });
    return menu;
}

void MainWindow::showIndentation(MdiChild *child)
{
    LS4->setText(QStringLiteral("缩进: ") + child->indentation().label());
}

void MainWindow::on_action_undo_triggered()
{
    if (largeCommands->undo())
        return;
    if (MdiChild *child = activeDocumentLoaded())
        child->undo();
}

// Nothing is left to redo while a long file loads (undo puts the rest in
// first): redo does not wait for it.
void MainWindow::on_action_redo_triggered()
{
    if (largeCommands->redo())
        return;
    if (MdiChild *child = activeDocument())
        child->redo();
}

void MainWindow::on_action_copy_triggered()
{
    if (largeCommands->copy())
        return;
    if (MdiChild *child = activeDocument())
        child->copy();
}

void MainWindow::on_action_cut_triggered()
{
    if (largeCommands->cut())
        return;
    if (MdiChild *child = activeDocument()) {
        child->aboutToEdit();
        child->cut();
    }
}

void MainWindow::on_action_paste_triggered()
{
    if (largeCommands->paste())
        return;
    if (MdiChild *child = activeDocument()) {
        child->aboutToEdit();
        child->paste();
    }
}

void MainWindow::on_action_indent_triggered()
{
    if (largeCommands->unavailable(QStringLiteral("排版")))
        return;
    if (MdiChild *child = activeDocument())
        child->reindent();
}

// The chosen font applies to the active document's selection (or what is
// typed next) and is stored for the documents opened later.
void MainWindow::on_action_font_triggered()
{
    MdiChild *child = activeDocument();
    if (!child)
        return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, EditorSettings::font(settings), this, QStringLiteral("选择字体"));
    if (!ok)
        return;
    QTextCharFormat format;
    format.setFont(font);
    child->mergeCurrentCharFormat(format);
    EditorSettings::setFont(settings, font);
}

// --- Theme colours ----------------------------------------------------------

void MainWindow::on_action_theme_triggered()
{
    auto *dialog = new ThemeDialog(this);
    connect(dialog, &ThemeDialog::textColorChosen, this,
            [this](const QColor &color) { recolorActiveDocument(QPalette::Text, color); });
    connect(dialog, &ThemeDialog::baseColorChosen, this,
            [this](const QColor &color) { recolorActiveDocument(QPalette::Base, color); });
    dialog->show();
}

// Only the active document changes at once; it is coloured as C/C++ from now
// on. A document coloured already keeps its one highlighter, whose colours do
// not depend on the theme.
void MainWindow::recolorActiveDocument(QPalette::ColorRole role, const QColor &color)
{
    MdiChild *child = activeDocument();
    if (!child)
        return;
    // Both views of a document shown twice.
    for (MdiChild *view : SplitView::views(ui->mdiArea->currentSubWindow()))
        view->setColor(role, color);
    child->attachHighlighter();
}

QColor MainWindow::intToColor(int intColor)
{
    return EditorSettings::intToColor(intColor);
}

// --- Printing ---------------------------------------------------------------

namespace {

// "打印行号", kept in the settings as it is ticked.
QCheckBox *lineNumbersBox(QSettings &settings, QWidget *parent)
{
    auto *box = new QCheckBox(QStringLiteral("打印行号"), parent);
    box->setObjectName(QStringLiteral("checkBox_printLineNumbers"));
    box->setChecked(EditorSettings::printLineNumbers(settings));
    QObject::connect(box, &QCheckBox::toggled, parent,
                     [&settings](bool on) { EditorSettings::setPrintLineNumbers(settings, on); });
    return box;
}

} // namespace

void MainWindow::on_action_print_triggered()
{
    if (largeCommands->unavailable(QStringLiteral("打印")))
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    auto *options = new QWidget;
    options->setWindowTitle(QStringLiteral("行号"));
    auto *layout = new QVBoxLayout(options);
    layout->addWidget(lineNumbersBox(settings, options));
    layout->addStretch();
    dialog.setOptionTabs({options});
    if (dialog.exec() == QDialog::Accepted)
        printDocument(&printer);
}

void MainWindow::on_action_printPreview_triggered()
{
    if (largeCommands->unavailable(QStringLiteral("打印预览")))
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &MainWindow::printDocument);
    // The check box sits in the preview's own tool bar and shows its
    // effect at once.
    if (auto *toolBar = preview.findChild<QToolBar *>()) {
        QCheckBox *box = lineNumbersBox(settings, &preview);
        toolBar->addSeparator();
        toolBar->addWidget(box);
        if (auto *pages = preview.findChild<QPrintPreviewWidget *>())
            connect(box, &QCheckBox::toggled, pages, &QPrintPreviewWidget::updatePreview);
    }
    preview.exec();
}

// Pages for white paper, with the file name and page number on each, in the
// document's colours darkened where they would be too light.
void MainWindow::printDocument(QPrinter *printer)
{
    if (MdiChild *child = activeDocumentLoaded()) {
        child->colorEverything();
        DocumentPrinter::Options options;
        options.title = child->path.isEmpty() ? child->windowTitle().remove(QLatin1String("[*]"))
                                              : QFileInfo(child->path).fileName();
        options.themeText = child->palette().color(QPalette::Text);
        options.lineNumbers = EditorSettings::printLineNumbers(settings);
        DocumentPrinter::print(child->document(), printer, options);
    }
}
