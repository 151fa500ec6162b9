#ifndef RUNCONTROLLER_H
#define RUNCONTROLLER_H

#include "commandtemplate.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class MdiChild;
class OpenGLIncludes;
class OutputWriter;
class ProcessRunner;
class QAction;
class QLabel;
class QLineEdit;
class QSettings;
class QTextBrowser;
class QTextDocument;
class QUrl;
class QWidget;
class RunSession;
namespace OutputFormat {
struct Ending;
}

// The run command (F5) from the key to the pane's last line: what each kind
// of file runs, the build then the program, the process output in the pane,
// its input line, 停止, each document's own command line and the "运行命令"
// templates, and the locations the pane links to. What is the documents'
// (the active one, saving, opening a file, a new window for the Markdown
// preview) it asks of the window through Hooks.
class RunController : public QObject
{
    Q_OBJECT

public:
    // The window's widgets the run works with.
    struct Widgets
    {
        QTextBrowser *pane;
        QLineEdit *input;   // the program's input line below the pane
        QLineEdit *command; // the tool bar's command line
        QLabel *status;     // the status bar's message label
        QAction *stop;
        QAction *showPane;  // checked while the pane is shown
    };
    struct Hooks
    {
        // The active document, or none.
        std::function<MdiChild *()> activeDocument;
        // Gives a document that was never saved a name; false when it got none.
        std::function<bool(MdiChild *)> saveAs;
        // Saves the modified active document, with the window's questions.
        std::function<void(MdiChild *)> save;
        // Shows the preview of `text`, the Markdown file `fileName`.
        std::function<void(const QString &text, const QString &fileName)> openPreview;
        // Opens the file, or goes to the window that has it.
        std::function<void(const QString &file)> showFile;
        // Whether something else that 停止 stops goes on (a find in files).
        std::function<bool()> otherWork;
    };

    RunController(const Widgets &widgets, const Hooks &hooks, QSettings &settings, QObject *parent = nullptr);

    // F5 on the active document.
    void run();
    // F5 on a file the text classes do not hold (a large document, saved
    // already): the file on disk, by its kind's template.
    void runFile(const QString &path);
    // 停止.
    void stop();
    // "运行命令": the templates and the pane's limit.
    void editCommands(QWidget *parent);
    // Ends every program still running, and waits for them.
    void endAll();
    // Whether a program of the run is still running.
    bool isBusy() const;
    // The output pane's writer, which find in files writes with too.
    OutputWriter *output() const { return outputWriter; }

    // Output of a process of the run: into the pane.
    void printOutput(QObject *source);
    void printError(QObject *source);
    // A location link of the pane was clicked.
    void anchorClick(const QUrl &url);

    // The command line follows the active document.
    void updateCommand();
    // The document has a new name: its command line is made afresh for it.
    void refillCommand(MdiChild *child);

private:
    MdiChild *activeDocumentLoaded() const;
    bool saveBeforeRun(MdiChild *child);
    void startRun(MdiChild *child, CommandTemplate::RunKind kind, const QString &fileName, const QString &baseName,
                  const QString &directory);
    void startStage(const QString &program, const QStringList &arguments, bool takesInput,
                    const std::function<void(const OutputFormat::Ending &)> &ended);
    void showOutputPane();
    void updateInputField();
    void focusDocument();
    void sendInput();
    void closeInput();
    void printStartFailure(const QString &program, const QString &reason);
    QString commandFor(MdiChild *child);
    void showCommand(MdiChild *child);
    void keepCommandLine(MdiChild *child, const QString &line);

    Widgets ui;
    Hooks hooks;
    QSettings &settings;
    // The programs the run command started.
    ProcessRunner *processRunner;
    // Writes the runs' output into the pane.
    OutputWriter *outputWriter;
    // The run in progress.
    RunSession *runSession;
    OpenGLIncludes *openGLIncludes;
    // The command line as the user typed it for a document, kept until the
    // document closes or gets a new name.
    QHash<QTextDocument *, QString> ownCommandLines;
};

#endif
