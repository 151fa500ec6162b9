#include "journalreader.h"

#include <zlib.h>

namespace RecoveryJournal {

quint32 readU32(const char *at)
{
    return qFromLittleEndian<quint32>(at);
}

void appendU32(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

quint32 crc(const char *data, int size)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data), uInt(size)));
}

namespace {

// The checksum's polynomial, bit-reversed as zlib's CRC-32 uses it.
const quint32 polynomial = 0xEDB88320u;

// Records a damaged one can be put right in: up to this size CRC-32 tells a
// single flipped bit from any two, so that a repair cannot be a wrong one.
const int repairableBytes = 11450;

} // namespace

// Whether a record of this type may have this length.
bool plausible(char type, quint32 length)
{
    switch (type) {
    case 'H':
        return length < (1u << 16);
    case 'T':
        return length % 2 == 0;
    case 'E':
        return length >= 8 && length % 2 == 0;
    case 'F':
        return length < (1u << 16);
    default:
        return false;
    }
}

// Puts right the one flipped bit that makes the `size` bytes at `data`
// match their checksum `stored`, if there is one: true with `data` repaired
// (or with the flip in `stored` itself).
bool repairBit(char *data, int size, quint32 stored)
{
    if (size > repairableBytes)
        return false;
    const quint32 syndrome = crc(data, size) ^ stored;
    if ((syndrome & (syndrome - 1)) == 0)
        return true;
    // A flip `d` bits before the end of the data changes the checksum by the
    // polynomial times x^d (CRC-32 is linear): walk back from the last bit
    // until the change is the one seen.
    quint32 change = polynomial;
    for (int d = 0; d < size * 8; ++d) {
        if (change == syndrome) {
            data[size - 1 - d / 8] ^= char(1 << (7 - d % 8));
            return true;
        }
        change = (change >> 1) ^ (polynomial & (0u - (change & 1)));
    }
    return false;
}

} // namespace RecoveryJournal
