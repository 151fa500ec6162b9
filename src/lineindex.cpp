#include "lineindex.h"

#include "filebytes.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

LineIndex::LineIndex(const FileBytes &file) : file(file), starts(1, 0) {}

LineIndex::~LineIndex()
{
    stop();
}

char LineIndex::breakByteOf(const QByteArray &head, QByteArray *lineBreak)
{
    const int lf = head.indexOf('\n');
    const int cr = head.indexOf('\r');
    QByteArray found = "\n";
    char byte = '\n';
    if (cr >= 0 && (lf < 0 || cr < lf)) {
        if (cr + 1 == lf) {
            found = "\r\n";
        } else if (cr + 1 < head.size() || lf >= 0) {
            // A CR followed by anything but LF (a CR at the very end of the
            // head may be the first half of a CRLF: taken as LF).
            found = "\r";
            byte = '\r';
        }
    }
    if (lineBreak)
        *lineBreak = found;
    return byte;
}

void LineIndex::start(char breakByte, std::function<void(qint64, qint64, bool)> progress)
{
    stop();
    brk = breakByte;
    report = std::move(progress);
    // Nothing is known of the file from here on, before the thread starts.
    reset();
    worker = std::thread([this] { scan(); });
}

void LineIndex::reset()
{
    std::lock_guard<std::mutex> guard(lock);
    starts.assign(1, 0);
    longs.clear();
    scanned = 0;
    breaks = 0;
    longest = 0;
    done = false;
}

void LineIndex::scanNow(char breakByte)
{
    stop();
    brk = breakByte;
    scan();
}

void LineIndex::stop()
{
    stopping = true;
    if (worker.joinable())
        worker.join();
    stopping = false;
}

namespace {

// What the scan has counted so far.
struct Tally
{
    char brk = '\n';
    qint64 count = 0, lastStart = 0, longest = 0;
    std::vector<qint64> found;
    std::vector<LineIndex::Long> longs;

    // A break at file offset `at`.
    void seen(qint64 at)
    {
        if (at - lastStart > LineIndex::longLine)
            longs.push_back(LineIndex::Long{count, lastStart, at});
        ++count;
        longest = qMax(longest, at - lastStart);
        lastStart = at + 1;
        if (count % LineIndex::every == 0)
            found.push_back(lastStart);
    }

    // The breaks of 64 bytes at `base` as the bits of `mask`. Each is looked
    // at on its own only while the lines are short (the longest could still
    // be within 64 bytes) or where a kept line start falls; otherwise they
    // are counted.
    inline void chunk(quint64 mask, qint64 base)
    {
        if (!mask)
            return;
        const int bits = __builtin_popcountll(mask);
        if (longest < 64 || (count % LineIndex::every) + bits >= LineIndex::every) {
            while (mask) {
                seen(base + __builtin_ctzll(mask));
                mask &= mask - 1;
            }
            return;
        }
        // The first break ends a line that may have begun long before; the
        // ones after it end lines shorter than 64 bytes.
        const qint64 firstAt = base + __builtin_ctzll(mask);
        if (firstAt - lastStart > LineIndex::longLine)
            longs.push_back(LineIndex::Long{count, lastStart, firstAt});
        longest = qMax(longest, firstAt - lastStart);
        lastStart = base + (63 - __builtin_clzll(mask)) + 1;
        count += bits;
    }

    void rest(const char *data, qint64 i, qint64 n, qint64 offset)
    {
        for (; i < n; ++i) {
            const void *hit = std::memchr(data + i, brk, size_t(n - i));
            if (!hit)
                break;
            i = static_cast<const char *>(hit) - data;
            seen(offset + i);
        }
    }
};

#if defined(__x86_64__) || defined(__i386__)
void scanSse2(Tally &t, const char *data, qint64 n, qint64 offset)
{
    const __m128i wanted = _mm_set1_epi8(t.brk);
    qint64 i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m128i *p = reinterpret_cast<const __m128i *>(data + i);
        const quint64 m0 = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p), wanted)));
        const quint64 m1 = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + 1), wanted)));
        const quint64 m2 = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + 2), wanted)));
        const quint64 m3 = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + 3), wanted)));
        t.chunk(m0 | (m1 << 16) | (m2 << 32) | (m3 << 48), offset + i);
    }
    t.rest(data, i, n, offset);
}

__attribute__((target("avx2"))) void scanAvx2(Tally &t, const char *data, qint64 n, qint64 offset)
{
    const __m256i wanted = _mm256_set1_epi8(t.brk);
    qint64 i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i *p = reinterpret_cast<const __m256i *>(data + i);
        const quint64 low = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(p), wanted)));
        const quint64 high = quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(p + 1), wanted)));
        t.chunk(low | (high << 32), offset + i);
    }
    t.rest(data, i, n, offset);
}
#endif

// The breaks of `n` bytes read from `offset`, by the widest instructions
// the processor has.
void scanPiece(Tally &t, const char *data, qint64 n, qint64 offset)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        scanAvx2(t, data, n, offset);
    else
        scanSse2(t, data, n, offset);
#else
    t.rest(data, 0, n, offset);
#endif
}

} // namespace

void LineIndex::scan()
{
    reset();
    const qint64 size = file.size();
    // Read in small pieces that stay in the processor's cache while they
    // are looked at: with buffers of a few MiB the copies alone took twice
    // as long as `wc -l` here.
    const qint64 readSize = qint64(64) << 10;
    std::vector<char> buffer(static_cast<size_t>(readSize));
    Tally t;
    t.brk = brk;
    qint64 offset = 0;
    bool cut = false;
    while (offset < size && !stopping && !cut) {
        const qint64 blockEnd = qMin(size, offset + blockSize);
        while (offset < blockEnd) {
            const qint64 n = file.read(offset, buffer.data(), qMin(readSize, blockEnd - offset));
            if (n <= 0) {
                cut = true;
                break;
            }
            scanPiece(t, buffer.data(), n, offset);
            offset += n;
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            starts.insert(starts.end(), t.found.begin(), t.found.end());
            t.found.clear();
            longs.insert(longs.end(), t.longs.begin(), t.longs.end());
            t.longs.clear();
            breaks = t.count;
            scanned = offset;
        }
        longest = qMax(t.longest, offset - t.lastStart);
        if (report && !stopping)
            report(offset, t.count, false);
    }
    if (stopping)
        return;
    longest = qMax(t.longest, offset - t.lastStart);
    done = true;
    if (report)
        report(offset, t.count, true);
}

qint64 LineIndex::lineCount() const
{
    const qint64 seen = breaks.load() + 1;
    if (done)
        return seen;
    const qint64 rest = file.size() - scanned.load();
    return seen + qint64(rest / averageLine());
}

double LineIndex::averageLine() const
{
    const qint64 b = breaks.load(), s = scanned.load();
    return b > 0 ? qMax(1.0, double(s) / double(b)) : qMax<double>(100.0, double(s));
}

qint64 LineIndex::afterBreaks(qint64 from, qint64 count) const
{
    // Within the scanned part the kept line starts take it most of the way.
    if (count > 0 && from <= scanned.load()) {
        const qint64 line = lineOf(from) + count;
        if (done || line <= breaks.load())
            return lineStart(line);
    }
    return scanBreaks(from, count);
}

qint64 LineIndex::scanBreaks(qint64 from, qint64 count) const
{
    const qint64 size = file.size();
    qint64 at = qMax<qint64>(0, from);
    QByteArray block;
    while (count > 0 && at < size) {
        block = file.cached(at, qMin<qint64>(FileBytes::chunkSize, size - at));
        if (block.isEmpty())
            return size;
        const char *p = block.constData();
        const char *end = p + block.size();
        while (count > 0) {
            const void *hit = std::memchr(p, brk, size_t(end - p));
            if (!hit)
                break;
            p = static_cast<const char *>(hit) + 1;
            --count;
        }
        at += (count > 0 ? block.size() : p - block.constData());
    }
    return count > 0 ? size : at;
}

qint64 LineIndex::snap(qint64 offset) const
{
    if (offset <= 0)
        return 0;
    return scanBreaks(offset - 1, 1);
}

qint64 LineIndex::lineStart(qint64 line) const
{
    if (line <= 0)
        return 0;
    qint64 base = 0, baseLine = 0;
    knownStart(line, &base, &baseLine);
    const qint64 known = breaks.load();
    if (line > known && !done) {
        // Past the scan: by the average length of the lines seen.
        const qint64 lastKnown = known > baseLine ? scanBreaks(base, known - baseLine) : base;
        const qint64 guess = lastKnown + qint64(double(line - known) * averageLine());
        const qint64 at = snap(qMin(guess, file.size() - 1));
        if (at < file.size())
            return at;
        // Past the last break: the start of the last line (looked for in
        // the last MiB; a longer last line is taken from the last known).
        const qint64 from = qMax(lastKnown, file.size() - FileBytes::chunkSize);
        const QByteArray tail = file.cached(from, file.size() - from);
        const int i = tail.lastIndexOf(brk, tail.size() - 2);
        return i < 0 ? lastKnown : from + i + 1;
    }
    return scanBreaks(base, line - baseLine);
}

void LineIndex::knownStart(qint64 line, qint64 *base, qint64 *baseLine) const
{
    std::lock_guard<std::mutex> guard(lock);
    const qint64 k = qMin<qint64>(line / every, qint64(starts.size()) - 1);
    *base = starts[size_t(k)];
    *baseLine = k * every;
    auto it = std::upper_bound(longs.begin(), longs.end(), line,
                               [](qint64 l, const Long &x) { return l < x.line; });
    if (it == longs.begin())
        return;
    --it;
    if (it->line == line) {
        *base = it->start;
        *baseLine = line;
    } else if (it->line + 1 > *baseLine) {
        *base = it->end + 1;
        *baseLine = it->line + 1;
    }
}

qint64 LineIndex::breaksIn(qint64 from, qint64 to) const
{
    if (to <= from)
        return 0;
    return lineOf(to) - lineOf(from) + 0;
}

qint64 LineIndex::lineOf(qint64 offset) const
{
    if (offset <= 0)
        return 0;
    offset = qMin(offset, file.size());
    qint64 base = 0, baseLine = 0;
    const qint64 edge = scanned.load();
    const qint64 known = breaks.load();
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = std::upper_bound(starts.begin(), starts.end(), offset);
        --it;
        base = *it;
        baseLine = qint64(it - starts.begin()) * every;
        // Within or after a long line: from its bounds.
        auto l = std::upper_bound(longs.begin(), longs.end(), offset,
                                  [](qint64 o, const Long &x) { return o < x.start; });
        if (l != longs.begin()) {
            --l;
            if (offset <= l->end)
                return l->line;
            if (l->end + 1 > base) {
                base = l->end + 1;
                baseLine = l->line + 1;
            }
        }
    }
    if (offset > edge && !done) {
        // Lines past the last checkpoint, then an estimate for the unscanned rest.
        return known + qint64((offset - edge) / averageLine());
    }
    // Count the breaks in [base, offset).
    qint64 count = 0;
    qint64 at = base;
    while (at < offset) {
        const QByteArray block = file.cached(at, qMin<qint64>(FileBytes::chunkSize, offset - at));
        if (block.isEmpty())
            break;
        count += std::count(block.constData(), block.constData() + block.size(), brk);
        at += block.size();
    }
    return baseLine + count;
}
