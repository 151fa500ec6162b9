#ifndef DIALOGFIND_H
#define DIALOGFIND_H

#include <QDialog>

namespace Ui {
class DialogFind;
}

// The small non-modal find and replace dialog. It only holds the fields and
// buttons; the main window does the searching.
class DialogFind : public QDialog
{
    Q_OBJECT

public:
    explicit DialogFind(QWidget *parent = nullptr);
    ~DialogFind() override;

    Ui::DialogFind *ui;
};

#endif
