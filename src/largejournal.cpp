#include "largejournal.h"

#include "journalreader.h"
#include "largedocument.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace LargeJournal {

namespace {

const QByteArray magic = QByteArrayLiteral("VarnEdit large journal 1\n");

void appendU32(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

void appendI64(QByteArray &bytes, qint64 value)
{
    char le[8];
    qToLittleEndian(value, le);
    bytes.append(le, 8);
}

qint64 readI64(const char *at)
{
    return qFromLittleEndian<qint64>(at);
}

QByteArray framed(char type, const QByteArray &payload)
{
    QByteArray bytes;
    bytes.reserve(RecoveryJournal::recordOverhead + payload.size());
    bytes.append(type);
    appendU32(bytes, quint32(payload.size()));
    bytes.append(payload);
    appendU32(bytes, RecoveryJournal::crc(bytes.constData(), bytes.size()));
    return bytes;
}

bool parse(char type, const char *p, int length, Operation *op)
{
    op->kind = Kind(type);
    switch (op->kind) {
    case Kind::Insert:
        if (length < 8)
            return false;
        op->offset = readI64(p);
        op->bytes = QByteArray(p + 8, length - 8);
        return true;
    case Kind::Remove:
        if (length != 16)
            return false;
        op->offset = readI64(p);
        op->length = readI64(p + 8);
        return true;
    case Kind::Replace: {
        if (length < 4)
            return false;
        const quint32 count = RecoveryJournal::readU32(p);
        int at = 4;
        for (quint32 i = 0; i < count; ++i) {
            if (length - at < 20)
                return false;
            Cut cut;
            cut.offset = readI64(p + at);
            cut.length = readI64(p + at + 8);
            const quint32 n = RecoveryJournal::readU32(p + at + 16);
            at += 20;
            if (quint32(length - at) < n)
                return false;
            cut.with = QByteArray(p + at, int(n));
            at += int(n);
            op->cuts.push_back(cut);
        }
        return at == length;
    }
    case Kind::Begin:
    case Kind::End:
    case Kind::Undo:
    case Kind::Redo:
        return length == 0;
    }
    return false;
}

} // namespace

QByteArray start(const Header &header)
{
    QJsonObject json;
    json.insert(QStringLiteral("path"), header.path);
    json.insert(QStringLiteral("size"), QString::number(header.identity.size));
    json.insert(QStringLiteral("modifiedNs"), QString::number(header.identity.modifiedNs));
    json.insert(QStringLiteral("digest"), QString::fromLatin1(header.identity.digest.toHex()));
    return magic + framed('I', QJsonDocument(json).toJson(QJsonDocument::Compact));
}

QByteArray record(const Operation &op)
{
    QByteArray payload;
    switch (op.kind) {
    case Kind::Insert:
        appendI64(payload, op.offset);
        payload += op.bytes;
        break;
    case Kind::Remove:
        appendI64(payload, op.offset);
        appendI64(payload, op.length);
        break;
    case Kind::Replace:
        appendU32(payload, quint32(op.cuts.size()));
        for (const Cut &cut : op.cuts) {
            appendI64(payload, cut.offset);
            appendI64(payload, cut.length);
            appendU32(payload, quint32(cut.with.size()));
            payload += cut.with;
        }
        break;
    case Kind::Begin:
    case Kind::End:
    case Kind::Undo:
    case Kind::Redo:
        break;
    }
    return framed(char(op.kind), payload);
}

QByteArray insertRecord(qint64 offset, const QByteArray &bytes)
{
    Operation op;
    op.kind = Kind::Insert;
    op.offset = offset;
    op.bytes = bytes;
    return record(op);
}

QByteArray removeRecord(qint64 offset, qint64 length)
{
    Operation op;
    op.kind = Kind::Remove;
    op.offset = offset;
    op.length = length;
    return record(op);
}

QByteArray markRecord(Kind kind)
{
    Operation op;
    op.kind = kind;
    return record(op);
}

Read read(const QByteArray &journal)
{
    Read result;
    if (!journal.startsWith(magic)) {
        result.error = QStringLiteral("不是大文件的恢复日志");
        return result;
    }
    int at = magic.size();
    bool first = true;
    while (at < journal.size()) {
        const int left = journal.size() - at;
        const quint32 length = left >= 5 ? RecoveryJournal::readU32(journal.constData() + at + 1) : 0;
        if (left < RecoveryJournal::recordOverhead || length > quint32(left - RecoveryJournal::recordOverhead)
            || RecoveryJournal::readU32(journal.constData() + at + 5 + int(length))
                   != RecoveryJournal::crc(journal.constData() + at, 5 + int(length))) {
            result.damagedTail = true;
            break;
        }
        const char type = journal.at(at);
        const char *payload = journal.constData() + at + 5;
        if (first) {
            const QJsonObject json = QJsonDocument::fromJson(QByteArray(payload, int(length))).object();
            if (type != 'I' || json.isEmpty()) {
                result.error = QStringLiteral("恢复日志没有说明它的文件");
                return result;
            }
            result.header.path = json.value(QStringLiteral("path")).toString();
            result.header.identity.size = json.value(QStringLiteral("size")).toString().toLongLong();
            result.header.identity.modifiedNs = json.value(QStringLiteral("modifiedNs")).toString().toLongLong();
            result.header.identity.digest = QByteArray::fromHex(json.value(QStringLiteral("digest")).toString().toLatin1());
            result.ok = true;
            first = false;
        } else {
            Operation op;
            if (!parse(type, payload, int(length), &op)) {
                result.damagedTail = true;
                break;
            }
            result.operations.push_back(std::move(op));
        }
        at += RecoveryJournal::recordOverhead + int(length);
    }
    if (first && result.error.isEmpty())
        result.error = QStringLiteral("恢复日志没有说明它的文件");
    return result;
}

bool replay(const Read &journal, LargeDocument &doc, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!journal.ok)
        return fail(journal.error);
    const QString &path = journal.header.path;
    const FileBytes::Identity now = FileBytes::identityOf(path);
    if (now.size < 0)
        return fail(QStringLiteral("无法恢复对 %1 的修改：文件已不存在。").arg(path));
    if (now != journal.header.identity)
        return fail(QStringLiteral("无法恢复对 %1 的修改：文件在编辑器退出后被改动过（大小、修改时间或内容不同）。").arg(path));
    QString why;
    if (!doc.open(path, &why))
        return fail(why);
    for (const Operation &op : journal.operations) {
        switch (op.kind) {
        case Kind::Insert:
            doc.insert(op.offset, op.bytes);
            break;
        case Kind::Remove:
            doc.remove(op.offset, op.length);
            break;
        case Kind::Replace: {
            QVector<LargeDocument::Replacement> list;
            list.reserve(int(op.cuts.size()));
            for (const Cut &cut : op.cuts)
                list.append(LargeDocument::Replacement{cut.offset, cut.length, cut.with});
            doc.replaceRanges(list);
            break;
        }
        case Kind::Begin:
            doc.beginStep();
            break;
        case Kind::End:
            doc.endStep();
            break;
        case Kind::Undo:
            doc.undo();
            break;
        case Kind::Redo:
            doc.redo();
            break;
        }
    }
    return true;
}

} // namespace LargeJournal
