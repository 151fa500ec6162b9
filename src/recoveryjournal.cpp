#include "recoveryjournal.h"

#include "journalreader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>
#include <QtEndian>

#include <climits>

namespace RecoveryJournal {

namespace {

const QByteArray magic = QByteArrayLiteral("VarnEdit recovery journal 1\n");

void appendUtf16(QByteArray &bytes, const QString &text)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
#else
    for (const QChar c : text) {
        char le[2];
        qToLittleEndian(c.unicode(), le);
        bytes.append(le, 2);
    }
#endif
}

QString readUtf16(const char *at, int bytes)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return QString(reinterpret_cast<const QChar *>(at), bytes / 2);
#else
    QString text(bytes / 2, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(at + 2 * i));
    return text;
#endif
}

// Type, length, payload and its checksum.
void appendRecord(QByteArray &bytes, char type, const QByteArray &payload)
{
    const int start = bytes.size();
    bytes.reserve(start + recordOverhead + payload.size());
    bytes.append(type);
    appendU32(bytes, quint32(payload.size()));
    bytes.append(payload);
    appendU32(bytes, crc(bytes.constData() + start, bytes.size() - start));
}

// The line endings as a header names them.
const struct
{
    TextFile::LineEnding ending;
    QLatin1String name;
} lineEndings[] = {
    {TextFile::LineEnding::LF, QLatin1String("LF")},
    {TextFile::LineEnding::CRLF, QLatin1String("CRLF")},
    {TextFile::LineEnding::CR, QLatin1String("CR")},
};

void insertFormat(QJsonObject &json, const TextFile::Format &format)
{
    json.insert(QStringLiteral("codec"), QString::fromLatin1(format.codec));
    json.insert(QStringLiteral("byteOrderMark"), format.byteOrderMark);
    for (const auto &known : lineEndings) {
        if (known.ending == format.lineEnding)
            json.insert(QStringLiteral("lineEnding"), known.name);
    }
}

// A header without the format, or with one that is not whole or names an
// encoding not known here, has none.
std::optional<TextFile::Format> readFormat(const QJsonObject &json)
{
    const QJsonValue codec = json.value(QStringLiteral("codec"));
    const QJsonValue mark = json.value(QStringLiteral("byteOrderMark"));
    const QString ending = json.value(QStringLiteral("lineEnding")).toString();
    if (!codec.isString() || !mark.isBool() || !QTextCodec::codecForName(codec.toString().toLatin1()))
        return std::nullopt;
    for (const auto &known : lineEndings) {
        if (ending == known.name) {
            TextFile::Format format;
            format.codec = codec.toString().toLatin1();
            format.byteOrderMark = mark.toBool();
            format.lineEnding = known.ending;
            return format;
        }
    }
    return std::nullopt;
}

QByteArray headerPayload(const Header &header)
{
    QJsonObject json;
    json.insert(QStringLiteral("path"), header.path);
    json.insert(QStringLiteral("untitled"), header.untitled);
    json.insert(QStringLiteral("fileSize"), double(header.fileSize));
    json.insert(QStringLiteral("fileModified"), double(header.fileModified));
    if (header.format)
        insertFormat(json, *header.format);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

bool readHeader(const QByteArray &payload, Header *header)
{
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (!doc.isObject())
        return false;
    const QJsonObject json = doc.object();
    header->path = json.value(QStringLiteral("path")).toString();
    header->untitled = json.value(QStringLiteral("untitled")).toInt();
    header->fileSize = qint64(json.value(QStringLiteral("fileSize")).toDouble(-1));
    header->fileModified = qint64(json.value(QStringLiteral("fileModified")).toDouble());
    header->format = readFormat(json);
    return true;
}

} // namespace

bool operator==(const Edit &a, const Edit &b)
{
    return a.position == b.position && a.removed == b.removed && a.text == b.text;
}

// The last edit put `last.text` at [p, e) of the text as it is now; `next`
// removes [a, b) of that text. Where the ranges meet, the two are one edit
// of the text before `last`: what `next` removes outside [p, e) was there
// before `last` too, at the same place before p and shifted by what `last`
// changed after e.
void addEdit(QVector<Edit> &edits, const Edit &next)
{
    if (!edits.isEmpty()) {
        Edit &last = edits.last();
        const int p = last.position;
        const int e = p + last.text.size();
        const int a = next.position;
        const int b = next.position + next.removed;
        if (a <= e && b >= p) {
            const int keepLeft = qBound(0, a - p, last.text.size());
            const int keepRight = qBound(0, b - p, last.text.size());
            last.removed += qMax(0, p - a) + qMax(0, b - e);
            last.text = last.text.left(keepLeft) + next.text + last.text.mid(keepRight);
            last.position = qMin(a, p);
            if (last.removed == 0 && last.text.isEmpty())
                edits.removeLast();
            return;
        }
    }
    if (next.removed != 0 || !next.text.isEmpty())
        edits.append(next);
}

bool apply(QString &text, const Edit &edit)
{
    if (edit.position < 0 || edit.removed < 0 || edit.position > text.size()
        || edit.removed > text.size() - edit.position)
        return false;
    text.replace(edit.position, edit.removed, edit.text);
    return true;
}

QByteArray fullCopy(const Header &header, const QString &text)
{
    QByteArray bytes = magic;
    appendRecord(bytes, 'H', headerPayload(header));
    QByteArray copy;
    copy.reserve(text.size() * 2);
    appendUtf16(copy, text);
    appendRecord(bytes, 'T', copy);
    return bytes;
}

QByteArray edits(const QVector<Edit> &edits)
{
    QByteArray bytes;
    for (const Edit &edit : edits) {
        QByteArray payload;
        payload.reserve(8 + edit.text.size() * 2);
        appendU32(payload, quint32(edit.position));
        appendU32(payload, quint32(edit.removed));
        appendUtf16(payload, edit.text);
        appendRecord(bytes, 'E', payload);
    }
    return bytes;
}

namespace {

bool readBase(const QByteArray &payload, FileBase *base);

} // namespace

Replay replay(const QByteArray &bytes)
{
    return replay(bytes, BaseText());
}

Replay replay(const QByteArray &bytes, const BaseText &baseText)
{
    Replay result;
    Reader reader(bytes);
    int at = magic.size();
    if (!bytes.startsWith(magic)) {
        // The first line alone may be damaged.
        at = reader.nextSound(0);
        if (at >= bytes.size())
            return result;
        result.bytesUnread = qMax(0, at - magic.size());
    }
    bool haveHeader = false;
    // After a sound edit that did not fit the text, none can be applied.
    bool editsStopped = false;
    while (at < bytes.size()) {
        int end = at;
        const Record record = reader.read(at, &end);
        const bool atEnd = end >= bytes.size();
        switch (record.type) {
        case 'H':
            if (haveHeader || result.ok) {
                if (!record.sound)
                    result.bytesUnread += end - at;
                break;
            }
            haveHeader = true;
            if (!record.sound || !readHeader(QByteArray(record.payload, record.length), &result.header)) {
                result.header = Header();
                result.headerLost = true;
            }
            break;
        case 'T':
            result.text = readUtf16(record.payload, record.length - record.length % 2);
            result.ok = true;
            result.editsApplied = 0;
            editsStopped = false;
            if (!haveHeader)
                result.headerLost = true;
            haveHeader = true;
            if (record.cut)
                result.textCut = true;
            else if (!record.sound)
                result.textDamaged = true;
            break;
        case 'F': {
            // A journal begun on its file: the file read again is the text
            // the edits apply to.
            FileBase base;
            if (!baseText || result.ok || !record.sound
                || !readBase(QByteArray(record.payload, record.length), &base)) {
                if (atEnd)
                    result.tornEnd = true;
                else
                    result.bytesUnread += end - at;
                break;
            }
            QString why;
            result.text = baseText(result.header, base, &why);
            result.ok = true;
            result.editsApplied = 0;
            if (!haveHeader)
                result.headerLost = true;
            haveHeader = true;
            if (!why.isEmpty()) {
                // No longer what the edits were made to: none can be applied.
                result.baseLost = why;
                result.text.clear();
                end = bytes.size();
            }
            break;
        }
        case 'E': {
            if (!record.sound && atEnd) {
                // Cut short or damaged at the end: what a crash leaves.
                result.tornEnd = true;
                break;
            }
            if (!result.ok || editsStopped || record.length < 8) {
                ++result.editsLost;
                break;
            }
            Edit edit;
            const quint32 position = readU32(record.payload);
            const quint32 removed = readU32(record.payload + 4);
            edit.position = int(position);
            edit.removed = int(removed);
            edit.text = readUtf16(record.payload + 8, (record.length - 8) & ~1);
            const bool fits = position <= quint32(result.text.size()) && removed <= quint32(result.text.size())
                              && apply(result.text, edit);
            if (fits && record.sound) {
                ++result.editsApplied;
            } else if (fits) {
                ++result.editsDamaged;
            } else {
                ++result.editsLost;
                editsStopped = record.sound;
            }
            break;
        }
        default:
            if (atEnd)
                result.tornEnd = true;
            else
                result.bytesUnread += end - at;
        }
        at = end;
    }
    result.complete = result.ok && !result.headerLost && !result.textCut && !result.textDamaged
                      && !result.editsDamaged && !result.editsLost && !result.bytesUnread && !result.tornEnd;
    return result;
}

bool worthCompacting(int editCount, qint64 editBytes, qint64 copyBytes)
{
    return editCount >= 256 || editBytes > qMax<qint64>(1 << 20, copyBytes);
}

// --- Journals begun on the document's file -----------------------------------

namespace {

QByteArray basePayload(const FileBase &base)
{
    QJsonObject json;
    json.insert(QStringLiteral("size"), QString::number(base.size));
    json.insert(QStringLiteral("modifiedNs"), QString::number(base.modifiedNs));
    json.insert(QStringLiteral("changedNs"), QString::number(base.changedNs));
    json.insert(QStringLiteral("inode"), QString::number(base.inode));
    json.insert(QStringLiteral("device"), QString::number(base.device));
    json.insert(QStringLiteral("digest"), QString::fromLatin1(base.digest));
    json.insert(QStringLiteral("codec"), QString::fromLatin1(base.codec));
    json.insert(QStringLiteral("length"), base.length);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// Numbers of 64 bits go as text: a JSON number (a double) would round them.
bool readBase(const QByteArray &payload, FileBase *base)
{
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (!doc.isObject())
        return false;
    const QJsonObject json = doc.object();
    bool ok[5] = {};
    base->size = json.value(QStringLiteral("size")).toString().toLongLong(&ok[0]);
    base->modifiedNs = json.value(QStringLiteral("modifiedNs")).toString().toLongLong(&ok[1]);
    base->changedNs = json.value(QStringLiteral("changedNs")).toString().toLongLong(&ok[2]);
    base->inode = json.value(QStringLiteral("inode")).toString().toULongLong(&ok[3]);
    base->device = json.value(QStringLiteral("device")).toString().toULongLong(&ok[4]);
    base->digest = json.value(QStringLiteral("digest")).toString().toLatin1();
    base->codec = json.value(QStringLiteral("codec")).toString().toLatin1();
    base->length = json.value(QStringLiteral("length")).toInt(-1);
    return ok[0] && ok[1] && ok[2] && ok[3] && ok[4] && base->size >= 0 && !base->digest.isEmpty()
           && !base->codec.isEmpty() && base->length >= 0;
}

// The record at `at`, if it is whole and sound; `at` then moves past it.
bool nextRecord(const QByteArray &bytes, int *at, char *type, QByteArray *payload)
{
    if (bytes.size() - *at < recordOverhead)
        return false;
    const quint32 length = readU32(bytes.constData() + *at + 1);
    if (length > quint32(bytes.size() - *at - recordOverhead))
        return false;
    const int end = *at + 5 + int(length);
    if (readU32(bytes.constData() + end) != crc(bytes.constData() + *at, end - *at))
        return false;
    *type = bytes.at(*at);
    *payload = QByteArray::fromRawData(bytes.constData() + *at + 5, int(length));
    *at = end + 4;
    return true;
}

} // namespace

QByteArray onFile(const Header &header, const FileBase &base)
{
    QByteArray bytes = magic;
    appendRecord(bytes, 'H', headerPayload(header));
    appendRecord(bytes, 'F', basePayload(base));
    return bytes;
}

bool isOnFile(const QByteArray &bytes)
{
    if (!bytes.startsWith(magic))
        return false;
    int at = magic.size();
    char type = 0;
    QByteArray payload;
    return nextRecord(bytes, &at, &type, &payload) && type == 'H' && nextRecord(bytes, &at, &type, &payload)
           && type == 'F';
}

} // namespace RecoveryJournal
