#include "outputwriter.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextCodec>
#include <QTextDocument>

#include <cstring>

using OutputPane::Channel;

namespace {

const int minimumChunk = 8 * 1024;
const int maximumChunk = 4 * 1024 * 1024;
// The pane takes text in at most this often, for at most about the budget;
// while the program writes faster, less often.
const int intervalMs = 50;
const int floodIntervalMs = 250;
const int budgetMs = 20;

// Where `bytes` may be cut at or before `at`: after a line break near it,
// else not inside a UTF-8 character.
int cutPoint(const QByteArray &bytes, int at, bool forward)
{
    at = qBound(0, at, bytes.size());
    const int nl = forward ? bytes.indexOf('\n', qMax(0, at - 1)) : bytes.lastIndexOf('\n', qMax(0, at - 1));
    if (nl >= 0 && qAbs(nl + 1 - at) <= 4096)
        return nl + 1;
    while (at > 0 && at < bytes.size() && (uchar(bytes.at(at)) & 0xC0) == 0x80)
        --at;
    return at;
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
    interval = intervalMs;
    resetDecoders();
    cutCharacters = 0;
    cutChanged = false;
    hasCutLine = false;
    lineStart = true;
    following = true;
    output = OutputPane::Formatter(Channel::Output);
    error = OutputPane::Formatter(Channel::Error);
    input = OutputPane::Formatter(Channel::Input);
    note = OutputPane::Formatter(Channel::Note);
    pane->clear();
    pane->document()->setUndoRedoEnabled(false);
}

void OutputWriter::add(Channel channel, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    if (!pending.isEmpty() && pending.last().channel == channel)
        pending.last().bytes += bytes;
    else
        pending.append({channel, bytes});
    pendingBytes += bytes.size();
    lineStart = bytes.endsWith('\n');
    // What would be cut from the pane anyway need not wait for it; dropped
    // in steps, so that the waiting bytes are not moved for every piece.
    if (pendingBytes > limit() + limit() / 4)
        cutCharacters += dropOldest(pendingBytes - limit());
    schedule();
}

void OutputWriter::addLine(const QString &text, Channel channel)
{
    if (pending.isEmpty()) {
        QTextCursor end(pane->document());
        end.movePosition(QTextCursor::End);
        lineStart = end.atBlockStart();
    }
    add(channel, (lineStart ? QString() : QStringLiteral("\n")) + text + QLatin1Char('\n'));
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
    timer.start(int(qMax<qint64>(0, interval - sinceInsert.elapsed())));
}

OutputPane::Formatter &OutputWriter::formatterFor(Channel channel)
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
        const int count = piece.bytes.size() <= bytes ? piece.bytes.size()
                                                      : cutPoint(piece.bytes, int(bytes), true);
        formatterFor(piece.channel).skip(piece.bytes.left(count));
        bytes -= count;
        dropped += count;
        pendingBytes -= count;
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
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    // Far behind a program that still writes: only the latest part goes in
    // now, after a line that says how much is left out here.
    if (streaming && pendingBytes > 4 * qint64(chunk)) {
        const qint64 gap = dropOldest(pendingBytes - chunk);
        cutCharacters += gap;
        QTextCharFormat format;
        format.setForeground(colourFor(Channel::Note));
        if (!cursor.atBlockStart())
            cursor.insertText(QStringLiteral("\n"), format);
        cursor.insertText(OutputPane::gapLine(gap) + QLatin1Char('\n'), format);
        interval = floodIntervalMs;
    } else {
        interval = intervalMs;
    }
    int budget = chunk;
    while (!pending.isEmpty() && budget > 0) {
        Piece &piece = pending.first();
        const Channel channel = piece.channel;
        QByteArray part;
        if (piece.bytes.size() <= budget) {
            part = piece.bytes;
            pending.removeFirst();
        } else {
            int count = cutPoint(piece.bytes, budget, false);
            if (count <= 0)
                count = budget;
            part = piece.bytes.left(count);
            piece.bytes.remove(0, count);
        }
        pendingBytes -= part.size();
        budget -= part.size();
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

void OutputWriter::insertRuns(QTextCursor &cursor, const QVector<OutputPane::Run> &runs)
{
    for (const OutputPane::Run &run : runs) {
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
        cursor.insertText(run.text, format);
    }
}

// Whole lines are removed from the start (after the line about the cut)
// once the pane holds an eighth more than it keeps; the line about the cut
// changes in the same step.
bool OutputWriter::trimPane()
{
    QTextDocument *document = pane->document();
    const qint64 count = document->characterCount();
    if (count <= limit() + limit() / 8)
        return false;
    const int start = hasCutLine ? document->firstBlock().next().position() : 0;
    const int cutTo = int(count - limit());
    int end = document->findBlock(cutTo).position();
    if (end <= start)
        end = cutTo;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cutCharacters += end - start;
    showCut();
    cursor.endEditBlock();
    return true;
}

void OutputWriter::showCut()
{
    cutChanged = false;
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::Start);
    if (hasCutLine)
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(colourFor(Channel::Note));
    cursor.insertText(OutputPane::cutLine(cutCharacters, limitMegabytes), format);
    if (!hasCutLine) {
        cursor.insertBlock();
        hasCutLine = true;
    }
}
