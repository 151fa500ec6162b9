#include "themedialog.h"
#include "ui_themedialog.h"

#include "editorsettings.h"

#include <QColorDialog>

ThemeDialog::ThemeDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ThemeDialog)
    , settings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
{
    ui->setupUi(this);
    setFixedSize(400, 300);
    showColor(ui->pushButton_color_text, EditorSettings::textColor(settings));
    showColor(ui->pushButton_color_base, EditorSettings::baseColor(settings));

    // On the press, not the release, as the button is pressed.
    connect(ui->pushButton_color_text, &QPushButton::pressed, this, [this] {
        const QColor color = chooseColor(ui->pushButton_color_text);
        if (!color.isValid())
            return;
        emit textColorChosen(color);
        EditorSettings::setTextColor(settings, color);
    });
    connect(ui->pushButton_color_base, &QPushButton::pressed, this, [this] {
        const QColor color = chooseColor(ui->pushButton_color_base);
        if (!color.isValid())
            return;
        emit baseColorChosen(color);
        EditorSettings::setBaseColor(settings, color);
    });
}

ThemeDialog::~ThemeDialog()
{
    delete ui;
}

QColor ThemeDialog::chooseColor(QPushButton *button)
{
    const QColor color = QColorDialog::getColor(button->palette().color(QPalette::Button), this);
    if (color.isValid())
        showColor(button, color);
    return color;
}

void ThemeDialog::showColor(QPushButton *button, const QColor &color)
{
    QPalette p = button->palette();
    p.setColor(QPalette::Button, color);
    button->setPalette(p);
}
