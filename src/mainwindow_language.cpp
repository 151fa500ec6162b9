// The 语言 menu: what the active document is coloured as.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "languages.h"
#include "mdichild.h"

#include <KSyntaxHighlighting/Definition>
#include <QActionGroup>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolButton>

// At the end of the 查看 menu, and as a button in the status bar that
// names the language. The several hundred entries are made the first time
// the menu opens.
void MainWindow::setupLanguageMenu()
{
    menu_language = new QMenu(QStringLiteral("语言"), this);
    menu_language->setObjectName(QStringLiteral("menu_language"));
    ui->menu_5->addMenu(menu_language);
    connect(menu_language, &QMenu::aboutToShow, this, &MainWindow::fillLanguageMenu);

    languageButton = new QToolButton;
    languageButton->setObjectName(QStringLiteral("languageButton"));
    languageButton->setAutoRaise(true);
    languageButton->setToolTip(QStringLiteral("语言"));
    languageButton->setPopupMode(QToolButton::InstantPopup);
    languageButton->setMenu(menu_language);
    languageButton->hide();
    ui->statusBar->addPermanentWidget(languageButton);
}

// The entries (made once), with the active document's language checked;
// without a document there is nothing to choose.
void MainWindow::fillLanguageMenu()
{
    if (menu_language->isEmpty()) {
        auto *group = new QActionGroup(menu_language);
        auto add = [this, group](QMenu *menu, const QString &name, const QString &text) {
            QAction *action = menu->addAction(text);
            action->setData(name);
            action->setCheckable(true);
            group->addAction(action);
            connect(action, &QAction::triggered, this, [this, name] {
                if (MdiChild *child = activeDocument())
                    child->setLanguage(name);
            });
        };
        add(menu_language, Languages::plainText, Languages::plainText);
        add(menu_language, Languages::cpp, Languages::cpp);
        menu_language->addSeparator();
        QMenu *section = nullptr;
        for (const KSyntaxHighlighting::Definition &definition : Languages::choosable()) {
            if (!section || section->title() != definition.translatedSection())
                section = menu_language->addMenu(definition.translatedSection());
            add(section, definition.name(), definition.translatedName());
        }
    }
    MdiChild *child = activeDocument();
    const QString current = child ? child->language() : QString();
    const QList<QAction *> actions = menu_language->findChildren<QAction *>();
    for (QAction *action : actions) {
        if (action->isCheckable()) {
            action->setEnabled(child);
            action->setChecked(action->data().toString() == current);
        }
    }
}

void MainWindow::showLanguage()
{
    MdiChild *child = activeDocument();
    if (!child) {
        languageButton->hide();
        return;
    }
    languageButton->setText(Languages::displayName(child->language()));
    languageButton->show();
}
