#ifndef JOURNALREADER_H
#define JOURNALREADER_H

#include <QByteArray>
#include <QtEndian>

// The damage-tolerant reading of a recovery journal's records (see
// recoveryjournal.h for their layout): a record is found, checked and,
// where one bit of it flipped, put right, from any place in the bytes.
namespace RecoveryJournal {

// A record's type, length and checksum around its payload.
const int recordOverhead = 1 + 4 + 4;

quint32 readU32(const char *at);
// Appends `value` as 4 bytes, little-endian.
void appendU32(QByteArray &bytes, quint32 value);
// The CRC-32 of `size` bytes at `data`, as zlib takes it.
quint32 crc(const char *data, int size);

// Whether a record of this type may have this length.
bool plausible(char type, quint32 length);
// Puts right the one flipped bit that makes the bytes match `stored`.
bool repairBit(char *data, int size, quint32 stored);

struct Record
{
    char type = 0;
    const char *payload = nullptr;
    int length = 0;
    // Whole and sound, or put right.
    bool sound = false;
    // Cut off by the end of the journal.
    bool cut = false;
    // The record's bytes where they were put right.
    QByteArray repaired;
};

// Reads records from any place in a journal's bytes, sound or not.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : bytes(bytes)
    {
    }

    // Whether what starts at `at` looks like a record: a type, and a length
    // that fits it and the bytes.
    bool framedAt(int at) const
    {
        if (bytes.size() - at < recordOverhead)
            return false;
        const quint32 length = readU32(bytes.constData() + at + 1);
        return plausible(bytes.at(at), length) && length <= quint32(bytes.size() - at - recordOverhead);
    }

    // Whether a sound record starts at `at`.
    bool soundAt(int at)
    {
        if (bytes.size() - at < recordOverhead)
            return false;
        const quint32 length = readU32(bytes.constData() + at + 1);
        if (!plausible(bytes.at(at), length) || length > quint32(bytes.size() - at - recordOverhead))
            return false;
        const int end = at + 5 + int(length);
        budget -= end - at;
        return readU32(bytes.constData() + end) == crc(bytes.constData() + at, end - at);
    }

    // The next sound record from `from` on; the end of the bytes where there
    // is none (or the search grew too long: beyond it nothing is read).
    int nextSound(int from)
    {
        for (int at = from; at + recordOverhead <= bytes.size() && budget > 0; ++at) {
            if (soundAt(at))
                return at;
        }
        return bytes.size();
    }

    // The record at `at`, and in `end` where the next one starts. A record
    // that is not sound and is not followed by one reaches to the next sound
    // record, which may give it its length back.
    Record read(int at, int *end)
    {
        Record record;
        record.type = bytes.at(at);
        const int left = bytes.size() - at;
        const quint32 length = left >= 5 ? readU32(bytes.constData() + at + 1) : 0;
        const bool fits = left >= recordOverhead && length <= quint32(left - recordOverhead);
        if (fits) {
            *end = at + recordOverhead + int(length);
            record.payload = bytes.constData() + at + 5;
            record.length = int(length);
            const quint32 stored = readU32(bytes.constData() + *end - 4);
            if (crc(bytes.constData() + at, int(length) + 5) == stored) {
                record.sound = true;
                return record;
            }
            QByteArray whole = bytes.mid(at, int(length) + 5);
            if (repairBit(whole.data(), whole.size(), stored) && readU32(whole.constData() + 1) == length
                && plausible(whole.at(0), length)) {
                return repaired(whole);
            }
            // Damaged, but framed as it says (the next record starts right
            // after it): taken as read.
            if (*end == bytes.size() || framedAt(*end))
                return record;
        }
        *end = nextSound(at + 1);
        const int between = *end - at - recordOverhead;
        if (*end < bytes.size() && between >= 0) {
            QByteArray whole = bytes.mid(at, between + 5);
            char le[4];
            qToLittleEndian(quint32(between), le);
            whole.replace(1, 4, le, 4);
            if (crc(whole.constData(), whole.size()) == readU32(bytes.constData() + *end - 4))
                return repaired(whole);
            record.payload = bytes.constData() + at + 5;
            record.length = between;
        } else if (*end == bytes.size() && !fits) {
            record.cut = true;
            record.payload = bytes.constData() + qMin(at + 5, bytes.size());
            record.length = int(qBound<qint64>(0, left - 5, length));
        }
        return record;
    }

    static Record repaired(const QByteArray &whole)
    {
        Record record;
        record.repaired = whole;
        record.type = whole.at(0);
        record.payload = record.repaired.constData() + 5;
        record.length = whole.size() - 5;
        record.sound = true;
        return record;
    }

    const QByteArray &bytes;
    // How many bytes the search for the next sound record may still check.
    qint64 budget = qint64(1) << 28;
};

} // namespace RecoveryJournal

#endif
