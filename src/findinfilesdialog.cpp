#include "findinfilesdialog.h"
#include "ui_findinfilesdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

FindInFilesDialog::FindInFilesDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::FindInFilesDialog)
{
    ui->setupUi(this);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("查找"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &FindInFilesDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &FindInFilesDialog::reject);
    connect(ui->pushButton_browse, &QPushButton::clicked, this, &FindInFilesDialog::browse);
    QPalette palette = ui->label_message->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc0, 0x10, 0x10));
    ui->label_message->setPalette(palette);
}

FindInFilesDialog::~FindInFilesDialog()
{
    delete ui;
}

void FindInFilesDialog::setRequest(const FindInFiles::Request &request)
{
    ui->lineEdit_term->setText(request.query.term());
    const TextSearch::Options options = request.query.options();
    ui->checkBox_caseSensitive->setChecked(options.caseSensitive);
    ui->checkBox_wholeWords->setChecked(options.wholeWords);
    ui->checkBox_regularExpression->setChecked(options.regularExpression);
    ui->lineEdit_folder->setText(QDir::toNativeSeparators(request.folder));
    ui->lineEdit_patterns->setText(request.patterns.join(QLatin1Char(';')));
    ui->label_message->clear();
    ui->lineEdit_term->selectAll();
    ui->lineEdit_term->setFocus();
}

FindInFiles::Request FindInFilesDialog::request() const
{
    TextSearch::Options options;
    options.caseSensitive = ui->checkBox_caseSensitive->isChecked();
    options.wholeWords = ui->checkBox_wholeWords->isChecked();
    options.regularExpression = ui->checkBox_regularExpression->isChecked();
    FindInFiles::Request request;
    request.query = TextSearch::Query(ui->lineEdit_term->text(), options);
    const QString folder = QDir::fromNativeSeparators(ui->lineEdit_folder->text().trimmed());
    request.folder = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    request.patterns = FindInFiles::parsePatterns(ui->lineEdit_patterns->text());
    return request;
}

void FindInFilesDialog::accept()
{
    const FindInFiles::Request wanted = request();
    QString message;
    if (wanted.query.isEmpty()) {
        message = QStringLiteral("请输入要查找的内容");
    } else if (!wanted.query.isValid()) {
        message = QStringLiteral("正则表达式有误：") + wanted.query.errorString();
    } else if (wanted.folder.isEmpty() || !QFileInfo(wanted.folder).isDir()) {
        message = QStringLiteral("没有这个文件夹：") + ui->lineEdit_folder->text();
    }
    if (!message.isEmpty()) {
        ui->label_message->setText(message);
        return;
    }
    QDialog::accept();
}

void FindInFilesDialog::browse()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("选择文件夹"), request().folder);
    if (!folder.isEmpty())
        ui->lineEdit_folder->setText(QDir::toNativeSeparators(folder));
}
