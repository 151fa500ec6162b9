#include "findmarks.h"

#include "selectionlayers.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace {

// Set on the format of the marks, so that the editor's other extra
// selections are told apart and kept.
const int markProperty = SelectionLayers::FindMarks;

// How far before the first visible character a search of the first visible
// line begins, for a match that starts just above the view.
const int lookBack = 512;

bool sameQuery(const TextSearch::Query &a, const TextSearch::Query &b)
{
    const TextSearch::Options x = a.options();
    const TextSearch::Options y = b.options();
    return a.term() == b.term() && x.caseSensitive == y.caseSensitive && x.wholeWords == y.wholeWords
           && x.regularExpression == y.regularExpression;
}

QTextCharFormat markFormat()
{
    QTextCharFormat format;
    // Amber, half seen through, readable on light and dark backgrounds.
    format.setBackground(QColor(255, 190, 0, 110));
    format.setProperty(markProperty, true);
    return format;
}

} // namespace

FindMarks::FindMarks(QObject *parent)
    : QObject(parent)
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &FindMarks::updateMarks);
}

void FindMarks::followVisibility(QWidget *window)
{
    m_window = window;
    window->installEventFilter(this);
    setShown(window->isVisible());
}

void FindMarks::setEditor(QPlainTextEdit *editor)
{
    if (editor == m_editor)
        return;
    if (m_editor) {
        const bool shown = m_shown;
        m_shown = false;
        updateMarks(); // takes this editor's marks off
        m_shown = shown;
        m_editor->viewport()->removeEventFilter(this);
    }
    for (const QMetaObject::Connection &connection : qAsConst(m_editorConnections))
        disconnect(connection);
    m_editorConnections.clear();
    m_editor = editor;
    m_viewport = editor ? editor->viewport() : nullptr;
    m_marksStale = true;
    if (!editor)
        return;
    editor->viewport()->installEventFilter(this);
    m_editorConnections << connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, &FindMarks::scheduleUpdate)
                        << connect(editor->verticalScrollBar(), &QScrollBar::rangeChanged, this, &FindMarks::scheduleUpdate)
                        << connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                                   &FindMarks::scheduleUpdate)
                        << connect(editor->document(), &QTextDocument::contentsChange, this,
                                   [this](int, int removed, int added) {
                                       if (removed || added) {
                                           m_marksStale = true;
                                           scheduleUpdate();
                                       }
                                   })
                        // The editor scrolls itself to the cursor with its
                        // scroll bar's signals blocked; it asks for a repaint
                        // then, as on every change of what is shown.
                        << connect(editor, &QPlainTextEdit::updateRequest, this, &FindMarks::scheduleUpdate);
    scheduleUpdate();
}

void FindMarks::setQuery(const TextSearch::Query &query)
{
    if (sameQuery(query, m_query))
        return;
    m_query = query;
    m_countValid = false;
    m_marksStale = true;
    scheduleUpdate();
}

QString FindMarks::positionText(const QTextCursor &match, const TextSearch::DocumentText *text)
{
    if (!match.hasSelection())
        return QString();
    watchDocument(match.document());
    if (!m_countValid) {
        m_positions = TextSearch::matchPositions(match.document(), m_query, countLimit, text);
        m_countValid = true;
    }
    return matchPositionText(m_positions, match.selectionStart());
}

void FindMarks::updateNow()
{
    m_marksStale = true;
    updateMarks();
}

bool FindMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show)
            setShown(true);
        else if (event->type() == QEvent::Hide)
            setShown(false);
    } else if (watched == m_viewport && event->type() == QEvent::Resize) {
        m_marksStale = true;
        scheduleUpdate();
    }
    return QObject::eventFilter(watched, event);
}

void FindMarks::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_marksStale = true;
    updateMarks();
}

void FindMarks::scheduleUpdate()
{
    if (m_shown && m_editor)
        m_pending.start();
}

// The matches from the first visible character to the last, as extra
// selections of the editor beside those others have set.
void FindMarks::updateMarks()
{
    m_pending.stop();
    if (!m_editor)
        return;
    QList<QTextEdit::ExtraSelection> selections;
    const bool hadMarks = !SelectionLayers::layer(m_editor, SelectionLayers::FindMarks).isEmpty();
    const bool marking = m_shown && !m_query.isEmpty() && m_query.isValid();
    if (!marking) {
        m_marksStale = true;
        if (!hadMarks)
            return;
    }
    if (marking) {
        QTextDocument *document = m_editor->document();
        const QRect view = m_editor->viewport()->rect();
        const int first = m_editor->cursorForPosition(view.topLeft()).position();
        const int last = m_editor->cursorForPosition(view.bottomRight()).position();
        // Most repaints (the cursor blinking, the marks themselves) show the
        // same text as before.
        if (!m_marksStale && first == m_markedFirst && last == m_markedLast)
            return;
        m_marksStale = false;
        m_markedFirst = first;
        m_markedLast = last;
        const QTextBlock end = document->findBlock(last).next();
        const QTextCharFormat format = markFormat();
        int marks = 0;
        for (QTextBlock block = document->findBlock(first); block.isValid() && block != end && marks < markLimit;
             block = block.next()) {
            const QString line = block.text();
            const int from = block.contains(first) ? qMax(0, first - block.position() - lookBack) : 0;
            const int to = block.contains(last) ? last - block.position() : line.size();
            int length = 0;
            for (int at = m_query.indexIn(line, from, &length); at >= 0 && at <= to && marks < markLimit;
                 at = m_query.indexIn(line, at + length, &length, true)) {
                QTextEdit::ExtraSelection selection;
                selection.cursor = QTextCursor(document);
                selection.cursor.setPosition(block.position() + at);
                selection.cursor.setPosition(block.position() + at + length, QTextCursor::KeepAnchor);
                selection.format = format;
                selections.append(selection);
                ++marks;
            }
        }
    }
    SelectionLayers::setLayer(m_editor, SelectionLayers::FindMarks, selections);
}

void FindMarks::watchDocument(QTextDocument *document)
{
    if (document == m_countedDocument)
        return;
    disconnect(m_countedConnection);
    m_countedDocument = document;
    m_countValid = false;
    // Colouring changes no text and sends no contentsChange with characters.
    m_countedConnection = connect(document, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed || added)
            m_countValid = false;
    });
}

QString matchPositionText(const TextSearch::MatchPositions &positions, int matchStart)
{
    const QVector<int> &starts = positions.starts;
    const auto found = std::lower_bound(starts.begin(), starts.end(), matchStart);
    const QString total = positions.complete ? QStringLiteral("共 %1 个").arg(starts.size())
                                             : QStringLiteral("共超过 %1 个").arg(starts.size());
    if (found == starts.end() || *found != matchStart)
        return total;
    return QStringLiteral("第 %1 个，").arg(found - starts.begin() + 1) + total;
}
