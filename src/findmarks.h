#ifndef FINDMARKS_H
#define FINDMARKS_H

#include "textsearch.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QPlainTextEdit;
class QTextDocument;

// The find term seen in the editor: every match in the visible part of the
// active editor is marked while a window (the find dialog) is shown, and a
// found match is told as "第 N 个，共 M 个" of the document's matches. Only
// the visible lines are searched for the marks, again after scrolling,
// resizing or editing; the document's matches are counted once per term and
// edit, and no further than a limit.
class FindMarks : public QObject
{
    Q_OBJECT

public:
    // Matches counted at most; beyond, the count says "超过".
    static const int countLimit = 100000;
    // Marks drawn at most at once, for a view full of matches.
    static const int markLimit = 5000;

    explicit FindMarks(QObject *parent = nullptr);

    // Marks shown while `window` is visible, and taken off when it hides.
    void followVisibility(QWidget *window);
    // The editor whose view is marked; nullptr for none.
    void setEditor(QPlainTextEdit *editor);
    // The term to mark and count; an empty or invalid query marks nothing.
    void setQuery(const TextSearch::Query &query);
    bool isShown() const { return m_shown; }

    // Which of its document's matches `match` selects, as the status bar
    // says it; empty when `match` selects nothing. The matches are counted
    // in `text` when given (the text of the match's document).
    QString positionText(const QTextCursor &match, const TextSearch::DocumentText *text = nullptr);

    // The marks of the view brought up to date now rather than from the
    // event loop.
    void updateNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setShown(bool shown);
    void scheduleUpdate();
    void updateMarks();
    void watchDocument(QTextDocument *document);

    QPointer<QPlainTextEdit> m_editor;
    // The editor's viewport, compared by address only: its resize events
    // come while the editor may be half destroyed already.
    QObject *m_viewport = nullptr;
    QPointer<QWidget> m_window;
    QList<QMetaObject::Connection> m_editorConnections;
    TextSearch::Query m_query;
    bool m_shown = false;
    QTimer m_pending;
    // What the marks were made for: the first and last visible positions,
    // and whether the text, the term or the editor changed since.
    int m_markedFirst = -1;
    int m_markedLast = -1;
    bool m_marksStale = true;

    // The count, for m_countedDocument while it is unchanged.
    QPointer<QTextDocument> m_countedDocument;
    QMetaObject::Connection m_countedConnection;
    bool m_countValid = false;
    TextSearch::MatchPositions m_positions;
};

// "第 N 个，共 M 个", from where the match starts among the matches counted.
QString matchPositionText(const TextSearch::MatchPositions &positions, int matchStart);

#endif
