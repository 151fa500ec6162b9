#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <QMdiArea>
#include <functional>
#include <QSettings>
#include <QTextDocument>
#include <QUrl>

#include "indentation.h"
#include "textfile.h"

class CodeAssist;
class DialogFind;
class DocumentManager;
class EncodingStatus;
class FindController;
class FolderPanel;
class MarkdownView;
class QDockWidget;
class FindInFilesController;
class SymbolList;
class LargeCommands;
class QPrinter;
class MdiChild;
class RunController;
class QLabel;
class QToolButton;
class QMenu;
class QLineEdit;
class QMdiSubWindow;

namespace Ui {
class MainWindow;
}

// The one main window: the document area with its tabs, the output pane, the
// tool bar with the command line, and the status bar.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    Ui::MainWindow *ui;

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void on_action_new_triggered();
    void on_action_open_triggered();
    void on_action_close_triggered();
    void on_action_save_triggered();
    void on_action_saveas_triggered();
    void cursorPositionChange();
    void subWindowActivate(QMdiSubWindow *window);
    void updateCommand();
    void on_action_run_triggered();
    void on_action_stop_triggered();
    void on_action_runCommands_triggered();
    void printOutput();
    void printError();
    void anchorClick(QUrl url);

    void on_action_find_triggered();
    void on_action_replace_triggered();
    void find();
    void findPrevious();
    void replace();
    void replaceAll();
    void on_action_findNext_triggered();
    void on_action_findPrevious_triggered();
    void on_action_findInFiles_triggered();

    void on_action_p_triggered();
    void on_action_br_triggered();
    void on_action_b_triggered();
    void on_action_tr_triggered();
    void on_action_td_triggered();
    void on_action_div_triggered();
    void on_action_a_triggered();
    void on_action_img_triggered();
    void on_action_deleteTag_triggered();
    void on_action_deleteBR_triggered();
    void comboBoxHChanged(QString s);
    void on_action_exportHTML_triggered();

    void on_action_subWindowView_triggered();
    void on_action_tabbedView_triggered();
    void on_action_cascade_triggered();
    void on_action_tile_triggered();
    void on_action_zoomin_triggered();
    void on_action_zoomout_triggered();
    void on_action_resetZoom_triggered();
    void on_action_wordWrap_triggered(bool checked);
    void on_action_showWhitespace_triggered(bool checked);
    void on_action_splitSideBySide_triggered();
    void on_action_splitAbove_triggered();
    void on_action_switchView_triggered();
    void on_action_folderPanel_triggered(bool checked);
    void on_action_markdownPreview_triggered(bool checked);
    void on_action_highlightCurrentLine_triggered(bool checked);
    void on_action_fold_triggered();
    void on_action_unfold_triggered();
    void on_action_foldAll_triggered();
    void on_action_unfoldAll_triggered();
    void on_action_undo_triggered();
    void on_action_redo_triggered();
    void on_action_copy_triggered();
    void on_action_cut_triggered();
    void on_action_paste_triggered();
    void on_action_indent_triggered();
    void on_action_font_triggered();
    void on_action_theme_triggered();
    void on_action_print_triggered();
    void on_action_printPreview_triggered();
    void printDocument(QPrinter *printer);

    void on_action_help_triggered();
    void on_action_changelog_triggered();
    void on_action_aboutQt_triggered();
    void on_action_about_triggered();

    void on_action_gotoLine_triggered();
    void on_action_restoreSession_triggered(bool checked);

    void on_action_languageServices_triggered(bool checked);
    void on_action_nextDiagnostic_triggered();
    void on_action_previousDiagnostic_triggered();
    void on_action_complete_triggered();
    void on_action_gotoDefinition_triggered();
    void on_action_goBack_triggered();

private:
    void open(QString fileName);
    void setUpDocuments();
    void wireDocument(MdiChild *child);
    void showDocumentTitle();
    void readSettings();
    void appendToLog(const QString &line);
    MdiChild *activeDocument() const;
    MdiChild *activeDocumentLoaded() const;
    void setDocumentViewMode(QMdiArea::ViewMode mode);
    void keepTabMaximized(QMdiSubWindow *window);
    void showFileState(QMdiSubWindow *window);
    QMenu *indentationMenu(QWidget *parent);
    QList<MdiChild *> documents() const;
    void showIndentation(MdiChild *child);
    void showWithLineEndingNotice(MdiChild *child, const QString &message);
    void quit();

    void setUpRun();
    // The split view, the folder panel and the Markdown preview
    // (mainwindow_panels.cpp).
    void setUpPanels();
    void followActiveInPanels();
    void toggleSplit(Qt::Orientation orientation);
    void setUpFindInFiles();
    void setUpSymbolList();
    void setUpCodeAssist();
    void openMarkdownPreview(const QString &text, const QString &fileName);
    void refillCommand(MdiChild *child);
    void recolorActiveDocument(QPalette::ColorRole role, const QColor &color);
    static QColor intToColor(int intColor);
    void setupLanguageMenu();
    void fillLanguageMenu();
    void showLanguage();
    void applyHtmlTool(const QAction *action);

    QLineEdit *lineEdit_command;
    QLabel *LS1;
    QLabel *LS2;
    QLabel *LS3;
    // LS3's guesses: its tool tip and the menu a click on it opens.
    EncodingStatus *encodingStatus;
    void showEncoding(MdiChild *child);
    // The active document's indentation.
    QLabel *LS4;
    // The commands and status bar of a large document.
    LargeCommands *largeCommands;
    // The last name an open or save dialog returned.
    QString filename;
    // The document last opened, saved or activated; where the dialogs start.
    QString path;
    DialogFind *dialogFind;
    // What the find dialog does, and the term's marks.
    FindController *findController;
    QSettings settings;
    // The open documents, their session and recovery journals.
    DocumentManager *documentManager;
    // The run command, from F5 to the output pane.
    RunController *runController;
    // "在文件中查找", its results in the output pane.
    FindInFilesController *findInFilesController = nullptr;
    // The tool bar's list of the active document's functions and classes.
    SymbolList *symbolList = nullptr;
    // The language servers' diagnostics, completion and definitions.
    CodeAssist *codeAssist;
    // "最近打开" in the 文件 menu.
    QMenu *menu_recent;
    // 语言: what the active document is coloured as, in the 查看 menu and
    // the status bar (a button that opens the same menu).
    QMenu *menu_language = nullptr;
    QToolButton *languageButton = nullptr;
    // 文件夹 at the left, 预览 at the right.
    FolderPanel *folderPanel = nullptr;
    QDockWidget *previewDock = nullptr;
    MarkdownView *markdownView = nullptr;
};

#endif
