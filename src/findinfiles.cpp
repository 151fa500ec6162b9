#include "findinfiles.h"

#include "encodingguess.h"
#include "linefeeds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <functional>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const int binaryProbeBytes = 8 * 1024;
const int readBytes = 4 * 1024 * 1024;
const int longestLine = 16 * 1024 * 1024;
const int batchMs = 50;
const int batchLines = 2000;
// What the results show of a long line around its match.
const int excerptWidth = 240;
const int excerptBefore = 80;

inline char asciiLower(char c)
{
    return uchar(c - 'A') < 26u ? char(c | 0x20) : c;
}

// Bytes every line with a match holds, found before any line is decoded.
// Only a plain ASCII term has them: its ASCII bytes are the same in UTF-8
// and Latin-1, and no other byte decodes to ASCII.
struct Needle
{
    QByteArray bytes;  // lower case when `folded`
    bool folded = false;
    // A term with "k" or "s" also matches the Kelvin sign and the long s
    // ignoring case, which are not ASCII: where the text has one, every
    // line is looked at.
    bool foldsBeyondAscii = false;
};

bool needleFor(const TextSearch::Query &query, Needle *needle)
{
    if (query.isEmpty() || !query.isValid() || query.options().regularExpression)
        return false;
    const QString &term = query.term();
    for (const QChar c : term) {
        if (c.unicode() > 0x7F)
            return false;
    }
    needle->bytes = term.toLatin1();
    needle->folded = !query.options().caseSensitive;
    if (needle->folded) {
        for (char &c : needle->bytes)
            c = asciiLower(c);
        needle->foldsBeyondAscii = needle->bytes.contains('k') || needle->bytes.contains('s');
    }
    return true;
}

// Copies `size` bytes with A to Z made lower case; returns whether any of
// them is not ASCII.
bool lowerAscii(const char *in, char *out, int size)
{
    int i = 0;
    unsigned high = 0;
#ifdef __SSE2__
    const __m128i beforeA = _mm_set1_epi8('A' - 1);
    const __m128i afterZ = _mm_set1_epi8('Z' + 1);
    const __m128i bit = _mm_set1_epi8(0x20);
    __m128i seen = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        // Bytes above 0x7F are negative here: never upper-case letters.
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(x, beforeA), _mm_cmplt_epi8(x, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_or_si128(x, _mm_and_si128(upper, bit)));
        seen = _mm_or_si128(seen, x);
    }
    high = unsigned(_mm_movemask_epi8(seen));
#endif
    for (; i < size; ++i) {
        out[i] = asciiLower(in[i]);
        high |= uchar(in[i]) & 0x80;
    }
    return high != 0;
}

bool contains(const char *data, int size, const char *what)
{
    return memmem(data, size_t(size), what, std::strlen(what)) != nullptr;
}

// The first match of the line at [begin, end), as a result line.
bool matchLine(const char *begin, const char *end, const TextSearch::Query &query, int number,
               FindInFiles::Match *match)
{
    if (end > begin && end[-1] == '\r')
        --end;
    const QString line = FindInFiles::decodeLine(begin, int(end - begin));
    int length = 0;
    // The decoded text is always sound UTF-16: the engine need not check it.
    const int at = query.indexIn(line, 0, &length, true);
    if (at < 0)
        return false;
    *match = FindInFiles::excerpt(line, at, length);
    match->line = number;
    return true;
}

} // namespace

bool FindInFiles::isBinary(const QByteArray &bytes)
{
    return std::memchr(bytes.constData(), 0, size_t(qMin(bytes.size(), binaryProbeBytes))) != nullptr;
}

QString FindInFiles::decodeLine(const char *data, int size)
{
    const auto *at = reinterpret_cast<const uchar *>(data);
    const auto *end = at + size;
    while (at < end && *at < 0x80)
        ++at;
    if (at == end)
        return QString::fromLatin1(data, size);
    while (at < end) {
        if (*at < 0x80) {
            ++at;
            continue;
        }
        const int length = EncodingGuess::utf8SequenceLength(at, end);
        if (length == 0)
            return QString::fromLatin1(data, size);
        at += length;
    }
    return QString::fromUtf8(data, size);
}

FindInFiles::Match FindInFiles::excerpt(const QString &line, int start, int length)
{
    int lead = 0;
    while (lead < start && (line.at(lead) == QLatin1Char(' ') || line.at(lead) == QLatin1Char('\t')))
        ++lead;
    int from = lead;
    int to = line.size();
    if (to - from > excerptWidth) {
        from = qMax(lead, start - excerptBefore);
        to = qMin(line.size(), qMax(start + length, from + excerptWidth));
        // Not inside a surrogate pair.
        if (from > 0 && line.at(from).isLowSurrogate())
            --from;
        if (to < line.size() && line.at(to).isLowSurrogate())
            ++to;
    }
    Match match;
    match.column = start;
    match.length = length;
    const bool cutBefore = from > lead;
    const bool cutAfter = to < line.size();
    match.text = (cutBefore ? QStringLiteral("…") : QString()) + line.mid(from, to - from)
                 + (cutAfter ? QStringLiteral("…") : QString());
    match.textStart = start - from + (cutBefore ? 1 : 0);
    return match;
}

QVector<FindInFiles::Match> FindInFiles::matchLines(const char *data, int size, const TextSearch::Query &query,
                                                    int firstLine, int *lineCount)
{
    QVector<Match> matches;
    const char *const end = data + size;
    if (lineCount)
        *lineCount = int(LineFeeds::count(data, size)) + (size > 0 && end[-1] != '\n' ? 1 : 0);
    if (query.isEmpty() || !query.isValid() || size == 0)
        return matches;

    Needle needle;
    bool prefilter = needleFor(query, &needle);
    // The needle's bytes are looked for in the whole buffer (lower-cased
    // first when case does not count); only the lines they are in are
    // decoded and matched.
    QByteArray lowered;
    const char *haystack = data;
    if (prefilter && needle.folded) {
        lowered.resize(size);
        const bool beyondAscii = lowerAscii(data, lowered.data(), size);
        haystack = lowered.constData();
        if (beyondAscii && needle.foldsBeyondAscii
            && (contains(data, size, "\xE2\x84\xAA") || contains(data, size, "\xC5\xBF")))
            prefilter = false;
    }

    Match match;
    if (!prefilter) {
        int number = firstLine;
        for (const char *begin = data; begin < end; ++number) {
            const void *nl = std::memchr(begin, '\n', size_t(end - begin));
            const char *lineEnd = nl ? static_cast<const char *>(nl) : end;
            if (matchLine(begin, lineEnd, query, number, &match))
                matches.append(match);
            begin = lineEnd + 1;
        }
        return matches;
    }

    int number = firstLine;
    const char *counted = data; // a line start; line `number` begins there
    for (const char *from = data; from < end;) {
        const void *found = memmem(haystack + (from - data), size_t(end - from), needle.bytes.constData(),
                                   size_t(needle.bytes.size()));
        if (!found)
            break;
        const char *hit = data + (static_cast<const char *>(found) - haystack);
        const void *before = memrchr(from, '\n', size_t(hit - from));
        const char *lineStart = before ? static_cast<const char *>(before) + 1 : from;
        const void *nl = std::memchr(hit, '\n', size_t(end - hit));
        const char *lineEnd = nl ? static_cast<const char *>(nl) : end;
        number += int(LineFeeds::count(counted, lineStart - counted));
        counted = lineStart;
        if (matchLine(lineStart, lineEnd, query, number, &match))
            matches.append(match);
        from = lineEnd + 1;
    }
    return matches;
}

bool FindInFiles::skipsFolder(const QString &name)
{
    static const QStringList skipped = {QStringLiteral(".git"), QStringLiteral(".svn"), QStringLiteral(".hg"),
                                        QStringLiteral(".bzr"), QStringLiteral("_darcs"), QStringLiteral("CVS"),
                                        QStringLiteral("node_modules")};
    return skipped.contains(name);
}

QStringList FindInFiles::parsePatterns(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

bool FindInFiles::nameMatches(const QString &name, const QStringList &patterns)
{
    if (patterns.isEmpty())
        return true;
    for (const QString &pattern : patterns) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
        if (re.match(name).hasMatch())
            return true;
    }
    return false;
}

// The search's state that the thread and the object share.
struct FindInFiles::Shared
{
    std::atomic<bool> cancel{false};
};

namespace {

// One search on the thread: walks the tree, reads the files and hands the
// results on in batches.
class Search
{
public:
    using Post = std::function<void(const QVector<FindInFiles::FileMatches> &)>;
    Search(const FindInFiles::Request &request, const std::atomic<bool> &cancel, Post post)
        : request(request)
        , cancel(cancel)
        , post(std::move(post))
    {
        for (const QString &pattern : request.patterns)
            patterns.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)));
    }

    FindInFiles::Summary run()
    {
        QElapsedTimer took;
        took.start();
        sincePost.start();
        QStringList folders{request.folder};
        while (!folders.isEmpty() && !stopped()) {
            const QString folder = folders.takeLast();
            const QFileInfoList entries = QDir(folder).entryInfoList(
                QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                QDir::Name | QDir::DirsLast);
            QStringList below;
            for (const QFileInfo &entry : entries) {
                if (stopped())
                    break;
                if (entry.isDir()) {
                    if (!FindInFiles::skipsFolder(entry.fileName()))
                        below.append(entry.filePath());
                } else if (wanted(entry.fileName())) {
                    searchFile(entry.filePath());
                }
            }
            // Depth first, in the order of the names.
            for (auto it = below.crbegin(); it != below.crend(); ++it)
                folders.append(*it);
        }
        if (!batch.isEmpty())
            post(batch);
        summary.stopped = stopped();
        summary.milliseconds = took.elapsed();
        return summary;
    }

private:
    bool stopped() const { return cancel.load(std::memory_order_relaxed); }

    bool wanted(const QString &name) const
    {
        if (patterns.isEmpty())
            return true;
        return std::any_of(patterns.begin(), patterns.end(),
                           [&name](const QRegularExpression &re) { return re.match(name).hasMatch(); });
    }

    void searchFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ++summary.unreadable;
            return;
        }
        FindInFiles::FileMatches result;
        qint64 linesInFile = 0;
        QByteArray carry;
        int line = 1;
        for (bool first = true; !stopped(); first = false) {
            const QByteArray block = file.read(readBytes);
            const bool atEnd = block.size() < readBytes;
            if (first) {
                if (FindInFiles::isBinary(block)) {
                    ++summary.binarySkipped;
                    return;
                }
                ++summary.filesSearched;
            }
            const QByteArray data = carry.isEmpty() ? block : carry + block;
            int size = data.size();
            carry.clear();
            bool partLine = false;
            if (!atEnd) {
                // Whole lines only; the rest goes with the next block. A
                // line longer than any text's is searched in parts, so that
                // a file without line feeds is not held whole.
                size = data.lastIndexOf('\n') + 1;
                if (size == 0 && data.size() >= longestLine) {
                    size = data.size();
                    partLine = true;
                }
                carry = data.mid(size);
            }
            int lines = 0;
            const QVector<FindInFiles::Match> matches =
                FindInFiles::matchLines(data.constData(), size, request.query, line, &lines);
            line += partLine ? 0 : lines;
            linesInFile += matches.size();
            for (const FindInFiles::Match &match : matches) {
                if (summary.listed >= request.listLimit)
                    break;
                ++summary.listed;
                result.matches.append(match);
            }
            if (atEnd)
                break;
        }
        if (linesInFile == 0)
            return;
        summary.lines += linesInFile;
        ++summary.filesWithMatches;
        if (result.matches.isEmpty())
            return;
        result.path = path;
        batched += result.matches.size();
        batch.append(result);
        if (batched >= batchLines || sincePost.elapsed() >= batchMs) {
            post(batch);
            batch.clear();
            batched = 0;
            sincePost.restart();
        }
    }

    const FindInFiles::Request request;
    const std::atomic<bool> &cancel;
    const Post post;
    QVector<QRegularExpression> patterns;
    FindInFiles::Summary summary;
    QVector<FindInFiles::FileMatches> batch;
    int batched = 0;
    QElapsedTimer sincePost;
};

} // namespace

FindInFiles::FindInFiles(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<FindInFiles::Summary>();
}

FindInFiles::~FindInFiles()
{
    if (shared)
        shared->cancel = true;
    // Each thread posts to this object: all of them end first.
    for (QThread *thread : qAsConst(threads)) {
        thread->wait();
        delete thread;
    }
}

bool FindInFiles::isRunning() const
{
    return running;
}

void FindInFiles::start(const Request &request)
{
    // The search before is told to stop and ends on its own: a file that
    // is slow to read does not hold up the window, and what it still finds
    // is of an earlier generation and dropped.
    if (shared)
        shared->cancel = true;
    const int id = ++generation;
    running = true;
    shared = std::make_shared<Shared>();
    std::shared_ptr<Shared> state = shared;
    QThread *thread = QThread::create([this, request, state, id] {
        Search search(request, state->cancel, [this, id](const QVector<FileMatches> &batch) {
            QMetaObject::invokeMethod(
                this,
                [this, id, batch] {
                    if (id == generation)
                        emit found(batch);
                },
                Qt::QueuedConnection);
        });
        const Summary summary = search.run();
        QMetaObject::invokeMethod(
            this,
            [this, id, summary] {
                if (id != generation)
                    return;
                running = false;
                emit finished(summary);
            },
            Qt::QueuedConnection);
    });
    threads.append(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        threads.removeOne(thread);
        // Finished is said just before the thread ends.
        thread->wait();
        thread->deleteLater();
    });
    thread->start();
}

void FindInFiles::stop()
{
    if (shared)
        shared->cancel = true;
}
