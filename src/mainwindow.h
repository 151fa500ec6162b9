#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <QSettings>

class QLabel;
class QLineEdit;

namespace Ui {
class MainWindow;
}

// The one main window: the document area with its tabs, the output pane, the
// tool bar with the command line, and the status bar.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    Ui::MainWindow *ui;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void readSettings();
    void appendToLog(const QString &line);

    QLineEdit *lineEdit_command;
    QLabel *LS1;
    QLabel *LS2;
    QLabel *LS3;
    QSettings settings;
};

#endif
