#include "interruptedwrite.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace InterruptedWrite {

namespace {

const QString format = QStringLiteral("VarnEdit write in place 1");

// File names as the file system has them: they need not be valid UTF-8.
QString nameBytes(const QString &name)
{
    return QString::fromLatin1(QFile::encodeName(name).toBase64());
}

QString nameFrom(const QJsonValue &value)
{
    return QFile::decodeName(QByteArray::fromBase64(value.toString().toLatin1()));
}

} // namespace

QByteArray encode(const Note &note)
{
    QJsonObject json;
    json.insert(QStringLiteral("format"), format);
    json.insert(QStringLiteral("target"), nameBytes(note.target));
    json.insert(QStringLiteral("backup"), nameBytes(note.backup));
    json.insert(QStringLiteral("writing"), note.writing);
    json.insert(QStringLiteral("size"), QString::number(note.size));
    json.insert(QStringLiteral("modifiedNs"), QString::number(note.modifiedNs));
    return QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';
}

bool decode(const QByteArray &bytes, Note *note)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return false;
    const QJsonObject json = doc.object();
    if (json.value(QStringLiteral("format")).toString() != format)
        return false;
    bool sizeOk = false;
    bool timeOk = false;
    note->target = nameFrom(json.value(QStringLiteral("target")));
    note->backup = nameFrom(json.value(QStringLiteral("backup")));
    note->writing = json.value(QStringLiteral("writing")).toBool();
    note->size = json.value(QStringLiteral("size")).toString().toLongLong(&sizeOk);
    note->modifiedNs = json.value(QStringLiteral("modifiedNs")).toString().toLongLong(&timeOk);
    return sizeOk && timeOk && !note->target.isEmpty() && !note->backup.isEmpty();
}

} // namespace InterruptedWrite
