#include "outputwriter.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

using OutputPane::Channel;

namespace {

const int minimumChunk = 16 * 1024;
const int maximumChunk = 4 * 1024 * 1024;
// The pane takes text in at most this often, for at most about the budget.
const int intervalMs = 50;
const int budgetMs = 20;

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

void OutputWriter::clear()
{
    timer.stop();
    pending.clear();
    pendingCharacters = 0;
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

void OutputWriter::add(Channel channel, const QString &text)
{
    if (text.isEmpty())
        return;
    if (!pending.isEmpty() && pending.last().channel == channel)
        pending.last().text += text;
    else
        pending.append({channel, text});
    pendingCharacters += text.size();
    lineStart = text.endsWith(QLatin1Char('\n'));
    // What would be cut from the pane anyway need not wait for it; dropped
    // in steps, so that the waiting text is not moved for every piece.
    if (pendingCharacters > limit() + limit() / 4)
        dropOldest(pendingCharacters - limit());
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
    while (!pending.isEmpty())
        insertSome();
}

void OutputWriter::schedule()
{
    if (timer.isActive())
        return;
    timer.start(int(qMax<qint64>(0, intervalMs - sinceInsert.elapsed())));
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

// Drops about `characters` of the oldest waiting text, up to a line break
// where there is one near.
void OutputWriter::dropOldest(qint64 characters)
{
    while (characters > 0 && !pending.isEmpty()) {
        Piece &piece = pending.first();
        if (piece.text.size() <= characters) {
            formatterFor(piece.channel).skip(piece.text);
            characters -= piece.text.size();
            pendingCharacters -= piece.text.size();
            cutCharacters += piece.text.size();
            pending.removeFirst();
            continue;
        }
        int at = piece.text.indexOf(QLatin1Char('\n'), int(characters) - 1);
        if (at < 0 || at - characters > 4096)
            at = int(characters) - 1;
        int count = at + 1;
        if (piece.text.at(count - 1).isHighSurrogate())
            ++count;
        formatterFor(piece.channel).skip(piece.text.left(count));
        piece.text.remove(0, count);
        pendingCharacters -= count;
        cutCharacters += count;
        break;
    }
    cutChanged = true;
}

void OutputWriter::insertSome()
{
    sinceInsert.restart();
    QElapsedTimer took;
    took.start();
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    int budget = chunk;
    while (!pending.isEmpty() && budget > 0) {
        Piece &piece = pending.first();
        const Channel channel = piece.channel;
        QString part;
        if (piece.text.size() <= budget) {
            part = piece.text;
            pending.removeFirst();
        } else {
            int at = piece.text.lastIndexOf(QLatin1Char('\n'), budget - 1);
            if (at < budget / 2)
                at = budget - 1;
            int count = at + 1;
            if (piece.text.at(count - 1).isHighSurrogate())
                ++count;
            part = piece.text.left(count);
            piece.text.remove(0, count);
        }
        pendingCharacters -= part.size();
        budget -= part.size();
        insertRuns(cursor, formatterFor(channel).format(part));
    }
    cursor.endEditBlock();
    trimPane();
    if (cutChanged)
        showCut();

    const qint64 ms = took.elapsed();
    if (ms > budgetMs)
        chunk = qMax(minimumChunk, int(chunk * budgetMs / ms));
    else if (ms < budgetMs / 2 && budget <= 0)
        chunk = qMin(maximumChunk, chunk * 2);
    if (!pending.isEmpty())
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
// once the pane holds an eighth more than it keeps.
void OutputWriter::trimPane()
{
    QTextDocument *document = pane->document();
    const qint64 count = document->characterCount();
    if (count <= limit() + limit() / 8)
        return;
    const int start = hasCutLine ? document->firstBlock().next().position() : 0;
    const int cutTo = int(count - limit());
    int end = document->findBlock(cutTo).position();
    if (end <= start)
        end = cutTo;
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cutCharacters += end - start;
    cutChanged = true;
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
