#ifndef LINEINDEX_H
#define LINEINDEX_H

#include <QByteArray>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FileBytes;

// The lines of a file, found by a scan on a thread in big blocks. Only
// every 64th line start is kept (10 million lines cost about 1 MB); the
// others are found from the one before with memchr. Everything here may be
// asked from another thread while the scan runs: past the scanned part the
// answers are estimates by byte position, snapped to a real line start.
// Offsets are of the original file; lines count from 0.
class LineIndex
{
public:
    static constexpr int every = 64;
    static constexpr qint64 blockSize = qint64(4) << 20;
    // Lines longer than this are kept with their bounds, so that no lookup
    // goes through one with memchr (a keystroke in a line of 60 MB).
    static constexpr qint64 longLine = qint64(16) << 10;

    // A line longer than longLine.
    struct Long
    {
        qint64 line, start, end; // end: the offset of its break
    };

    explicit LineIndex(const FileBytes &file);
    ~LineIndex();
    LineIndex(const LineIndex &) = delete;
    LineIndex &operator=(const LineIndex &) = delete;

    // The byte that ends a line, '\n' (LF and CRLF) or '\r' (CR alone),
    // from the first line break of `head`; and that break as it stands.
    static char breakByteOf(const QByteArray &head, QByteArray *lineBreak = nullptr);

    // Starts the scan on a thread; `progress` is called from that thread
    // now and then and once at the end (with done true).
    void start(char breakByte, std::function<void(qint64 scanned, qint64 lines, bool done)> progress = {});
    // Scans here, to the end.
    void scanNow(char breakByte);
    void stop();

    bool isDone() const { return done.load(); }
    qint64 scannedBytes() const { return scanned.load(); }
    // Line breaks seen so far.
    qint64 breaksSeen() const { return breaks.load(); }
    qint64 longestLine() const { return longest.load(); }
    // Exact once done: the breaks plus one.
    qint64 lineCount() const;

    // The start of `line` (0 for line 0); past the end: size().
    qint64 lineStart(qint64 line) const;
    // The line holding the byte at `offset`.
    qint64 lineOf(qint64 offset) const;
    // The breaks in [from, to), exact within the scanned part.
    qint64 breaksIn(qint64 from, qint64 to) const;
    // The offset just after the `count`-th break at or after `from` (count
    // from 1); the end of the file when there are fewer.
    qint64 afterBreaks(qint64 from, qint64 count) const;
    char breakByte() const { return brk; }

private:
    void scan();
    void reset();
    // afterBreaks by memchr alone.
    qint64 scanBreaks(qint64 from, qint64 count) const;
    // The start of the first line at or after `offset`.
    qint64 snap(qint64 offset) const;
    // Bytes per line so far, for estimates.
    double averageLine() const;

    const FileBytes &file;
    char brk = '\n';
    std::thread worker;
    std::function<void(qint64, qint64, bool)> report;
    std::atomic<bool> stopping{false}, done{false};
    std::atomic<qint64> scanned{0}, breaks{0}, longest{0};
    // The nearest line start at or before `line` that is known without a
    // scan: a kept one or the one after a long line (or the long line's own).
    void knownStart(qint64 line, qint64 *base, qint64 *baseLine) const;

    mutable std::mutex lock;
    std::vector<qint64> starts; // of lines 0, 64, 128, ...
    std::vector<Long> longs;    // in order
};

#endif
