#include "lineindex.h"

#include "filebytes.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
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
    worker = std::thread([this] { scan(); });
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

void LineIndex::scan()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        starts.assign(1, 0);
    }
    scanned = 0;
    breaks = 0;
    longest = 0;
    done = false;
    const qint64 size = file.size();
    std::vector<char> buffer(size_t(blockSize) + 64);
    qint64 count = 0, lastStart = 0, longestSoFar = 0;
    std::vector<qint64> found;
    qint64 offset = 0;
    while (offset < size && !stopping) {
        const qint64 n = file.read(offset, buffer.data(), qMin(blockSize, size - offset));
        if (n <= 0)
            break;
        const char *data = buffer.data();
        auto seen = [&](qint64 at) { // a break at file offset `at`
            ++count;
            longestSoFar = qMax(longestSoFar, at - lastStart);
            lastStart = at + 1;
            if (count % every == 0)
                found.push_back(lastStart);
        };
        qint64 i = 0;
#if defined(__SSE2__)
        // Sixteen bytes at a time; the bits of a mask are its breaks.
        const __m128i wanted = _mm_set1_epi8(brk);
        for (; i + 64 <= n; i += 64) {
            const __m128i *p = reinterpret_cast<const __m128i *>(data + i);
            const quint64 m0 = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p), wanted)));
            const quint64 m1 = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + 1), wanted)));
            const quint64 m2 = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + 2), wanted)));
            const quint64 m3 = quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + 3), wanted)));
            quint64 mask = m0 | (m1 << 16) | (m2 << 32) | (m3 << 48);
            while (mask) {
                seen(offset + i + __builtin_ctzll(mask));
                mask &= mask - 1;
            }
        }
#endif
        for (; i < n; ++i) {
            const void *hit = std::memchr(data + i, brk, size_t(n - i));
            if (!hit)
                break;
            i = static_cast<const char *>(hit) - data;
            seen(offset + i);
        }
        offset += n;
        {
            std::lock_guard<std::mutex> guard(lock);
            starts.insert(starts.end(), found.begin(), found.end());
            found.clear();
            breaks = count;
            scanned = offset;
        }
        longest = qMax(longestSoFar, offset - lastStart);
        if (report && !stopping)
            report(offset, count, false);
    }
    if (stopping)
        return;
    longest = qMax(longestSoFar, offset - lastStart);
    done = true;
    if (report)
        report(offset, count, true);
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
    return afterBreaks(offset - 1, 1);
}

qint64 LineIndex::lineStart(qint64 line) const
{
    if (line <= 0)
        return 0;
    qint64 base = 0, baseLine = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        const qint64 k = qMin<qint64>(line / every, qint64(starts.size()) - 1);
        base = starts[size_t(k)];
        baseLine = k * every;
    }
    const qint64 known = breaks.load();
    if (line > known && !done) {
        // Past the scan: by the average length of the lines seen.
        const qint64 lastKnown = known > baseLine ? afterBreaks(base, known - baseLine) : base;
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
    return afterBreaks(base, line - baseLine);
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
