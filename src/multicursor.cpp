#include "multicursor.h"

#include <algorithm>

namespace MultiCursor {

Caret caret(int position)
{
    return caret(position, position);
}

Caret caret(int anchor, int position)
{
    Caret c;
    c.anchor = anchor;
    c.position = position;
    return c;
}

QVector<Caret> normalized(QVector<Caret> carets, int *primary)
{
    QVector<int> order(carets.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&carets](int a, int b) {
        return carets[a].start() < carets[b].start()
               || (carets[a].start() == carets[b].start() && carets[a].end() < carets[b].end());
    });
    QVector<Caret> result;
    int newPrimary = primary ? 0 : -1;
    for (int index : order) {
        const Caret &c = carets[index];
        if (!result.isEmpty()) {
            Caret &last = result.last();
            // Two selections that only touch stay apart; a cursor without
            // one is taken in by a selection that reaches it, and by a
            // cursor at the same place.
            const bool meets = c.start() < last.end()
                               || (c.start() == last.end() && (!c.hasSelection() || !last.hasSelection()));
            if (meets) {
                const int start = last.start();
                const int end = qMax(last.end(), c.end());
                last = last.position < last.anchor ? caret(end, start) : caret(start, end);
                if (primary && index == *primary)
                    newPrimary = result.size() - 1;
                continue;
            }
        }
        result.append(c);
        if (primary && index == *primary)
            newPrimary = result.size() - 1;
    }
    if (primary)
        *primary = newPrimary;
    return result;
}

QVector<Change> normalized(QVector<Change> changes)
{
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change &a, const Change &b) { return a.start < b.start; });
    QVector<Change> result;
    for (const Change &c : changes) {
        if (!result.isEmpty() && c.start < result.last().end) {
            Change &last = result.last();
            last.end = qMax(last.end, c.end);
            last.text += c.text;
            continue;
        }
        result.append(c);
    }
    return result;
}

int mapped(int position, const QVector<Change> &changes)
{
    int shift = 0;
    for (const Change &c : changes) {
        if (position < c.start)
            break;
        // At the start of a change (an insertion there pushes it on, as a
        // text cursor is pushed by what is typed at it) or inside the range
        // it replaces.
        if (position < c.end || position == c.start)
            return c.start + shift + c.text.size();
        shift += c.text.size() - (c.end - c.start);
    }
    return position + shift;
}

QVector<Caret> caretsAfter(const QVector<Change> &changes)
{
    QVector<Caret> result;
    result.reserve(changes.size());
    int shift = 0;
    for (const Change &c : changes) {
        result.append(caret(c.start + shift + c.text.size()));
        shift += c.text.size() - (c.end - c.start);
    }
    return result;
}

QVector<Change> replaceSelections(const QVector<Caret> &carets, const QString &text)
{
    return replaceSelections(carets, QStringList(QVector<QString>(carets.size(), text).toList()));
}

QVector<Change> replaceSelections(const QVector<Caret> &carets, const QStringList &texts)
{
    QVector<Change> changes;
    changes.reserve(carets.size());
    for (int i = 0; i < carets.size(); ++i)
        changes.append(Change{carets[i].start(), carets[i].end(), texts.value(i)});
    return normalized(changes);
}

QStringList pastedTexts(const QString &clipboard, int count)
{
    QString text = clipboard;
    if (text.endsWith(QLatin1Char('\n')) && count > 1)
        text.chop(1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (count > 1 && lines.size() == count)
        return lines;
    return QVector<QString>(count, clipboard).toList();
}

} // namespace MultiCursor
