#ifndef FINDINFILESCONTROLLER_H
#define FINDINFILESCONTROLLER_H

#include "findinfiles.h"

#include <QObject>
#include <functional>

class FindInFilesDialog;
class MdiChild;
class OutputWriter;
class QAction;
class QTextBrowser;
class QUrl;
class QWidget;

// "在文件中查找" from the dialog to the pane's last line: the search runs on
// FindInFiles' thread, its lines go into the output pane as "file:line:
// text" with the file and line a link, then a line with the count and the
// time. 停止 and Esc in the pane stop it, as does a new search or a run
// that takes the pane.
class FindInFilesController : public QObject
{
    Q_OBJECT

public:
    struct Widgets
    {
        QWidget *window;   // the dialogs' parent
        QTextBrowser *pane;
        OutputWriter *output;
        QAction *stop;
        QAction *showPane; // checked while the pane is shown
    };
    struct Hooks
    {
        // The active document, or none.
        std::function<MdiChild *()> activeDocument;
        // Opens the file, or goes to the window that has it.
        std::function<void(const QString &file)> showFile;
        // Whether a run goes on, which 停止 stops too.
        std::function<bool()> runBusy;
    };
    FindInFilesController(const Widgets &widgets, const Hooks &hooks, QObject *parent = nullptr);

    // The dialog, then the search it asks for.
    void open();
    void start(const FindInFiles::Request &request);
    void stop();
    bool isSearching() const;
    // A result's link: opens its file at the match. False for another link.
    bool openLink(const QUrl &url);

    // The link target of a result, and reading one back.
    static QString hrefFor(const QString &path, const FindInFiles::Match &match);
    struct Target
    {
        bool valid = false;
        QString path;
        int line = 0;
        int column = 0;
        int length = 0;
    };
    static Target parseTarget(const QString &text);
    // The pane's last line.
    static QString summaryLine(const FindInFiles::Summary &summary);

signals:
    void searchFinished();

private:
    void showBatch(const QVector<FindInFiles::FileMatches> &batch);
    void showSummary(const FindInFiles::Summary &summary);

    Widgets ui;
    Hooks hooks;
    FindInFiles *finder;
    FindInFilesDialog *dialog = nullptr;
    FindInFiles::Request last;
    bool clearing = false;
    // The lines of this search listed so far.
    int listed = 0;
};

#endif
