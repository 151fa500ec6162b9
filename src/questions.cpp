#include "questions.h"

#include <QMessageBox>
#include <QPushButton>

bool askYesNo(QWidget *parent, const QString &question, DefaultAnswer answer)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), question, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setButtonText(QMessageBox::Yes, QStringLiteral("是"));
    box.setButtonText(QMessageBox::No, QStringLiteral("否"));
    box.setDefaultButton(answer == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool askExportOverDocument(QWidget *parent, const QString &fileName)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                    QStringLiteral("“%1”就是正在导出的文档，导出会用网页覆盖它的内容，是否继续？").arg(fileName),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setButtonText(QMessageBox::Yes, QStringLiteral("是"));
    box.setButtonText(QMessageBox::No, QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void tellUser(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), message, QMessageBox::Ok, parent);
    box.setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
    box.exec();
}

RecoveryAnswer askRecovery(QWidget *parent, const QStringList &documents)
{
    QStringList lines;
    for (const QString &document : documents)
        lines << QStringLiteral("• ") + document;
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                    QStringLiteral("上次运行时有未保存的修改，可以恢复：\n\n%1\n\n"
                                   "恢复的文档标为已修改，保存后才写入文件。")
                        .arg(lines.join(QLatin1Char('\n'))),
                    QMessageBox::NoButton, parent);
    QPushButton *recover = box.addButton(QStringLiteral("恢复"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("丢弃"), QMessageBox::DestructiveRole);
    QPushButton *later = box.addButton(QStringLiteral("稍后"), QMessageBox::RejectRole);
    box.setDefaultButton(recover);
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == recover)
        return RecoveryAnswer::Recover;
    if (box.clickedButton() == discard)
        return RecoveryAnswer::Discard;
    return RecoveryAnswer::Later;
}
