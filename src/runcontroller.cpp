#include "runcontroller.h"

#include "commanddialog.h"
#include "commandtemplate.h"
#include "editorsettings.h"
#include "fixedwidthfont.h"
#include "inputline.h"
#include "mdichild.h"
#include "openglincludes.h"
#include "outputformat.h"
#include "outputwriter.h"
#include "processrunner.h"
#include "runsession.h"
#include "scriptlaunch.h"

#include <QAction>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>

using OutputFormat::Channel;

namespace {

// What a run takes from the document's path.
struct RunFile
{
    explicit RunFile(const QString &path)
        : info(path)
        , fileName(info.fileName())
        , baseName(info.baseName())
        , directory(info.absolutePath())
    {
    }
    QFileInfo info;
    QString fileName;
    QString baseName;
    QString directory;
};

// How long 停止 waits after SIGTERM before it kills.
const int stopGraceMs = 2000;

} // namespace

RunController::RunController(const Widgets &widgets, const Hooks &windowHooks, QSettings &settings, QObject *parent)
    : QObject(parent)
    , ui(widgets)
    , hooks(windowHooks)
    , settings(settings)
    , processRunner(new ProcessRunner(this))
    , openGLIncludes(new OpenGLIncludes(this))
{
    connect(processRunner, &ProcessRunner::failedToStart, this, &RunController::printStartFailure);
    runSession = new RunSession(processRunner, this);
    outputWriter = new OutputWriter(ui.pane, this);
    outputWriter->setObjectName(QStringLiteral("outputWriter"));
    outputWriter->setLimitMB(EditorSettings::outputLimitMB(settings));
    // Compiler caret lines line up only in a fixed-width font.
    ui.pane->setFont(FixedWidthFont::systemFont());

    connect(processRunner, &ProcessRunner::busyChanged, this, [this](bool busy) {
        ui.stop->setEnabled(busy || (hooks.otherWork && hooks.otherWork()));
        outputWriter->setStreaming(busy);
        updateInputField();
    });
    connect(ui.showPane, &QAction::toggled, this, &RunController::updateInputField);
    connect(runSession, &RunSession::runningChanged, this, &RunController::updateInputField);

    ui.input->hide();
    ui.input->setMaximumHeight(ui.input->sizeHint().height());
    connect(ui.input, &QLineEdit::returnPressed, this, &RunController::sendInput);
    // What is typed there is the program's, never the document's; Esc goes
    // back to the document.
    new InputLineKeys(
        ui.input, [this] { focusDocument(); }, [this] { closeInput(); });

    showCommand(nullptr);

    // What the user types into the command line stays with the document.
    connect(ui.command, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (MdiChild *child = hooks.activeDocument())
            keepCommandLine(child, text);
    });
}

MdiChild *RunController::activeDocumentLoaded() const
{
    MdiChild *child = hooks.activeDocument();
    if (child)
        child->finishLoading();
    return child;
}

void RunController::run()
{
    MdiChild *child = activeDocumentLoaded();
    if (!child)
        return;
    // A run starts from a file on disk: a document without one is given a
    // name first.
    if (child->path.isEmpty() && !hooks.saveAs(child))
        return;
    // The document's own file: the window's last path may be that of a file
    // whose opening was declined or failed.
    const RunFile file(child->path);
    const CommandTemplate::RunKind kind = CommandTemplate::runKind(file.info.suffix());
    switch (kind) {
    case CommandTemplate::RunKind::MarkdownPreview:
        hooks.openPreview(child->toPlainText(), file.fileName);
        break;
    case CommandTemplate::RunKind::OpenHtml:
        saveBeforeRun(child);
        // Without an opener (xdg-open) nothing would happen, without a word.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.info.absoluteFilePath()))) {
            showOutputPane();
            outputWriter->addLine(OutputFormat::noOpenerLine(file.fileName), Channel::Error);
        }
        break;
    case CommandTemplate::RunKind::Script:
    case CommandTemplate::RunKind::CompileAndRun:
    case CommandTemplate::RunKind::Java:
        startRun(child, kind, file.fileName, file.baseName, file.directory);
        break;
    case CommandTemplate::RunKind::None:
        showOutputPane();
        outputWriter->addLine(OutputFormat::nothingToRunLine(file.fileName));
        break;
    }
}

void RunController::runFile(const QString &path)
{
    const RunFile file(path);
    const CommandTemplate::RunKind kind = CommandTemplate::runKind(file.info.suffix());
    switch (kind) {
    case CommandTemplate::RunKind::Script:
    case CommandTemplate::RunKind::CompileAndRun:
    case CommandTemplate::RunKind::Java:
        ui.command->setText(CommandTemplate::forDocument(file.info.suffix(), false, QString(),
                                                         EditorSettings::commandTemplates(settings)));
        startRun(nullptr, kind, file.fileName, file.baseName, file.directory);
        break;
    case CommandTemplate::RunKind::OpenHtml:
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.info.absoluteFilePath()))) {
            showOutputPane();
            outputWriter->addLine(OutputFormat::noOpenerLine(file.fileName), Channel::Error);
        }
        break;
    case CommandTemplate::RunKind::MarkdownPreview:
    case CommandTemplate::RunKind::None:
        showOutputPane();
        outputWriter->addLine(OutputFormat::nothingToRunLine(file.fileName));
        break;
    }
}

// Saves a modified document; true when it stays unsaved (read-only, or the
// save failed): the status bar then says why, and the run takes the file as
// it is on disk.
bool RunController::saveBeforeRun(MdiChild *child)
{
    if (!child || !child->hasUnsavedChanges())
        return false;
    hooks.save(child);
    return child->hasUnsavedChanges();
}

void RunController::startRun(MdiChild *child, CommandTemplate::RunKind kind, const QString &fileName,
                             const QString &baseName, const QString &directory)
{
    const bool unsaved = saveBeforeRun(child);
    runSession->begin(directory);
    showOutputPane();
    outputWriter->clear();
    // The keys are the program's from now on: its input line has the focus.
    ui.input->clear();
    ui.input->setEnabled(true);
    updateInputField();
    if (ui.input->isVisible())
        ui.input->setFocus();

    const CommandTemplate::Language language = CommandTemplate::languageOf(QFileInfo(fileName).suffix());
    const bool builds = CommandTemplate::buildsProgram(language);
    const CommandTemplate::Command command =
        CommandTemplate::expand(ui.command->text(), fileName, builds ? baseName : QString());
    if (unsaved)
        outputWriter->addLine(OutputFormat::notSavedLine(fileName));
    else if (kind != CommandTemplate::RunKind::Script)
        ui.status->setText(command.text);
    outputWriter->addLine(command.text);
    qDebug() << command.text;

    // Every run ends with a line that says how, whatever stage it ended in.
    auto programEnded = [this](const OutputFormat::Ending &ending) {
        outputWriter->addLine(OutputFormat::endLine(ending));
        runSession->finish();
    };
    if (kind == CommandTemplate::RunKind::Script) {
        startStage(command.program, command.arguments, true, programEnded);
        return;
    }
    // C, C++ and Java build first; the program runs when the build
    // succeeded, its warnings shown above.
    QString program;
    QStringList arguments;
    if (kind == CommandTemplate::RunKind::CompileAndRun) {
        program = QLatin1String("./") + baseName;
    } else {
        // No class name begins with "-" or "@": java says it finds no such
        // class rather than taking the name for an option or a file of
        // arguments.
        program = QStringLiteral("java");
        arguments = QStringList{CommandTemplate::fileArgument(baseName)};
    }
    startStage(command.program, command.arguments, false,
               [this, program, arguments, programEnded](OutputFormat::Ending ending) {
                   if (ending.notStarted || ending.crashed || ending.exitCode != 0) {
                       ending.build = true;
                       programEnded(ending);
                       return;
                   }
                   const QString text = (QStringList(program) + arguments).join(QLatin1Char(' '));
                   outputWriter->addLine(text);
                   qDebug() << text;
                   startStage(program, arguments, true, programEnded);
               });
}

// Starts one program of the current run, its output going to the pane.
void RunController::startStage(const QString &program, const QStringList &arguments, bool takesInput,
                               const std::function<void(const OutputFormat::Ending &)> &ended)
{
    // A script saved without the x bit runs through its interpreter.
    const ScriptLaunch::Launch launch = ScriptLaunch::launchFor(program, arguments, runSession->directory());
    if (!launch.note.isEmpty())
        outputWriter->addLine(launch.note);
    RunProcess *process = runSession->createStage(launch.program, takesInput, ended);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { printOutput(process); });
    connect(process, &QProcess::readyReadStandardError, this, [this, process] { printError(process); });
    processRunner->start(process, launch.program, launch.arguments);
}

void RunController::stop()
{
    runSession->stop(stopGraceMs);
}

void RunController::showOutputPane()
{
    ui.showPane->setChecked(true);
}

// The input line is there with the pane while a run goes on, its build
// included: what is typed before the program starts is kept for it.
void RunController::updateInputField()
{
    const bool running = runSession->isRunning();
    const bool shown = running && ui.showPane->isChecked();
    // Hidden with the focus, the line would hand it to whatever widget
    // comes next: it goes back to the document.
    if (!shown && ui.input->hasFocus())
        focusDocument();
    ui.input->setVisible(shown);
    if (!running) {
        ui.input->clear();
        ui.input->setEnabled(true);
    }
}

void RunController::focusDocument()
{
    if (MdiChild *child = hooks.activeDocument())
        child->setFocus();
}

// Enter: the line goes to the program's standard input, and into the pane
// as a terminal would show it.
void RunController::sendInput()
{
    const QString line = ui.input->text() + QLatin1Char('\n');
    if (!runSession->sendInput(line))
        return;
    outputWriter->add(Channel::Input, line);
    ui.input->clear();
}

// Ctrl+D: the end of the program's input.
void RunController::closeInput()
{
    if (!runSession->closeInput())
        return;
    ui.input->clear();
    // Disabled with the focus, the line would hand it to the next widget.
    if (ui.input->hasFocus())
        focusDocument();
    ui.input->setEnabled(false);
}

void RunController::printOutput(QObject *source)
{
    if (auto *process = qobject_cast<RunProcess *>(source))
        outputWriter->add(Channel::Output, process->readAllStandardOutput());
}

void RunController::printError(QObject *source)
{
    if (auto *process = qobject_cast<RunProcess *>(source))
        outputWriter->add(Channel::Error, process->readAllStandardError());
}

// The run's end line follows (RunSession reports the stage as not started).
void RunController::printStartFailure(const QString &program, const QString &reason)
{
    outputWriter->addLine(OutputFormat::failedToStartLine(program, reason), Channel::Error);
}

// The command line for a document: what the user typed there for it, else
// the stored template of its kind.
QString RunController::commandFor(MdiChild *child)
{
    const auto own = ownCommandLines.constFind(child->document());
    if (own != ownCommandLines.constEnd())
        return *own;
    const QString suffix = QFileInfo(child->path).suffix();
    // Only C and C++ templates depend on the text; others need not scan it.
    const bool openGL = CommandTemplate::readsText(suffix) && openGLIncludes->includes(child->document());
    // A document without a command of its own shows none, never another
    // document's.
    return CommandTemplate::forDocument(suffix, openGL, QString(), EditorSettings::commandTemplates(settings));
}

// The command line shows the active document's command, or nothing with
// the reason in its tool tip.
void RunController::showCommand(MdiChild *child)
{
    ui.command->setText(child ? commandFor(child) : QString());
    if (!child) {
        ui.command->setToolTip(QStringLiteral("没有打开的文档"));
        return;
    }
    // By the kind of file: what the user typed for an HTML file (the HTML
    // tools' attributes) is still no command of F5's.
    const QString reason = CommandTemplate::noCommandReason(QFileInfo(child->path).fileName());
    ui.command->setToolTip(reason.isEmpty() ? CommandTemplate::commandToolTip() : reason);
}

// Kept until the document closes or gets a new name.
void RunController::keepCommandLine(MdiChild *child, const QString &line)
{
    QTextDocument *document = child->document();
    if (!ownCommandLines.contains(document))
        connect(document, &QObject::destroyed, this, [this, document] { ownCommandLines.remove(document); });
    ownCommandLines.insert(document, line);
}

void RunController::refillCommand(MdiChild *child)
{
    ownCommandLines.remove(child->document());
    if (hooks.activeDocument() == child)
        updateCommand();
}

void RunController::updateCommand()
{
    MdiChild *child = hooks.activeDocument();
    if (child && ui.showPane->isChecked())
        ui.pane->show();
    showCommand(child);
}

void RunController::editCommands(QWidget *parent)
{
    CommandDialog dialog(parent);
    dialog.setTemplates(EditorSettings::commandTemplates(settings));
    dialog.setOutputLimitMB(outputWriter->limitMB());
    if (dialog.exec() != QDialog::Accepted)
        return;
    EditorSettings::setCommandTemplates(settings, dialog.templates());
    EditorSettings::setOutputLimitMB(settings, dialog.outputLimitMB());
    outputWriter->setLimitMB(dialog.outputLimitMB());
    updateCommand();
}

// A location opens the file it names (relative to the run's folder), or
// goes to its window, and puts the cursor on its line and column, kept
// within the document.
void RunController::anchorClick(const QUrl &url)
{
    const QString target = OutputLinks::targetText(url);
    const OutputLinks::Location location = OutputLinks::parseLocation(target);
    if (!location.valid)
        return;
    qDebug() << target << location.line << location.column;
    QString folder = runSession->directory();
    MdiChild *child = hooks.activeDocument();
    if (folder.isEmpty() && child && !child->path.isEmpty())
        folder = QFileInfo(child->path).absolutePath();
    const QString file = QDir(folder).absoluteFilePath(location.file);
    if (!QFileInfo(file).isFile()) {
        ui.status->setText(QStringLiteral("找不到文件 ") + QDir::toNativeSeparators(file));
        return;
    }
    hooks.showFile(file);
    child = hooks.activeDocument();
    if (!child || QFileInfo(child->path).canonicalFilePath() != QFileInfo(file).canonicalFilePath())
        return;

    // Every line within reach.
    child = activeDocumentLoaded();
    QTextDocument *document = child->document();
    const int line = qBound(1, location.line, document->blockCount());
    const QTextBlock block = document->findBlockByNumber(line - 1);
    const int index = location.hasColumn ? OutputFormat::indexOfColumn(block.text(), location.column) : 0;
    child->setFocus();
    QTextCursor cursor = child->textCursor();
    cursor.setPosition(block.position() + index);
    child->setTextCursor(cursor);
}

bool RunController::isBusy() const
{
    return processRunner->isBusy();
}

void RunController::endAll()
{
    processRunner->endAll();
}
