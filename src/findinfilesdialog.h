#ifndef FINDINFILESDIALOG_H
#define FINDINFILESDIALOG_H

#include "findinfiles.h"

#include <QDialog>

namespace Ui {
class FindInFilesDialog;
}

// The "在文件中查找" dialog: the term with its options, the folder and the
// file name patterns. It is only accepted with a search that can run: a
// term, an expression that compiles and a folder that is there.
class FindInFilesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FindInFilesDialog(QWidget *parent = nullptr);
    ~FindInFilesDialog() override;

    void setRequest(const FindInFiles::Request &request);
    FindInFiles::Request request() const;

    void accept() override;

    Ui::FindInFilesDialog *ui;

private:
    void browse();
};

#endif
