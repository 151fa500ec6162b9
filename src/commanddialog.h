#ifndef COMMANDDIALOG_H
#define COMMANDDIALOG_H

#include "commandtemplate.h"

#include <QDialog>

namespace Ui {
class CommandDialog;
}

// "运行命令": the run command's template of each kind of file and how much
// output the pane keeps.
class CommandDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CommandDialog(QWidget *parent = nullptr);
    ~CommandDialog() override;

    void setTemplates(const CommandTemplate::Templates &templates);
    CommandTemplate::Templates templates() const;
    void setOutputLimitMB(int megabytes);
    int outputLimitMB() const;

    Ui::CommandDialog *ui;

private:
    void restoreDefaults();
};

#endif
