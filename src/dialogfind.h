#ifndef DIALOGFIND_H
#define DIALOGFIND_H

#include "textsearch.h"

#include <QDialog>

namespace Ui {
class DialogFind;
}

// The small non-modal find and replace dialog. It only holds the fields,
// the option boxes and the buttons; the main window does the searching.
class DialogFind : public QDialog
{
    Q_OBJECT

public:
    explicit DialogFind(QWidget *parent = nullptr);
    ~DialogFind() override;

    // The ticked options, and the find field's term with them.
    TextSearch::Options options() const;
    void setOptions(const TextSearch::Options &options);
    TextSearch::Query query() const;
    // Says under the buttons why a regular expression cannot be searched
    // for; clears that line for a query that can.
    void showQueryState(const TextSearch::Query &query);

    Ui::DialogFind *ui;
};

#endif
