// The tool bar's symbol list of the active document.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "symbollist.h"

#include <QComboBox>

// Called once by the constructor, at the end of the tool bar.
void MainWindow::setUpSymbolList()
{
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("comboBox_symbols"));
    ui->mainToolBar->addWidget(combo);
    symbolList = new SymbolList(combo, this);
}
