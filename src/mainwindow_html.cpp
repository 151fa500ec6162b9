// The HTML tools: the tag buttons and the heading box forward to the active
// document, and the export writes it as a page.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "htmlexport.h"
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

// The on_action_…_triggered names follow Qt's connect-by-name pattern, so renaming a slot or its
// action breaks the link without a compile error.
void MainWindow::on_action_p_triggered()
{
    if (MdiChild *child = activeDocument())
        child->insertP();
}

void MainWindow::on_action_br_triggered()
{
    if (MdiChild *child = activeDocument())
        child->insertBR();
}

void MainWindow::on_action_b_triggered()
{
    if (MdiChild *child = activeDocument())
        child->insertB();
}

void MainWindow::on_action_tr_triggered()
{
    if (MdiChild *child = activeDocument())
        child->insertTR();
}

void MainWindow::on_action_td_triggered()
{
    if (MdiChild *child = activeDocument())
        child->insertTD();
}

void MainWindow::on_action_div_triggered()
{
    // The command line's text is handed over as typed, even when empty.
    if (MdiChild *child = activeDocument())
        child->insertDIV(lineEdit_command->text());
}

void MainWindow::on_action_a_triggered()
{
    if (MdiChild *child = activeDocument())
        child->insertA(lineEdit_command->text());
}

void MainWindow::on_action_img_triggered()
{
    if (MdiChild *child = activeDocument())
        child->insertImg(lineEdit_command->text());
}

void MainWindow::on_action_deleteTag_triggered()
{
    if (MdiChild *child = activeDocument())
        child->deleteTag();
}

void MainWindow::on_action_deleteBR_triggered()
{
    if (MdiChild *child = activeDocument())
        child->deleteBR();
}

// Outside the connect-by-name pattern, so this slot depends on an explicit connect.
void MainWindow::comboBoxHChanged(QString s)
{
    if (MdiChild *child = activeDocument())
        child->insertH(s);
}

void MainWindow::on_action_exportHTML_triggered()
{
    MdiChild *child = activeDocument();
    if (!child)
        return;
    // Both path and filename outlive this call; cancelling the dialog leaves filename empty.
    path = child->path;
    filename = QFileDialog::getSaveFileName(this, QStringLiteral("保存文本"), HtmlExport::proposedName(path));
    if (filename.isEmpty())
        return;
    // A document without a path has no file to overwrite, so the comparison and the question are
    // skipped.
    if (!path.isEmpty() && sameFile(filename, path) && !askExportOverDocument(this, QFileInfo(filename).fileName()))
        return;
    if (!child->saveHTML(filename))
        return;
    LS1->setText(QStringLiteral("导出：") + QFileInfo(filename).baseName() + QLatin1String(".htm"));
}
