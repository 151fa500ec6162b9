#include "dialogfind.h"
#include "ui_dialogfind.h"

DialogFind::DialogFind(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DialogFind)
{
    ui->setupUi(this);
    // A line for what is wrong with a regular expression, kept free when
    // nothing is, so that the dialog does not change its size.
    ui->label_message->setMinimumHeight(ui->label_message->fontMetrics().height());
    QPalette palette = ui->label_message->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc0, 0x10, 0x10));
    ui->label_message->setPalette(palette);
    // As small as before where the new rows fit, taller where they need it;
    // the user cannot resize it.
    setFixedSize(400, qMax(150, sizeHint().height()));
}

DialogFind::~DialogFind()
{
    delete ui;
}

TextSearch::Options DialogFind::options() const
{
    TextSearch::Options options;
    options.caseSensitive = ui->checkBox_caseSensitive->isChecked();
    options.wholeWords = ui->checkBox_wholeWords->isChecked();
    options.regularExpression = ui->checkBox_regularExpression->isChecked();
    return options;
}

void DialogFind::setOptions(const TextSearch::Options &options)
{
    ui->checkBox_caseSensitive->setChecked(options.caseSensitive);
    ui->checkBox_wholeWords->setChecked(options.wholeWords);
    ui->checkBox_regularExpression->setChecked(options.regularExpression);
}

TextSearch::Query DialogFind::query() const
{
    return TextSearch::Query(ui->lineEdit_find->text(), options());
}

void DialogFind::showQueryState(const TextSearch::Query &query)
{
    if (query.isValid()) {
        ui->label_message->clear();
        return;
    }
    QString message = QStringLiteral("正则表达式有误：") + query.errorString();
    if (query.errorOffset() >= query.term().size())
        message += QStringLiteral("（在末尾）");
    else if (query.errorOffset() >= 0)
        message += QStringLiteral("（第 %1 个字符处）").arg(query.errorOffset() + 1);
    ui->label_message->setText(message);
}
