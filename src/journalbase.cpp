#include "journalbase.h"

#include "documentfile.h"
#include "textfile.h"

#include <QFile>
#include <QTextCodec>

#include <sys/stat.h>

namespace JournalBase {

bool identify(const QString &path, RecoveryJournal::FileBase *base)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    base->size = st.st_size;
    base->modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    base->changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    base->inode = st.st_ino;
    base->device = st.st_dev;
    return true;
}

bool sameFile(const RecoveryJournal::FileBase &a, const RecoveryJournal::FileBase &b)
{
    return a.size == b.size && a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs && a.inode == b.inode
           && a.device == b.device;
}

QString rawText(QString decoded)
{
    QChar *at = decoded.data();
    for (QChar *end = at + decoded.size(); at < end; ++at) {
        const ushort c = at->unicode();
        if (c == '\n' || c == 0xFDD0 || c == 0xFDD1)
            *at = QChar::ParagraphSeparator;
    }
    return decoded;
}

namespace {

// The file's text as the document held it unmodified; `why` when the file
// is not what the journal was begun on.
QString baseText(const QString &path, const RecoveryJournal::FileBase &base, QString *why)
{
    QFile file(path);
    if (!file.exists()) {
        *why = QStringLiteral("文件已不在磁盘上");
        return QString();
    }
    if (file.size() != base.size) {
        *why = QStringLiteral("文件在磁盘上已被修改");
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("文件无法读取：%1").arg(file.errorString());
        return QString();
    }
    const QByteArray bytes = file.read(DocumentFile::maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *why = QStringLiteral("文件无法读取：%1").arg(file.errorString());
        return QString();
    }
    if (bytes.size() != base.size || DocumentFile::digestOf(bytes).toHex() != base.digest) {
        *why = QStringLiteral("文件在磁盘上已被修改");
        return QString();
    }
    QTextCodec *codec = QTextCodec::codecForName(base.codec);
    if (!codec) {
        *why = QStringLiteral("不认识记录的编码 %1").arg(QString::fromLatin1(base.codec));
        return QString();
    }
    QString text = rawText(TextFile::decode(bytes, codec).text);
    if (text.size() != base.length) {
        *why = QStringLiteral("文件读出的文本与记录时不同");
        return QString();
    }
    return text;
}

} // namespace

RecoveryJournal::Replay replay(const QByteArray &bytes)
{
    return RecoveryJournal::replay(bytes, [](const RecoveryJournal::Header &header,
                                             const RecoveryJournal::FileBase &base, QString *why) {
        return baseText(header.path, base, why);
    });
}

} // namespace JournalBase
