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
        pick(ui->pushButton_color_text, &ThemeDialog::textColorChosen, EditorSettings::setTextColor);
    });
    connect(ui->pushButton_color_base, &QPushButton::pressed, this, [this] {
        pick(ui->pushButton_color_base, &ThemeDialog::baseColorChosen, EditorSettings::setBaseColor);
    });
}

// Asks for a colour; a chosen one is shown on the button, announced and
// stored, whether or not a document is open.
void ThemeDialog::pick(QPushButton *button, void (ThemeDialog::*chosen)(const QColor &),
                       void (*store)(QSettings &, const QColor &))
{
    const QColor color = QColorDialog::getColor(button->palette().color(QPalette::Button), this);
    if (!color.isValid())
        return;
    showColor(button, color);
    emit(this->*chosen)(color);
    store(settings, color);
}

ThemeDialog::~ThemeDialog()
{
    delete ui;
}

void ThemeDialog::showColor(QPushButton *button, const QColor &color)
{
    QPalette p = button->palette();
    p.setColor(QPalette::Button, color);
    button->setPalette(p);
}
