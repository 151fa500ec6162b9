/*
 * Edits one command template per language and an output size limit; the widgets hold the only copy
 * of the values, so a caller fills them through the setters and reads them back through the
 * getters.
 */
#include "commanddialog.h"
#include "ui_commanddialog.h"

#include <QPushButton>

using CommandTemplate::Language;

CommandDialog::CommandDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::CommandDialog)
{
    ui->setupUi(this);
    // This button has the reset role, so clicking it neither accepts nor rejects the dialog.
    connect(ui->buttonBox->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &CommandDialog::restoreDefaults);
    for (QLineEdit *line : {ui->lineEdit_c, ui->lineEdit_cpp, ui->lineEdit_python, ui->lineEdit_shell,
                            ui->lineEdit_java})
        line->setMinimumWidth(320);
}

CommandDialog::~CommandDialog()
{
    delete ui;
}

void CommandDialog::setTemplates(const CommandTemplate::Templates &templates)
{
    ui->lineEdit_c->setText(CommandTemplate::templateOf(templates, Language::C));
    ui->lineEdit_cpp->setText(CommandTemplate::templateOf(templates, Language::Cpp));
    ui->lineEdit_python->setText(CommandTemplate::templateOf(templates, Language::Python));
    ui->lineEdit_shell->setText(CommandTemplate::templateOf(templates, Language::Shell));
    ui->lineEdit_java->setText(CommandTemplate::templateOf(templates, Language::Java));
}

CommandTemplate::Templates CommandDialog::templates() const
{
    // Texts go out as typed, untrimmed, and a cleared field still gets an entry.
    return {
        {Language::C, ui->lineEdit_c->text()},           {Language::Cpp, ui->lineEdit_cpp->text()},
        {Language::Python, ui->lineEdit_python->text()}, {Language::Shell, ui->lineEdit_shell->text()},
        {Language::Java, ui->lineEdit_java->text()},
    };
}

void CommandDialog::setOutputLimitMB(int megabytes)
{
    // The spin box clamps to its range, so outputLimitMB() can differ from the number given.
    ui->spinBox_limit->setValue(megabytes);
}

int CommandDialog::outputLimitMB() const
{
    return ui->spinBox_limit->value();
}

void CommandDialog::restoreDefaults()
{
    // An empty set leaves each language's text to templateOf().
    setTemplates(CommandTemplate::Templates());
    setOutputLimitMB(4);
}
