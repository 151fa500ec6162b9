#include "filenotices.h"

#include <QStringList>

namespace FileNotices {

QString missingOnDisk()
{
    return QStringLiteral("文件已在磁盘上被删除或改名，保存时将重新创建");
}

QString unwritableFile()
{
    return QStringLiteral("只读文件，不能写入：请用“另存为”保存修改");
}

QString withNotices(const QString &message, bool unwritable, const QString &lineEndingNotice)
{
    QStringList notices;
    if (unwritable)
        notices.append(unwritableFile());
    if (!lineEndingNotice.isEmpty())
        notices.append(lineEndingNotice);
    return notices.isEmpty() ? message
                             : message + QStringLiteral("  （") + notices.join(QStringLiteral("；"))
                                   + QStringLiteral("）");
}

QString tabTip(bool missing, bool unwritable)
{
    if (missing)
        return missingOnDisk();
    if (unwritable)
        return unwritableFile();
    return QString();
}

QString missingMessage(const QString &path)
{
    return missingOnDisk() + QStringLiteral("：") + path;
}

} // namespace FileNotices
