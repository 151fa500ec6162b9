#include "outputwriter.h"

#include "linefeeds.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextCodec>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

using OutputFormat::Channel;

namespace {

const int minimumChunk = 8 * 1024;
const int maximumChunk = 4 * 1024 * 1024;
// The pane takes text in at most this often, for at most about the budget;
// while the program writes faster, less often.
const int intervalMs = 50;
const int floodIntervalMs = 250;
const int budgetMs = 20;
// A line costs the pane about as much as this many bytes of text.
const int lineWork = 64;
// Lines shorter than this share a paragraph of the pane, parted by line
// separators, until it is this long: a paragraph of its own costs the pane
// many times a short line's text (its own layout, shaped on its own), and
// a flood of short lines would cost far more than its bytes.
const int paragraphWidth = 64;

// Whether the text at the end of `document` starts a line.
bool endsLine(const QTextDocument *document)
{
    const QTextBlock last = document->lastBlock();
    return last.length() <= 1 || document->characterAt(last.position() + last.length() - 2) == QChar::LineSeparator;
}

// Where `bytes` may be cut near `at`: after the first line break from
// there on when it is near, else at or before `at`, not inside a UTF-8
// character.
int cutPoint(const QByteArray &bytes, int at)
{
    at = qBound(0, at, bytes.size());
    const int nl = bytes.indexOf('\n', qMax(0, at - 1));
    if (nl >= 0 && qAbs(nl + 1 - at) <= 4096)
        return nl + 1;
    while (at > 0 && at < bytes.size() && (uchar(bytes.at(at)) & 0xC0) == 0x80)
        --at;
    return at;
}

// How many of the first bytes of `bytes` are at most `budget` of work, and
// in `lines` how many line breaks they hold: whole lines where a line ends
// in the budget, else not inside a UTF-8 character.
int cutByWork(const QByteArray &bytes, qint64 budget, int *lines)
{
    const char *data = bytes.constData();
    const int size = bytes.size();
    int end = 0;
    int count = 0;
    while (end < size) {
        const void *nl = std::memchr(data + end, '\n', size_t(size - end));
        const int next = nl ? int(static_cast<const char *>(nl) - data) + 1 : size;
        const int breaks = nl ? count + 1 : count;
        if (next + qint64(breaks) * lineWork > budget)
            break;
        end = next;
        count = breaks;
    }
    if (end == 0) {
        end = int(qBound<qint64>(1, budget, size));
        while (end > 1 && end < size && (uchar(data[end]) & 0xC0) == 0x80)
            --end;
        count = int(LineFeeds::count(data, end));
    }
    *lines = count;
    return end;
}

QColor colourFor(Channel channel)
{
    switch (channel) {
    case Channel::Error:
        return QColor(0xc6, 0x28, 0x28);
    case Channel::Input:
        return QColor(0x2e, 0x7d, 0x32);
    case Channel::Note:
        return QColor(0x3f, 0x51, 0xb5);
    case Channel::Output:
        break;
    }
    return QColor();
}

} // namespace

OutputWriter::OutputWriter(QTextBrowser *pane, QObject *parent)
    : QObject(parent)
    , pane(pane)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &OutputWriter::insertSome);
    // The pane is written by the program, not edited: no undo history to
    // hold every piece of output.
    pane->document()->setUndoRedoEnabled(false);
    resetDecoders();
    sinceInsert.start();
    // Follow new output while the view is at the end.
    QScrollBar *bar = pane->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (following)
            bar->setValue(maximum);
    });
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { following = value >= bar->maximum() - 2; });
}

void OutputWriter::setLimitMB(int megabytes)
{
    limitMegabytes = qMax(1, megabytes);
}

qint64 OutputWriter::limit() const
{
    return qint64(limitMegabytes) * 1024 * 1024;
}

void OutputWriter::setStreaming(bool now)
{
    streaming = now;
    // Caught up from here on: the rest goes in whole, then the first line
    // tells how much was left out.
    if (!streaming) {
        interval = intervalMs;
        if (cutChanged)
            schedule();
    }
}

bool OutputWriter::hasPending() const
{
    return !pending.isEmpty() || (cutChanged && !streaming);
}

void OutputWriter::resetDecoders()
{
    for (auto &decoder : decoders)
        decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
}

QTextDecoder *OutputWriter::decoderFor(Channel channel)
{
    return decoders[int(channel)].data();
}

void OutputWriter::clear()
{
    timer.stop();
    pending.clear();
    pendingBytes = 0;
    pendingLines = 0;
    interval = intervalMs;
    resetDecoders();
    cutCharacters = 0;
    cutChanged = false;
    hasCutLine = false;
    lineSeparators = 0;
    lineStart = true;
    following = true;
    output = OutputFormat::Formatter(Channel::Output);
    error = OutputFormat::Formatter(Channel::Error);
    input = OutputFormat::Formatter(Channel::Input);
    note = OutputFormat::Formatter(Channel::Note);
    pane->clear();
    pane->document()->setUndoRedoEnabled(false);
    emit cleared();
}

void OutputWriter::add(Channel channel, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (!pending.isEmpty() && pending.last().channel == channel && pending.last().runs.isEmpty())
        pending.last().bytes += bytes;
    else
        pending.append({channel, bytes, {}});
    pendingBytes += bytes.size();
    pendingLines += LineFeeds::count(bytes.constData(), bytes.size());
    lineStart = bytes.endsWith('\n');
    // What would be cut from the pane anyway need not wait for it; dropped
    // in steps, so that the waiting bytes are not moved for every piece.
    if (pendingBytes > limit() + limit() / 4)
        cutCharacters += dropOldest(pendingBytes - limit());
    if (pendingLines > limitLines() + limitLines() / 4)
        cutCharacters += dropOldestLines(pendingLines - limitLines());
    schedule();
}

void OutputWriter::addLine(const QString &text, Channel channel)
{
    // (Read from the last line itself: a cursor moved to the end would lay
    // out every line.)
    if (pending.isEmpty())
        lineStart = endsLine(pane->document());
    add(channel, (lineStart ? QString() : QStringLiteral("\n")) + text + QLatin1Char('\n'));
}

void OutputWriter::addRuns(const QVector<OutputFormat::Run> &runs)
{
    if (runs.isEmpty())
        return;
    if (pending.isEmpty())
        lineStart = endsLine(pane->document());
    QVector<OutputFormat::Run> piece;
    if (!lineStart) {
        OutputFormat::Run lineBreak;
        lineBreak.text = QStringLiteral("\n");
        lineBreak.channel = Channel::Note;
        piece.append(lineBreak);
    }
    piece += runs;
    QString text;
    for (const OutputFormat::Run &run : qAsConst(piece))
        text += run.text;
    const QByteArray bytes = text.toUtf8();
    pending.append({Channel::Note, bytes, piece});
    pendingBytes += bytes.size();
    pendingLines += LineFeeds::count(bytes.constData(), bytes.size());
    lineStart = bytes.endsWith('\n');
    if (pendingBytes > limit() + limit() / 4)
        cutCharacters += dropOldest(pendingBytes - limit());
    if (pendingLines > limitLines() + limitLines() / 4)
        cutCharacters += dropOldestLines(pendingLines - limitLines());
    schedule();
}

void OutputWriter::flush()
{
    while (hasPending())
        insertSome();
}

void OutputWriter::schedule()
{
    if (timer.isActive())
        return;
    // With no program writing, nothing else waits for the event loop but
    // the user: what is left goes in turn after turn.
    timer.start(streaming ? int(qMax<qint64>(0, interval - sinceInsert.elapsed())) : 0);
}

OutputFormat::Formatter &OutputWriter::formatterFor(Channel channel)
{
    switch (channel) {
    case Channel::Error:
        return error;
    case Channel::Input:
        return input;
    case Channel::Note:
        return note;
    case Channel::Output:
        break;
    }
    return output;
}

// Drops about `bytes` of the oldest waiting output, up to a line break
// where there is one near; returns how much it dropped.
qint64 OutputWriter::dropOldest(qint64 bytes)
{
    qint64 dropped = 0;
    while (bytes > 0 && !pending.isEmpty()) {
        Piece &piece = pending.first();
        // Formatted lines go whole.
        const int count = piece.bytes.size() <= bytes || !piece.runs.isEmpty() ? piece.bytes.size()
                                                                              : cutPoint(piece.bytes, int(bytes));
        if (piece.runs.isEmpty())
            formatterFor(piece.channel).skip(piece.bytes.left(count));
        bytes -= count;
        dropped += count;
        pendingBytes -= count;
        pendingLines -= LineFeeds::count(piece.bytes.constData(), count);
        if (count == piece.bytes.size()) {
            pending.removeFirst();
        } else {
            piece.bytes.remove(0, count);
            break;
        }
    }
    // What follows starts afresh: no half character from before the cut.
    resetDecoders();
    cutChanged = true;
    return dropped;
}

// Drops the oldest `lines` waiting lines; returns how many bytes it
// dropped.
qint64 OutputWriter::dropOldestLines(qint64 lines)
{
    qint64 bytes = 0;
    for (const Piece &piece : qAsConst(pending)) {
        const char *data = piece.bytes.constData();
        const char *end = data + piece.bytes.size();
        for (const char *at = data; lines > 0 && at < end; --lines) {
            const void *nl = std::memchr(at, '\n', size_t(end - at));
            if (!nl) {
                at = end;
                break;
            }
            at = static_cast<const char *>(nl) + 1;
            if (lines == 1)
                return dropOldest(bytes + (at - data));
        }
        bytes += piece.bytes.size();
    }
    return dropOldest(bytes);
}

// What waits, as the work of putting it in.
qint64 OutputWriter::pendingWork() const
{
    return pendingBytes + pendingLines * lineWork;
}

void OutputWriter::insertSome()
{
    sinceInsert.restart();
    // Changing the start makes the pane lay out every line again: a turn of
    // its own.
    if (trimPane()) {
        schedule();
        return;
    }
    if (pending.isEmpty()) {
        if (cutChanged && !streaming)
            showCut();
        return;
    }
    QElapsedTimer took;
    took.start();
    // In an edit block before it moves: a cursor moved outside one lays out
    // every line up to where it goes.
    QTextCursor cursor(pane->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // Far behind a program that still writes: only the latest part goes in
    // now, after a line that says how much is left out here.
    if (streaming && pendingWork() > 4 * qint64(chunk)) {
        const qint64 gap = dropOldest(pendingBytes - pendingBytes * chunk / pendingWork());
        cutCharacters += gap;
        QTextCharFormat format;
        format.setForeground(colourFor(Channel::Note));
        if (!endsLine(pane->document()))
            cursor.insertText(QStringLiteral("\n"), format);
        cursor.insertText(OutputFormat::gapLine(gap) + QLatin1Char('\n'), format);
        interval = floodIntervalMs;
    } else {
        interval = intervalMs;
    }
    paragraphLength = cursor.block().length() - 1;
    qint64 budget = chunk;
    while (!pending.isEmpty() && budget > 0) {
        Piece &piece = pending.first();
        const Channel channel = piece.channel;
        if (!piece.runs.isEmpty()) {
            const Piece whole = pending.takeFirst();
            const int lines = int(LineFeeds::count(whole.bytes.constData(), whole.bytes.size()));
            pendingBytes -= whole.bytes.size();
            pendingLines -= lines;
            budget -= whole.bytes.size() + qint64(lines) * lineWork;
            insertRuns(cursor, whole.runs);
            continue;
        }
        QByteArray part;
        int lines = 0;
        const int count = cutByWork(piece.bytes, budget, &lines);
        if (count == piece.bytes.size()) {
            part = piece.bytes;
            pending.removeFirst();
        } else {
            part = piece.bytes.left(count);
            piece.bytes.remove(0, count);
        }
        pendingBytes -= part.size();
        pendingLines -= lines;
        budget -= part.size() + qint64(lines) * lineWork;
        insertRuns(cursor, formatterFor(channel).format(decoderFor(channel)->toUnicode(part)));
    }
    cursor.endEditBlock();

    const qint64 ms = took.elapsed();
    if (ms > budgetMs)
        chunk = qMax(minimumChunk, int(chunk * budgetMs / ms));
    else if (ms < budgetMs / 2 && budget <= 0)
        chunk = qMin(maximumChunk, chunk * 3 / 2);
    if (!pending.isEmpty() || (cutChanged && !streaming))
        schedule();
}

void OutputWriter::insertRuns(QTextCursor &cursor, const QVector<OutputFormat::Run> &runs)
{
    for (const OutputFormat::Run &run : runs) {
        QTextCharFormat format;
        const QColor channelColour = colourFor(run.channel);
        if (run.foreground >= 0)
            format.setForeground(QColor(QRgb(run.foreground)));
        else if (channelColour.isValid())
            format.setForeground(channelColour);
        if (run.background >= 0)
            format.setBackground(QColor(QRgb(run.background)));
        if (run.bold)
            format.setFontWeight(QFont::Bold);
        if (run.italic)
            format.setFontItalic(true);
        if (run.underline)
            format.setFontUnderline(true);
        if (!run.href.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(run.href);
            format.setFontUnderline(true);
            if (run.foreground < 0)
                format.setForeground(pane->palette().link());
        }
        cursor.insertText(shareParagraphs(run.text), format);
    }
}

// Turns the line breaks of `text` that end a line of a paragraph still
// shorter than paragraphWidth into line separators.
QString OutputWriter::shareParagraphs(QString text)
{
    int from = 0;
    for (int nl = text.indexOf(QLatin1Char('\n')); nl >= 0; nl = text.indexOf(QLatin1Char('\n'), from)) {
        paragraphLength += nl - from;
        if (paragraphLength < paragraphWidth) {
            text[nl] = QChar::LineSeparator;
            ++paragraphLength;
            ++lineSeparators;
        } else {
            paragraphLength = 0;
        }
        from = nl + 1;
    }
    paragraphLength += text.size() - from;
    return text;
}

void OutputWriter::showCut()
{
    cutChanged = false;
    QTextCursor cursor(pane->document());
    cursor.beginEditBlock();
    if (hasCutLine)
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(colourFor(Channel::Note));
    cursor.insertText(OutputFormat::cutLine(cutCharacters, limitMegabytes, limitLines()), format);
    if (!hasCutLine) {
        cursor.insertBlock();
        hasCutLine = true;
    }
    cursor.endEditBlock();
}
