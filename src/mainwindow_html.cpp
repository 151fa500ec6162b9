// The HTML tools: the tag buttons and the heading box forward to the active
// document, and the export writes it as a page.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "htmlexport.h"
#include "largecommands.h"
#include "mdichild.h"
#include "questions.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <sys/stat.h>

namespace {

// Whether the two paths name one file: the same path, or the same file on
// disk reached through a link or another spelling.
bool sameFile(const QString &a, const QString &b)
{
    // Compared as text first, without needing either file to exist: with /home/u as the working
    // directory, "a.htm" and "/home/u/a.htm" already match here. Links are not resolved at this
    // step.
    if (QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath())
        return true;
    struct stat sa, sb;
    // stat follows symbolic links, so a link and its target give the same numbers. Inode numbers
    // are unique only within one device, hence both are compared. A name that does not exist yet
    // makes stat fail, and the answer is false.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

// Each tag button is a row of the tools' table: its action names the
// rewrite, and the command line gives the tools that take one their
// attributes.
void MainWindow::applyHtmlTool(const QAction *action)
{
    if (largeCommands->unavailable(QStringLiteral("HTML 工具")))
        return;
    if (MdiChild *child = activeDocument())
        child->applyHtmlTool(action->objectName(), lineEdit_command->text());
}

void MainWindow::on_action_p_triggered() { applyHtmlTool(ui->action_p); }
void MainWindow::on_action_br_triggered() { applyHtmlTool(ui->action_br); }
void MainWindow::on_action_b_triggered() { applyHtmlTool(ui->action_b); }
void MainWindow::on_action_tr_triggered() { applyHtmlTool(ui->action_tr); }
void MainWindow::on_action_td_triggered() { applyHtmlTool(ui->action_td); }
void MainWindow::on_action_div_triggered() { applyHtmlTool(ui->action_div); }
void MainWindow::on_action_a_triggered() { applyHtmlTool(ui->action_a); }
void MainWindow::on_action_img_triggered() { applyHtmlTool(ui->action_img); }
void MainWindow::on_action_deleteTag_triggered() { applyHtmlTool(ui->action_deleteTag); }
void MainWindow::on_action_deleteBR_triggered() { applyHtmlTool(ui->action_deleteBR); }

void MainWindow::comboBoxHChanged(QString s)
{
    if (largeCommands->unavailable(QStringLiteral("HTML 工具")))
        return;
    if (MdiChild *child = activeDocument())
        child->insertH(s);
}

void MainWindow::on_action_exportHTML_triggered()
{
    if (largeCommands->unavailable(QStringLiteral("导出HTML")))
        return;
    MdiChild *child = activeDocument();
    if (!child)
        return;
    path = child->path;
    filename = QFileDialog::getSaveFileName(this, QStringLiteral("保存文本"), HtmlExport::proposedName(path));
    if (filename.isEmpty())
        return;
    if (!path.isEmpty() && sameFile(filename, path) && !askExportOverDocument(this, QFileInfo(filename).fileName()))
        return;
    if (!child->saveHTML(filename))
        return;
    LS1->setText(QStringLiteral("导出：") + QFileInfo(filename).baseName() + QLatin1String(".htm"));
}
