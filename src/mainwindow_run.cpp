// The run command (F5) and the output pane: what each kind of file runs,
// the process output in the pane and the compiler locations it links to.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "commandtemplate.h"
#include "markdownpreview.h"
#include "mdichild.h"
#include "outputpane.h"
#include "processrunner.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTextBlock>
#include <QUrl>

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

} // namespace

void MainWindow::on_action_run_triggered()
{
    MdiChild *child = activeDocumentLoaded();
    if (!child)
        return;
    // The document's own file: the window's last path may be that of a file
    // whose opening was declined or failed.
    const RunFile file(child->path);
    switch (CommandTemplate::runKind(file.info.suffix())) {
    case CommandTemplate::RunKind::MarkdownPreview:
        openMarkdownPreview(child->toPlainText(), file.fileName);
        break;
    case CommandTemplate::RunKind::OpenHtml:
        QDesktopServices::openUrl(QUrl::fromLocalFile(child->path));
        break;
    case CommandTemplate::RunKind::Script:
        saveBeforeRun(child);
        runScript(file.fileName, file.directory);
        break;
    case CommandTemplate::RunKind::CompileAndRun:
        saveBeforeRun(child);
        compileAndRun(file.fileName, file.baseName, file.directory);
        break;
    case CommandTemplate::RunKind::Java:
        saveBeforeRun(child);
        compileAndRunJava(file.fileName, file.baseName, file.directory);
        break;
    case CommandTemplate::RunKind::None:
        break;
    }
}

void MainWindow::saveBeforeRun(MdiChild *child)
{
    if (child->hasUnsavedChanges())
        on_action_save_triggered();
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
    LS2->setText(QStringLiteral("行,列：1,0 "));
}

void MainWindow::runScript(const QString &fileName, const QString &directory)
{
    const CommandTemplate::Command command = CommandTemplate::expand(lineEdit_command->text(), fileName);
    qDebug() << command.text;
    ui->textBrowser->setText(QString());
    appendToPane(OutputPane::lineHtml(command.text));
    RunProcess *process = processRunner->create(directory);
    connectOutput(process, true);
    processRunner->start(process, command.program, command.arguments);
}

// C and C++: the compiler first; the program it built runs only when the
// compiler wrote nothing at all to standard error (a warning stops it too).
void MainWindow::compileAndRun(const QString &fileName, const QString &baseName, const QString &directory)
{
    const CommandTemplate::Command command =
        CommandTemplate::expand(lineEdit_command->text(), fileName, baseName);
    LS1->setText(command.text);
    ui->textBrowser->setHtml(QString());
    appendToPane(OutputPane::lineHtml(command.text));

    RunProcess *compiler = processRunner->create(directory);
    connectOutput(compiler, false);
    // Held by the compiler process, which both handlers below belong to.
    auto noError = QSharedPointer<bool>::create(true);
    connect(compiler, &QProcess::readyReadStandardError, this, [this, compiler, noError] {
        const QString text = compiler->readErrorText();
        qDebug() << text;
        const QString html = OutputPane::compilerErrorHtml(text);
        qDebug() << html;
        appendToPane(html);
        *noError = false;
    });
    connect(compiler, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, directory, baseName, noError](int exitCode, QProcess::ExitStatus status) {
                qDebug() << exitCode << status << *noError;
                if (!*noError)
                    return;
                const QString program = QLatin1String("./") + baseName;
                appendToPane(OutputPane::lineHtml(program));
                RunProcess *run = processRunner->create(directory);
                connectOutput(run, true);
                processRunner->start(run, program, {});
            });
    qDebug() << command.text;
    processRunner->start(compiler, command.program, command.arguments);
}

// Java: javac, then "java" and the class name, whatever javac's exit code.
void MainWindow::compileAndRunJava(const QString &fileName, const QString &baseName, const QString &directory)
{
    const CommandTemplate::Command command = CommandTemplate::expand(lineEdit_command->text(), fileName);
    LS1->setText(command.text);
    ui->textBrowser->setText(QString());
    appendToPane(OutputPane::lineHtml(command.text));

    RunProcess *compiler = processRunner->create(directory);
    connectOutput(compiler, true);
    connect(compiler, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, directory, baseName](int exitCode, QProcess::ExitStatus status) {
                qDebug() << exitCode << status;
                // No class name begins with "-" or "@": java says it finds
                // no such class rather than taking the name for an option
                // or a file of arguments.
                const QString className = CommandTemplate::fileArgument(baseName);
                appendToPane(OutputPane::lineHtml(QLatin1String("java ") + className));
                RunProcess *run = processRunner->create(directory);
                connectOutput(run, true);
                processRunner->start(run, QStringLiteral("java"), {className});
            });
    qDebug() << command.text;
    processRunner->start(compiler, command.program, command.arguments);
}

void MainWindow::connectOutput(RunProcess *process, bool withErrors)
{
    connect(process, &QProcess::readyReadStandardOutput, this, &MainWindow::printOutput);
    if (withErrors)
        connect(process, &QProcess::readyReadStandardError, this, &MainWindow::printError);
}

// Output goes at the end of the pane, wherever its cursor was clicked.
void MainWindow::appendToPane(const QString &html)
{
    QTextCursor end(ui->textBrowser->document());
    end.movePosition(QTextCursor::End);
    end.insertHtml(html);
}

void MainWindow::printOutput()
{
    auto *process = qobject_cast<RunProcess *>(sender());
    if (!process)
        return;
    const QString text = process->readOutputText();
    qDebug() << text;
    appendToPane(OutputPane::outputHtml(text));
}

void MainWindow::printError()
{
    auto *process = qobject_cast<RunProcess *>(sender());
    if (!process)
        return;
    const QString text = process->readErrorText();
    qDebug() << text;
    appendToPane(OutputPane::errorHtml(text));
}

void MainWindow::printStartFailure(const QString &program, const QString &reason)
{
    appendToPane(OutputPane::failedToStartHtml(program, reason));
}

// A compiler location moves the cursor of the active document, when the
// location names that document's file; line and column count from 1 and are
// kept within the document.
void MainWindow::anchorClick(QUrl url)
{
    const QString target = OutputPane::targetText(url);
    const OutputPane::Location location = OutputPane::parseLocation(target);
    MdiChild *child = activeDocument();
    if (!location.valid || !child || child->path.isEmpty())
        return;
    qDebug() << target << location.line << location.column;
    const QFileInfo named(QDir(QFileInfo(child->path).absolutePath()), location.file);
    if (named.canonicalFilePath() != QFileInfo(child->path).canonicalFilePath())
        return;

    // Every line within reach.
    child = activeDocumentLoaded();
    QTextDocument *document = child->document();
    const int line = qBound(1, location.line, document->blockCount());
    const QTextBlock block = document->findBlockByNumber(line - 1);
    const int column = qBound(1, location.column, block.length());
    child->setFocus();
    QTextCursor cursor = child->textCursor();
    cursor.setPosition(block.position() + column - 1);
    child->setTextCursor(cursor);
}
