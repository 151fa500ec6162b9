#include "utf8encoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Utf8Encoder {

namespace {

struct Writer
{
    uchar *out;
    const ushort *at;
    const ushort *end;
    const uchar *breakBytes;
    int breakSize;
    bool convertLf;  // "\n" is written otherwise than as itself
    ushort separator; // U+2029 where it is a break, else 0 (never a separator)
    bool textEnds = true; // `end` is the text's end, not where a piece of it ends
    bool lost = false;

    void writeBreak()
    {
        for (int i = 0; i < breakSize; ++i)
            *out++ = breakBytes[i];
    }

    // One character (a surrogate pair counts as one) from `at` on.
    void writeOne()
    {
        const ushort c = *at++;
        if (c < 0x80) {
            if (c == '\n' && convertLf)
                writeBreak();
            else
                *out++ = uchar(c);
        } else if (c < 0x800) {
            *out++ = uchar(0xC0 | (c >> 6));
            *out++ = uchar(0x80 | (c & 0x3F));
        } else if (c == separator) {
            writeBreak();
        } else if (c < 0xD800 || c > 0xDFFF) {
            *out++ = uchar(0xE0 | (c >> 12));
            *out++ = uchar(0x80 | ((c >> 6) & 0x3F));
            *out++ = uchar(0x80 | (c & 0x3F));
        } else if (at == end) {
            // Qt's codec keeps a surrogate at the very end for a pair that
            // would come with more text: it is left out. At the end of a
            // piece, what follows is no pair.
            if (!textEnds)
                *out++ = '?';
            lost = true;
        } else if (c <= 0xDBFF && *at >= 0xDC00 && *at <= 0xDFFF) {
            const uint u = 0x10000 + ((uint(c) - 0xD800) << 10) + (uint(*at++) - 0xDC00);
            *out++ = uchar(0xF0 | (u >> 18));
            *out++ = uchar(0x80 | ((u >> 12) & 0x3F));
            *out++ = uchar(0x80 | ((u >> 6) & 0x3F));
            *out++ = uchar(0x80 | (u & 0x3F));
        } else {
            *out++ = '?';
            lost = true;
        }
    }
};

// Writes the units from w.at to w.end, with room for three bytes a unit.
void writeAll(Writer &w)
{
#ifdef __SSE2__
    // Sixteen units at a time while they are ASCII, with the breaks of a
    // one-byte line ending put in on the way; a block is stored whole and
    // the writer goes on from its first unit that is not plain. Room: with
    // sixteen units left the output lies at least 48 bytes from the end.
    const bool separators = w.separator != 0;
    const bool oneByteBreak = w.breakSize == 1;
    const __m128i zero = _mm_setzero_si128();
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i sep = _mm_set1_epi16(short(0x2029));
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i brk = _mm_set1_epi16(short(w.breakBytes[0]));
    while (w.end - w.at >= 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w.at));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w.at + 8));
        if (oneByteBreak) {
            if (separators) {
                const __m128i sa = _mm_cmpeq_epi16(a, sep);
                const __m128i sb = _mm_cmpeq_epi16(b, sep);
                a = _mm_or_si128(_mm_andnot_si128(sa, a), _mm_and_si128(sa, brk));
                b = _mm_or_si128(_mm_andnot_si128(sb, b), _mm_and_si128(sb, brk));
            }
            if (w.convertLf) {
                const __m128i la = _mm_cmpeq_epi16(a, lf);
                const __m128i lb = _mm_cmpeq_epi16(b, lf);
                a = _mm_or_si128(_mm_andnot_si128(la, a), _mm_and_si128(la, brk));
                b = _mm_or_si128(_mm_andnot_si128(lb, b), _mm_and_si128(lb, brk));
            }
        }
        // Lanes that are ASCII (and, for a longer line ending, not "\n").
        __m128i plainA = _mm_cmpeq_epi16(_mm_and_si128(a, high), zero);
        __m128i plainB = _mm_cmpeq_epi16(_mm_and_si128(b, high), zero);
        if (!oneByteBreak) {
            plainA = _mm_andnot_si128(_mm_cmpeq_epi16(a, lf), plainA);
            plainB = _mm_andnot_si128(_mm_cmpeq_epi16(b, lf), plainB);
        }
        const int plain = _mm_movemask_epi8(_mm_packs_epi16(plainA, plainB));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w.out), _mm_packus_epi16(a, b));
        if (plain == 0xFFFF) {
            w.out += 16;
            w.at += 16;
            continue;
        }
        const int n = __builtin_ctz(~plain);
        w.out += n;
        w.at += n;
        // A run of characters that are not ASCII (CJK text) is written one
        // by one, not tried as blocks again.
        do
            w.writeOne();
        while (w.at != w.end && *w.at >= 0x80 && *w.at != w.separator);
    }
#endif
    while (w.at != w.end)
        w.writeOne();
}

Writer writerFor(uchar *out, const QChar *text, int size, const QByteArray &lineBreak, bool separators)
{
    Writer w;
    w.out = out;
    w.at = reinterpret_cast<const ushort *>(text);
    w.end = w.at + size;
    w.breakBytes = reinterpret_cast<const uchar *>(lineBreak.constData());
    w.breakSize = lineBreak.size();
    w.convertLf = lineBreak != "\n";
    w.separator = separators ? ushort(0x2029) : ushort(0);
    return w;
}

} // namespace

QByteArray encode(const QString &text, const QByteArray &lineBreak, bool separators, const QByteArray &head,
                  bool *lossless)
{
    // At most three bytes a UTF-16 unit: a break of up to three bytes
    // replaces one unit, a pair of four bytes two.
    Q_ASSERT(lineBreak.size() >= 1 && lineBreak.size() <= 3);
    const qint64 most = qint64(head.size()) + 3 * qint64(text.size());
    if (most > std::numeric_limits<int>::max() - 64) {
        if (lossless)
            *lossless = false;
        return QByteArray();
    }
    QByteArray bytes(int(most), Qt::Uninitialized);
    uchar *begin = reinterpret_cast<uchar *>(bytes.data());
    std::memcpy(begin, head.constData(), size_t(head.size()));

    Writer w = writerFor(begin + head.size(), text.constData(), text.size(), lineBreak, separators);
    writeAll(w);

    bytes.resize(int(w.out - begin));
    if (lossless)
        *lossless = !w.lost;
    return bytes;
}

Pieces::Pieces(const QByteArray &lineBreak, const QByteArray &head, qint64 units)
    : m_lineBreak(lineBreak)
{
    Q_ASSERT(lineBreak.size() >= 1 && lineBreak.size() <= 3);
    m_bytes.resize(int(std::min<qint64>(head.size() + units + units / 8 + 64, std::numeric_limits<int>::max() / 2)));
    std::memcpy(m_bytes.data(), head.constData(), size_t(head.size()));
    m_used = head.size();
}

bool Pieces::makeRoom(qint64 units)
{
    const qint64 needed = m_used + 3 * units + 4;
    if (m_tooLong || needed > std::numeric_limits<int>::max() - 64) {
        m_tooLong = true;
        return false;
    }
    if (needed > m_bytes.size())
        m_bytes.resize(int(std::min<qint64>(std::max<qint64>(needed, 2 * qint64(m_bytes.size())),
                                            std::numeric_limits<int>::max() - 64)));
    return true;
}

void Pieces::add(const QChar *units, int size)
{
    if (size <= 0 || !makeRoom(size))
        return;
    uchar *begin = reinterpret_cast<uchar *>(m_bytes.data());
    Writer w = writerFor(begin + m_used, units, size, m_lineBreak, true);
    w.textEnds = false;
    if (m_waiting) {
        // The surrogate the last piece ended with, and what follows it.
        const ushort pair[2] = {m_waiting, *w.at};
        Writer first = w;
        first.at = pair;
        first.end = pair + 2;
        first.writeOne();
        if (first.at == pair + 2)
            ++w.at;
        w.out = first.out;
        w.lost = first.lost;
        m_waiting = 0;
    }
    // A surrogate at the end that is not the second half of a pair waits
    // for the next piece (or is left out at the end of the text); one
    // before it is followed by it, no pair.
    if (w.at != w.end && QChar::isSurrogate(w.end[-1])
        && !(QChar::isLowSurrogate(w.end[-1]) && w.end - w.at >= 2 && QChar::isHighSurrogate(w.end[-2]))) {
        m_waiting = *--w.end;
    }
    writeAll(w);
    m_lost = m_lost || w.lost;
    m_used = w.out - begin;
}

QByteArray Pieces::take(bool *lossless)
{
    // Like a surrogate at the very end of a text encoded whole.
    m_lost = m_lost || m_waiting;
    m_waiting = 0;
    if (lossless)
        *lossless = !m_lost && !m_tooLong;
    if (m_tooLong)
        return QByteArray();
    m_bytes.resize(int(m_used));
    m_used = 0;
    return std::move(m_bytes);
}

} // namespace Utf8Encoder
