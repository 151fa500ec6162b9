#include "helpwindows.h"
#include "varneditversion.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScopedPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace HelpWindows {

namespace {
const char *const iconPath = ":/VarnEdit.png";
}

QString helpHtml(const QList<QAction *> &actions)
{
    QString html = QStringLiteral("<h3 align='center'>快捷键</h3>"
                                  "<table align='center'>"
                                  "<tr><td>Ctrl + /</td><td>行注释</td></tr>"
                                  "<tr><td>Ctrl + *</td><td>段注释</td></tr>"
                                  "<tr><td>Ctrl + 鼠标滚轮</td><td>改变线粗或字体大小</td></tr>"
                                  "<tr><td>Tab</td><td>缩进（有选中时缩进选中的行）</td></tr>"
                                  "<tr><td>Shift + Tab</td><td>减少选中行的缩进</td></tr>"
                                  "<tr><td>Enter</td><td>换行，保持本行的缩进</td></tr>");
    const QString row = QStringLiteral("<tr><td>%1</td><td>%2</td></tr>");
    for (const QAction *action : actions) {
        if (action->shortcuts().isEmpty())
            continue;
        QStringList keys;
        for (const QKeySequence &key : action->shortcuts())
            keys.append(key.toString(QKeySequence::NativeText).toHtmlEscaped());
        // The text as the menu shows it, without the key mark.
        QString text = action->text();
        text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&'));
        text.replace(QLatin1String("\x01"), QLatin1String("&"));
        html += row.arg(keys.join(QStringLiteral("，")), text.toHtmlEscaped());
    }
    return html + QStringLiteral("</table>");
}

QString changelogText()
{
    return QStringLiteral("1.15\n2025-08\n增加段注释。\n\n"
                          "1.14\n2025-06\n增加导出HTML。\n\n"
                          "1.13\n2024-11\n输出窗口中的编译错误可以点击跳转到对应行。\n\n"
                          "1.12\n2024-05\n增加打开文件所在路径。\n增加只读模式。\n\n"
                          "1.11\n2023-10\n增加Markdown预览。\n2023-08\n运行HTML文件时用默认浏览器打开。\n\n"
                          "1.10\n2023-03\n增加主题，可以设置前景色和背景色。\n\n"
                          "1.9\n2022-09\n增加Java的编译和运行。\n\n"
                          "1.8\n2022-04\n增加打印和打印预览。\n\n"
                          "1.7\n2021-10\n增加HTML标签工具：p、br、b、tr、td、div、a、img。\n增加删除标签和删除换行。\n\n"
                          "1.6\n2021-03\n增加排版，按大括号层次缩进。\n\n"
                          "1.5\n2020-08\n增加查找和替换。\n\n"
                          "1.4\n2020-01\n增加运行命令，可以编译运行C和C++，运行Python和shell脚本。\n\n"
                          "1.3\n2019-06\n增加行号。\nCtrl+鼠标滚轮改变字体大小。\n\n"
                          "1.2\n2018-12\n增加C/C++语法高亮。\n括号自动配对。\n\n"
                          "1.1\n2018-05\n支持拖放打开文件。\n根据文件编码打开文本。\n\n"
                          "1.0\n2017-09\n第一个版本：多标签文本编辑，新建、打开、保存、另存为。");
}

QString aboutText()
{
    return QStringLiteral("青岚编辑器 " VARNEDIT_VERSION "\n\n一款基于 Qt 的文本编辑程序。\n"
                          "作者：青岚编辑器的开发者\n"
                          "参考：\n"
                          "行号：https://doc.qt.io/qt-5/qtwidgets-widgets-codeeditor-example.html\n"
                          "多文档：https://doc.qt.io/qt-5/qtwidgets-mainwindows-mdi-example.html\n"
                          "语法高亮：https://doc.qt.io/qt-5/qtwidgets-richtext-syntaxhighlighter-example.html\n"
                          "进程：https://doc.qt.io/qt-5/qprocess.html\n"
                          "打印：https://doc.qt.io/qt-5/qprinter.html\n"
                          "设置：https://doc.qt.io/qt-5/qsettings.html");
}

QDialog *textDialog(const QString &title, const QString &text, bool html)
{
    auto *dialog = new QDialog;
    dialog->setWindowTitle(title);
    dialog->setWindowIcon(QIcon(QString::fromLatin1(iconPath)));
    dialog->setFixedSize(400, 300);

    auto *vbox = new QVBoxLayout;
    auto *browser = new QTextBrowser;
    if (html)
        browser->setHtml(text);
    else
        browser->setText(text);
    browser->zoomIn(1);
    vbox->addWidget(browser);
    auto *hbox = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"));
    hbox->addStretch();
    hbox->addWidget(ok);
    hbox->addStretch();
    vbox->addLayout(hbox);
    dialog->setLayout(vbox);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return dialog;
}

namespace {

// Runs the dialog modally and releases it once it has closed, however it
// closed. exec() shows it itself: a dialog shown before would not be modal.
void run(QDialog *dialog)
{
    const QScopedPointer<QDialog> owned(dialog);
    owned->exec();
}

} // namespace

void showHelp(const QList<QAction *> &actions)
{
    run(textDialog(QStringLiteral("帮助"), helpHtml(actions), true));
}

void showChangelog()
{
    run(textDialog(QStringLiteral("更新历史"), changelogText(), false));
}

void showAbout()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("关于"), aboutText(), QMessageBox::NoButton, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setIconPixmap(QPixmap(QString::fromLatin1(iconPath)));
    box.setWindowIcon(QIcon(QString::fromLatin1(iconPath)));
    box.exec();
}

void showAboutQt()
{
    QMessageBox::aboutQt(nullptr, QStringLiteral("关于 Qt"));
}

} // namespace HelpWindows
