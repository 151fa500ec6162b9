#ifndef THEMEDIALOG_H
#define THEMEDIALOG_H

#include <QColor>
#include <QDialog>
#include <QSettings>

class QPushButton;

namespace Ui {
class ThemeDialog;
}

// "主题": the text and background colours of the documents. Each colour
// button shows the stored colour and, when pressed, asks for a new one; a
// chosen colour is stored and announced, so the main window can recolour
// the active document.
class ThemeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ThemeDialog(QWidget *parent = nullptr);
    ~ThemeDialog() override;

    Ui::ThemeDialog *ui;

signals:
    void textColorChosen(const QColor &color);
    void baseColorChosen(const QColor &color);

private:
    void pick(QPushButton *button, void (ThemeDialog::*chosen)(const QColor &),
              void (*store)(QSettings &, const QColor &));
    static void showColor(QPushButton *button, const QColor &color);

    QSettings settings;
};

#endif
