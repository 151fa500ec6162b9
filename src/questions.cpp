#include "questions.h"

#include "textfile.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {

qint64 megabytes(qint64 bytes)
{
    return bytes / (1024 * 1024);
}

} // namespace

// --- Generic boxes -------------------------------------------------------

bool askYesNo(QWidget *parent, const QString &question, DefaultAnswer answer)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), question, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setButtonText(QMessageBox::Yes, QStringLiteral("是"));
    box.setButtonText(QMessageBox::No, QStringLiteral("否"));
    box.setDefaultButton(answer == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void tellUser(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), message, QMessageBox::Ok, parent);
    box.setButtonText(QMessageBox::Ok, QStringLiteral("确定"));
    box.exec();
}

// --- Opening and reading -------------------------------------------------

bool askOpenLarge(QWidget *parent, qint64 bytes)
{
    return askYesNo(parent, QStringLiteral("文件很大（%1 MB），仍要打开吗？").arg(megabytes(bytes)));
}

bool askCopyLarge(QWidget *parent, qint64 bytes)
{
    return askYesNo(parent,
                    QStringLiteral("选中的文本很大（%1 MB），复制到剪贴板要占用同样多的内存，仍要复制吗？")
                        .arg(megabytes(bytes)),
                    DefaultAnswer::No);
}

bool askSaveLargeElsewhere(QWidget *parent, const QString &fileName, const QString &reason)
{
    return askYesNo(parent, QStringLiteral("无法保存“%1”：%2\n要另存为其他文件吗？").arg(fileName, reason));
}

void warnLossyRead(QWidget *parent, const QString &fileName, const QString &codecName,
                   const TextFile::Decoded &decoded)
{
    QStringList what;
    if (decoded.lost > 0)
        what << QStringLiteral("有 %1 处字节不是有效的 %2 编码").arg(decoded.lost).arg(codecName);
    if (decoded.rewritten > 0)
        what << QStringLiteral("有 %1 处 %2 编码保存时会写成别的字节").arg(decoded.rewritten).arg(codecName);
    if (decoded.unkept > 0)
        what << QStringLiteral("有 %1 个字符（如 U+2029 段落分隔符）在编辑器中会变成换行").arg(decoded.unkept);
    if (decoded.hasNul)
        what << QStringLiteral("含有空字节（NUL）");
    QMessageBox::warning(parent, QStringLiteral("警告"),
                         QStringLiteral("“%1”%2。\n保存会改变这些字节，所以它以只读方式打开。\n"
                                        "可以用“重新以编码打开”换一种编码，或在标签菜单中取消“只读”后再保存。")
                             .arg(fileName, what.join(QStringLiteral("，"))));
}

bool askReopenDiscarding(QWidget *parent, const QString &fileName)
{
    return askYesNo(parent, QStringLiteral("“%1”有未保存的修改，重新打开会丢失它们，是否继续？").arg(fileName),
                    DefaultAnswer::No);
}

void warnFileError(QWidget *parent, const QString &fileName, const QString &reason)
{
    QMessageBox::warning(parent, QStringLiteral("错误"), QStringLiteral(" %1:\n%2").arg(fileName, reason),
                         QMessageBox::Ok);
}

// --- Changes on disk -----------------------------------------------------

bool askReloadChanged(QWidget *parent, const QString &fileName)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                    QStringLiteral("“%1”已在磁盘上被修改，是否重新载入？").arg(fileName), QMessageBox::NoButton,
                    parent);
    QPushButton *reload = box.addButton(QStringLiteral("重新载入"), QMessageBox::AcceptRole);
    QPushButton *keep = box.addButton(QStringLiteral("保留我的修改"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.exec();
    return box.clickedButton() == reload;
}

bool askReloadGrown(QWidget *parent, const QString &fileName, qint64 bytes)
{
    return askYesNo(parent,
                    QStringLiteral("“%1”在磁盘上已增大到 %2 MB，仍要重新载入吗？").arg(fileName).arg(megabytes(bytes)));
}

void warnGrownTooLarge(QWidget *parent, const QString &fileName, qint64 bytes, qint64 maxBytes)
{
    QMessageBox::warning(parent, QStringLiteral("警告"),
                         QStringLiteral("“%1”在磁盘上已被其他程序改为 %2 MB，超过了编辑器能打开的上限 %3 MB，"
                                        "不再重新载入。\n编辑器中的文本保持不变。")
                             .arg(fileName)
                             .arg(megabytes(bytes))
                             .arg(megabytes(maxBytes)));
}

// --- Saving and closing --------------------------------------------------

bool askSaveLossy(QWidget *parent)
{
    return askYesNo(parent, QStringLiteral("保存将丢失无法编码的字符，仍要保存吗？"), DefaultAnswer::No);
}

bool askOverwriteChanged(QWidget *parent, const QString &fileName)
{
    return askYesNo(parent,
                    QStringLiteral("“%1”在磁盘上已被其他程序修改，保存会覆盖那些修改，是否继续？").arg(fileName),
                    DefaultAnswer::No);
}

SaveChangesAnswer askSaveChanges(QWidget *parent, const QString &documentName)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                    QStringLiteral("“%1”已修改，是否保存？").arg(documentName), QMessageBox::NoButton, parent);
    QPushButton *save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChangesAnswer::Save;
    if (box.clickedButton() == discard)
        return SaveChangesAnswer::Discard;
    return SaveChangesAnswer::Cancel;
}

bool askExportOverDocument(QWidget *parent, const QString &fileName)
{
    return askYesNo(parent,
                    QStringLiteral("“%1”就是正在导出的文档，导出会用网页覆盖它的内容，是否继续？").arg(fileName),
                    DefaultAnswer::No);
}

// --- Find ----------------------------------------------------------------

bool askSearchFromOtherEnd(QWidget *parent, const QString &term, bool backward)
{
    const QString question = backward ? QStringLiteral("找不到\"%1\",是否从末尾查起。")
                                      : QStringLiteral("找不到\"%1\",是否从头查起。");
    return askYesNo(parent, question.arg(term));
}

void tellNotFound(QWidget *parent, const QString &term)
{
    tellUser(parent, QStringLiteral("找不到“%1”").arg(term));
}

// --- Recovery ------------------------------------------------------------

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

InterruptedSaveAnswer askInterruptedSave(QWidget *parent, const QString &fileName, const QString &backup)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"),
                    QStringLiteral("上次保存“%1”时被中断，文件中可能只写入了一部分。\n\n"
                                   "原来的内容备份在：\n%2\n\n"
                                   "“恢复备份”换回原来的内容；“保持现状”保留文件现在的内容并删除备份。")
                        .arg(fileName, backup),
                    QMessageBox::NoButton, parent);
    QPushButton *restore = box.addButton(QStringLiteral("恢复备份"), QMessageBox::AcceptRole);
    QPushButton *keep = box.addButton(QStringLiteral("保持现状"), QMessageBox::DestructiveRole);
    QPushButton *later = box.addButton(QStringLiteral("稍后"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == restore)
        return InterruptedSaveAnswer::Restore;
    if (box.clickedButton() == keep)
        return InterruptedSaveAnswer::Keep;
    return InterruptedSaveAnswer::Later;
}
