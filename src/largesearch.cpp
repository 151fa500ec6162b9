#include "largesearch.h"

#include <algorithm>
#include <cstring>
#include <functional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace LargeSearch {

namespace {

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

inline char folded(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

bool cancelled(const Task &task)
{
    return task.cancelled && task.cancelled->load();
}

inline bool isAsciiLetter(char c)
{
    return (unsigned char)((c | 0x20) - 'a') < 26;
}

// Whether `n` bytes at `text` are `pattern` (already folded where `fold`).
inline bool sameBytes(const char *text, const char *pattern, qint64 n, bool fold)
{
    if (!fold)
        return std::memcmp(text, pattern, size_t(n)) == 0;
    for (qint64 i = 0; i < n; ++i)
        if (folded(text[i]) != pattern[i])
            return false;
    return true;
}

// Reports every match of the bytes `term` starting in [from, to): `hit`
// returns false to stop. `fold`: ASCII case does not count. The first and
// the last byte of the term are looked for sixteen places at a time (a
// letter's case set aside by its 0x20 bit) and only where both are there
// are the bytes between compared.
void eachByteMatch(const Task &task, const QByteArray &term, bool fold, qint64 from, qint64 to,
                   const std::function<bool(qint64)> &hit)
{
    const qint64 m = term.size();
    if (m == 0)
        return;
    QByteArray pattern = term;
    if (fold)
        std::transform(pattern.begin(), pattern.end(), pattern.begin(), folded);
    const char first = pattern.front(), last = pattern.back();
    const bool foldFirst = fold && isAsciiLetter(first), foldLast = fold && isAsciiLetter(last);
    // Pieces that stay in the processor's cache (see LineIndex::scan).
    const qint64 piece = qMax<qint64>(qint64(64) << 10, 4 * m);
    std::vector<char> buffer(static_cast<size_t>(piece + m));
    int lastPercent = -1;
    for (qint64 at = qMax<qint64>(0, from); at < to && !cancelled(task);) {
        const qint64 want = qMin(piece + m - 1, task.size - at);
        const qint64 n = task.read(at, buffer.data(), want);
        if (n < m)
            return;
        const char *data = buffer.data();
        // Places i with i + m <= n, those before `to`.
        const qint64 places = qMin(n - m + 1, to - at);
        qint64 i = 0;
        auto check = [&](qint64 k) {
            return !sameBytes(data + k + 1, pattern.constData() + 1, m - 2 > 0 ? m - 2 : 0, fold)
                   || (m > 1 && !sameBytes(data + k + m - 1, pattern.constData() + m - 1, 1, fold))
                   || !sameBytes(data + k, pattern.constData(), 1, fold)
                   || hit(at + k);
        };
#if defined(__SSE2__)
        const __m128i wantFirst = _mm_set1_epi8(first), wantLast = _mm_set1_epi8(last);
        const __m128i caseFirst = _mm_set1_epi8(foldFirst ? 0x20 : 0), caseLast = _mm_set1_epi8(foldLast ? 0x20 : 0);
        for (; i + 16 <= places; i += 16) {
            const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i)), caseFirst);
            const __m128i b =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + m - 1)), caseLast);
            unsigned mask = unsigned(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, wantFirst), _mm_cmpeq_epi8(b, wantLast))));
            while (mask) {
                if (!check(i + __builtin_ctz(mask)))
                    return;
                mask &= mask - 1;
            }
        }
#endif
        for (; i < places; ++i) {
            if (folded(data[i]) == first || data[i] == first) {
                if (!check(i))
                    return;
            }
        }
        at += n - m + 1;
        if (task.progress && task.size > 0 && int(at * 100 / task.size) != lastPercent)
            task.progress(lastPercent = int(at * 100 / task.size));
    }
}

// Calls `line` for each line (or window of a long line) with its start, for
// lines starting in [from, to); `line` returns false to stop.
void eachLine(const Task &task, qint64 from, qint64 to,
              const std::function<bool(qint64 start, const QByteArray &bytes)> &line)
{
    QByteArray buffer(int(block), Qt::Uninitialized);
    qint64 at = from;
    while (at < to && at < task.size && !cancelled(task)) {
        const qint64 n = task.read(at, buffer.data(), qMin(block, task.size - at));
        if (n <= 0)
            return;
        const char *begin = buffer.constData(), *end = begin + n;
        const char *p = begin;
        const bool last = at + n >= task.size;
        while (p < end && at + (p - begin) < to) {
            const char *limit = std::min(end, p + window);
            const char *brk = static_cast<const char *>(std::memchr(p, task.breakByte, size_t(limit - p)));
            const char *stop = brk ? brk : limit;
            if (!brk && limit == end && !last && p != begin)
                break; // the line goes on in the next block
            if (!brk && stop - p == window) {
                // A window of a long line: cut at a character's start.
                while (stop > p + 1 && (uchar(*stop) & 0xC0) == 0x80 && task.encoding.utf8)
                    --stop;
            }
            const char *content = stop;
            if (brk && task.breakByte == '\n' && content > p && content[-1] == '\r')
                --content;
            if (!line(at + (p - begin), QByteArray::fromRawData(p, int(content - p))))
                return;
            p = brk ? brk + 1 : stop;
        }
        at += p - begin;
        if (task.progress && task.size > 0)
            task.progress(int(at * 100 / task.size));
    }
}

// Bytes of the first `units` UTF-16 units of `bytes` decoded.
qint64 bytesOf(const Task &task, const QByteArray &bytes, int units)
{
    if (task.encoding.utf8)
        return LargeEncoding::utf8BytesOfUnits(bytes, units);
    if (!task.encoding.readOnly)
        return units;
    return LargeEncoding::encode(task.encoding, LargeEncoding::decode(task.encoding, bytes).left(units)).size();
}

// The matches of the query in one decoded line, as byte ranges.
void lineMatches(const Task &task, qint64 start, const QByteArray &bytes,
                 const std::function<bool(qint64, qint64, const QString &, int, int)> &hit)
{
    const QString text = LargeEncoding::decode(task.encoding, bytes);
    int length = 0;
    bool checked = false;
    for (int at = task.query.indexIn(text, 0, &length, checked); at >= 0;
         at = task.query.indexIn(text, at + qMax(1, length), &length, checked = true)) {
        const qint64 b = bytesOf(task, bytes, at);
        const qint64 e = bytesOf(task, bytes, at + length);
        if (!hit(start + b, e - b, text, at, length))
            return;
    }
}

} // namespace

bool searchesBytes(const TextSearch::Query &query)
{
    const TextSearch::Options o = query.options();
    return !o.regularExpression && !o.wholeWords && (o.caseSensitive || isAscii(query.term()));
}

Match find(const Task &task, qint64 from, bool backward)
{
    Match found;
    if (task.query.isEmpty() || !task.query.isValid())
        return found;
    const bool bytes = searchesBytes(task.query);
    const QByteArray term = LargeEncoding::encode(task.encoding, task.query.term());
    const bool fold = !task.query.options().caseSensitive;
    auto search = [&](qint64 a, qint64 b, bool keepLast) {
        if (bytes) {
            eachByteMatch(task, term, fold, a, b, [&](qint64 at) {
                found.offset = at;
                found.length = term.size();
                return keepLast;
            });
        } else {
            eachLine(task, a, b, [&](qint64 start, const QByteArray &line) {
                bool going = true;
                lineMatches(task, start, line, [&](qint64 at, qint64 length, const QString &, int, int) {
                    if (keepLast && at >= b)
                        return going = false;
                    if (!keepLast && at < a)
                        return true;
                    found.offset = at;
                    found.length = length;
                    going = keepLast;
                    return going;
                });
                return going;
            });
        }
    };
    if (!backward) {
        qint64 start = from;
        if (!bytes && from > 0) {
            // From the start of the line holding `from`, within one window.
            const qint64 back = qMin(from, window);
            QByteArray before(int(back), Qt::Uninitialized);
            before.resize(int(task.read(from - back, before.data(), back)));
            const int brk = before.lastIndexOf(task.breakByte);
            start = brk >= 0 ? from - back + brk + 1 : from - back;
        }
        if (bytes) {
            search(from, task.size, false);
        } else {
            eachLine(task, start, task.size, [&](qint64 lineStart, const QByteArray &line) {
                bool going = true;
                lineMatches(task, lineStart, line, [&](qint64 at, qint64 length, const QString &, int, int) {
                    if (at < from)
                        return true;
                    found.offset = at;
                    found.length = length;
                    return going = false;
                });
                return going;
            });
        }
        return found;
    }
    // Backward: a block at a time, the last match of each.
    for (qint64 end = qMin(from, task.size); end > 0 && found.offset < 0 && !cancelled(task);) {
        qint64 begin = qMax<qint64>(0, end - block);
        if (!bytes && begin > 0) {
            const qint64 back = qMin(begin, window);
            QByteArray before(int(back), Qt::Uninitialized);
            before.resize(int(task.read(begin - back, before.data(), back)));
            const int brk = before.lastIndexOf(task.breakByte);
            begin = brk >= 0 ? begin - back + brk + 1 : begin - back;
        }
        search(begin, end, true);
        end = begin;
    }
    return found;
}

std::vector<Match> replacements(const Task &task, const QString &replacement)
{
    std::vector<Match> all;
    if (task.query.isEmpty() || !task.query.isValid())
        return all;
    const TextSearch::Options o = task.query.options();
    if (!o.regularExpression && !o.wholeWords) {
        // Only a match with the term's own case is replaced: those are what
        // a search with case counting finds.
        const QByteArray term = LargeEncoding::encode(task.encoding, task.query.term());
        const QByteArray with = LargeEncoding::encode(task.encoding, replacement);
        qint64 next = 0;
        eachByteMatch(task, term, false, 0, task.size, [&](qint64 at) {
            if (at >= next) {
                all.push_back(Match{at, term.size(), with});
                next = at + term.size();
            }
            return true;
        });
        return all;
    }
    eachLine(task, 0, task.size, [&](qint64 start, const QByteArray &line) {
        lineMatches(task, start, line, [&](qint64 at, qint64 length, const QString &text, int unit, int units) {
            QString result;
            if (task.query.replacementAt(text, unit, units, replacement, &result))
                all.push_back(Match{at, length, LargeEncoding::encode(task.encoding, result)});
            return true;
        });
        return true;
    });
    return all;
}

} // namespace LargeSearch
