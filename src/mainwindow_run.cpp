// The run command (F5) and the output pane: what each kind of file runs,
// the process output in the pane, its input line, 停止, the "运行命令"
// templates and the locations the pane links to.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "commanddialog.h"
#include "commandtemplate.h"
#include "cursorstatus.h"
#include "editorsettings.h"
#include "fixedwidthfont.h"
#include "inputline.h"
#include "markdownpreview.h"
#include "mdichild.h"
#include "outputpane.h"
#include "outputwriter.h"
#include "processrunner.h"
#include "runsession.h"
#include "scriptlaunch.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTextBlock>
#include <QUrl>

using OutputPane::Channel;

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

// Called once by the constructor, after the tool bar's command line exists.
void MainWindow::setUpRun()
{
    runSession = new RunSession(processRunner, this);
    outputWriter = new OutputWriter(ui->textBrowser, this);
    outputWriter->setObjectName(QStringLiteral("outputWriter"));
    outputWriter->setLimitMB(EditorSettings::outputLimitMB(settings));
    // Compiler caret lines line up only in a fixed-width font.
    ui->textBrowser->setFont(FixedWidthFont::systemFont());

    ui->mainToolBar->addAction(ui->action_stop);
    connect(processRunner, &ProcessRunner::busyChanged, this, [this](bool busy) {
        ui->action_stop->setEnabled(busy);
        outputWriter->setStreaming(busy);
        updateInputField();
    });
    connect(ui->action_window_output, &QAction::toggled, this, &MainWindow::updateInputField);
    connect(runSession, &RunSession::runningChanged, this, &MainWindow::updateInputField);

    ui->lineEdit_input->hide();
    ui->lineEdit_input->setMaximumHeight(ui->lineEdit_input->sizeHint().height());
    connect(ui->lineEdit_input, &QLineEdit::returnPressed, this, &MainWindow::sendInput);
    // What is typed there is the program's, never the document's; Esc goes
    // back to the document.
    new InputLineKeys(
        ui->lineEdit_input, [this] { focusDocument(); }, [this] { closeInput(); });

    showCommand(nullptr);

    // What the user types into the command line stays with the document.
    connect(lineEdit_command, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (MdiChild *child = activeDocument())
            child->keepCommandLine(text);
    });
}

void MainWindow::on_action_run_triggered()
{
    MdiChild *child = activeDocumentLoaded();
    if (!child)
        return;
    // A run starts from a file on disk: a document without one is given a
    // name first.
    if (child->path.isEmpty() && !saveDocumentAs(child))
        return;
    // The document's own file: the window's last path may be that of a file
    // whose opening was declined or failed.
    const RunFile file(child->path);
    const CommandTemplate::RunKind kind = CommandTemplate::runKind(file.info.suffix());
    switch (kind) {
    case CommandTemplate::RunKind::MarkdownPreview:
        openMarkdownPreview(child->toPlainText(), file.fileName);
        break;
    case CommandTemplate::RunKind::OpenHtml:
        saveBeforeRun(child);
        // Without an opener (xdg-open) nothing would happen, without a word.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.info.absoluteFilePath()))) {
            showOutputPane();
            outputWriter->addLine(OutputPane::noOpenerLine(file.fileName), Channel::Error);
        }
        break;
    case CommandTemplate::RunKind::Script:
    case CommandTemplate::RunKind::CompileAndRun:
    case CommandTemplate::RunKind::Java:
        startRun(child, kind, file.fileName, file.baseName, file.directory);
        break;
    case CommandTemplate::RunKind::None:
        showOutputPane();
        outputWriter->addLine(OutputPane::nothingToRunLine(file.fileName));
        break;
    }
}

// Saves a modified document; true when it stays unsaved (read-only, or the
// save failed): the status bar then says why, and the run takes the file as
// it is on disk.
bool MainWindow::saveBeforeRun(MdiChild *child)
{
    if (!child->hasUnsavedChanges())
        return false;
    on_action_save_triggered();
    return child->hasUnsavedChanges();
}

// The preview is a new, untitled document holding the HTML of the text.
void MainWindow::openMarkdownPreview(const QString &text, const QString &fileName)
{
    const QString converted = MarkdownPreview::convert(text);
    qDebug() << converted;
    MdiChild *child = createDocument();
    child->show();
    child->newFile(QStringLiteral("预览 ") + fileName, converted);
    child->setLanguage(QStringLiteral("HTML"));
    LS2->setText(CursorStatus::atStart(CursorStatus::Start::Preview));
}

void MainWindow::startRun(MdiChild *child, CommandTemplate::RunKind kind, const QString &fileName,
                          const QString &baseName, const QString &directory)
{
    const bool unsaved = saveBeforeRun(child);
    runSession->begin(directory);
    showOutputPane();
    outputWriter->clear();
    // The keys are the program's from now on: its input line has the focus.
    ui->lineEdit_input->clear();
    ui->lineEdit_input->setEnabled(true);
    updateInputField();
    if (ui->lineEdit_input->isVisible())
        ui->lineEdit_input->setFocus();

    const CommandTemplate::Language language = CommandTemplate::languageOf(QFileInfo(fileName).suffix());
    const bool builds = CommandTemplate::buildsProgram(language);
    const CommandTemplate::Command command =
        CommandTemplate::expand(lineEdit_command->text(), fileName, builds ? baseName : QString());
    if (unsaved)
        outputWriter->addLine(OutputPane::notSavedLine(fileName));
    else if (kind != CommandTemplate::RunKind::Script)
        LS1->setText(command.text);
    outputWriter->addLine(command.text);
    qDebug() << command.text;

    // Every run ends with a line that says how, whatever stage it ended in.
    auto programEnded = [this](const OutputPane::Ending &ending) {
        outputWriter->addLine(OutputPane::endLine(ending));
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
               [this, program, arguments, programEnded](OutputPane::Ending ending) {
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
void MainWindow::startStage(const QString &program, const QStringList &arguments, bool takesInput,
                            const std::function<void(const OutputPane::Ending &)> &ended)
{
    // A script saved without the x bit runs through its interpreter.
    const ScriptLaunch::Launch launch = ScriptLaunch::launchFor(program, arguments, runSession->directory());
    if (!launch.note.isEmpty())
        outputWriter->addLine(launch.note);
    RunProcess *process = runSession->createStage(launch.program, takesInput, ended);
    connect(process, &QProcess::readyReadStandardOutput, this, &MainWindow::printOutput);
    connect(process, &QProcess::readyReadStandardError, this, &MainWindow::printError);
    processRunner->start(process, launch.program, launch.arguments);
}

void MainWindow::on_action_stop_triggered()
{
    runSession->stop(stopGraceMs);
}

void MainWindow::showOutputPane()
{
    ui->action_window_output->setChecked(true);
}

// The input line is there with the pane while a run goes on, its build
// included: what is typed before the program starts is kept for it.
void MainWindow::updateInputField()
{
    const bool running = runSession->isRunning();
    const bool shown = running && ui->action_window_output->isChecked();
    // Hidden with the focus, the line would hand it to whatever widget
    // comes next: it goes back to the document.
    if (!shown && ui->lineEdit_input->hasFocus())
        focusDocument();
    ui->lineEdit_input->setVisible(shown);
    if (!running) {
        ui->lineEdit_input->clear();
        ui->lineEdit_input->setEnabled(true);
    }
}

void MainWindow::focusDocument()
{
    if (MdiChild *child = activeDocument())
        child->setFocus();
}

// Enter: the line goes to the program's standard input, and into the pane
// as a terminal would show it.
void MainWindow::sendInput()
{
    const QString line = ui->lineEdit_input->text() + QLatin1Char('\n');
    if (!runSession->sendInput(line))
        return;
    outputWriter->add(Channel::Input, line);
    ui->lineEdit_input->clear();
}

// Ctrl+D: the end of the program's input.
void MainWindow::closeInput()
{
    if (!runSession->closeInput())
        return;
    ui->lineEdit_input->clear();
    // Disabled with the focus, the line would hand it to the next widget.
    if (ui->lineEdit_input->hasFocus())
        focusDocument();
    ui->lineEdit_input->setEnabled(false);
}

void MainWindow::printOutput()
{
    if (auto *process = qobject_cast<RunProcess *>(sender()))
        outputWriter->add(Channel::Output, process->readAllStandardOutput());
}

void MainWindow::printError()
{
    if (auto *process = qobject_cast<RunProcess *>(sender()))
        outputWriter->add(Channel::Error, process->readAllStandardError());
}

// The run's end line follows (RunSession reports the stage as not started).
void MainWindow::printStartFailure(const QString &program, const QString &reason)
{
    outputWriter->addLine(OutputPane::failedToStartLine(program, reason), Channel::Error);
}

// The command line for a document: what the user typed there for it, else
// the stored template of its kind.
QString MainWindow::commandFor(MdiChild *child)
{
    if (child->hasOwnCommandLine())
        return child->ownCommandLine();
    const QString suffix = QFileInfo(child->path).suffix();
    // Only C and C++ templates depend on the text; others need not scan it.
    const bool openGL = CommandTemplate::readsText(suffix) && child->includesOpenGL();
    // A document without a command of its own shows none, never another
    // document's.
    return CommandTemplate::forDocument(suffix, openGL, QString(), EditorSettings::commandTemplates(settings));
}

// The command line shows the active document's command, or nothing with
// the reason in its tool tip.
void MainWindow::showCommand(MdiChild *child)
{
    lineEdit_command->setText(child ? commandFor(child) : QString());
    if (!child) {
        lineEdit_command->setToolTip(QStringLiteral("没有打开的文档"));
        return;
    }
    // By the kind of file: what the user typed for an HTML file (the HTML
    // tools' attributes) is still no command of F5's.
    const QString reason = CommandTemplate::noCommandReason(QFileInfo(child->path).fileName());
    lineEdit_command->setToolTip(reason.isEmpty() ? CommandTemplate::commandToolTip() : reason);
}

// The document has a new name: its command line is made afresh for it.
void MainWindow::refillCommand(MdiChild *child)
{
    child->forgetCommandLine();
    if (activeDocument() == child)
        updateCommand();
}

void MainWindow::on_action_runCommands_triggered()
{
    CommandDialog dialog(this);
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
void MainWindow::anchorClick(QUrl url)
{
    const QString target = OutputPane::targetText(url);
    const OutputPane::Location location = OutputPane::parseLocation(target);
    if (!location.valid)
        return;
    qDebug() << target << location.line << location.column;
    QString folder = runSession->directory();
    MdiChild *child = activeDocument();
    if (folder.isEmpty() && child && !child->path.isEmpty())
        folder = QFileInfo(child->path).absolutePath();
    const QString file = QDir(folder).absoluteFilePath(location.file);
    if (!QFileInfo(file).isFile()) {
        LS1->setText(QStringLiteral("找不到文件 ") + QDir::toNativeSeparators(file));
        return;
    }
    if (QMdiSubWindow *window = windowFor(file))
        activateDocumentWindow(window);
    else
        open(file);
    child = activeDocument();
    if (!child || QFileInfo(child->path).canonicalFilePath() != QFileInfo(file).canonicalFilePath())
        return;

    // Every line within reach.
    child = activeDocumentLoaded();
    QTextDocument *document = child->document();
    const int line = qBound(1, location.line, document->blockCount());
    const QTextBlock block = document->findBlockByNumber(line - 1);
    const int index = location.hasColumn ? OutputPane::indexOfColumn(block.text(), location.column) : 0;
    child->setFocus();
    QTextCursor cursor = child->textCursor();
    cursor.setPosition(block.position() + index);
    child->setTextCursor(cursor);
}
