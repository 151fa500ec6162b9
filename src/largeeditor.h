#ifndef LARGEEDITOR_H
#define LARGEEDITOR_H

#include <QAbstractScrollArea>
#include <QFont>
#include <QSettings>

#include "edittext.h"
#include "largejournal.h"
#include "largelines.h"

class LargeColours;
class LargeDocument;

// The view of a file too big for the text classes (a LargeDocument): it
// draws the lines from the top row shown, fetching only the bytes it shows,
// with a gutter of line numbers ("…" below what the line scan has reached),
// a cursor and a selection as byte offsets, and the editing keys. A long
// line is drawn in wrapped pieces (LargeLines), so that no more than the
// shown part of it is ever laid out. The scroll bar goes by line once the
// lines are all known, and by byte position before (or while a line is
// longer than a few screens).
class LargeEditor : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit LargeEditor(QWidget *parent = nullptr);
    ~LargeEditor() override;

    // Opens the file; false with *error when it cannot be read.
    bool openFile(const QString &path, QString *error);
    // Opens the journal's file and makes its edits again; false with *error
    // when the file changed since (see LargeJournal).
    bool recover(const LargeJournal::Read &journal, QString *error);
    LargeDocument *document() const { return doc; }
    QString path() const;

    // --- The cursor ----------------------------------------------------------
    qint64 cursorPosition() const { return cursor; }
    qint64 anchorPosition() const { return anchor; }
    bool hasSelection() const { return cursor != anchor; }
    qint64 selectionStart() const { return qMin(cursor, anchor); }
    qint64 selectionEnd() const { return qMax(cursor, anchor); }
    // Moves the cursor (keeping the anchor: extends the selection) and
    // shows it.
    void setCursorPosition(qint64 offset, bool keepAnchor = false);
    void select(qint64 from, qint64 to);
    // The cursor to a line (from 1): the line's start once the scan knows
    // it, an estimate by byte position before.
    void goToLine(qint64 line);
    // The cursor's line (from 1) and whether it is exact.
    qint64 cursorLine(bool *exact = nullptr) const;
    // "行,列: …" for the status bar.
    QString cursorText() const;

    // --- Commands ------------------------------------------------------------
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    // The text typed at the cursor (replacing the selection), one undo step.
    void insertText(const QString &text);
    void zoomIn() { zoomBy(1); }
    void zoomOut() { zoomBy(-1); }
    void resetZoom();
    // A copy of more bytes than this asks first.
    static constexpr qint64 copyQuestionBytes = qint64(64) << 20;

    // Rows shown in the window.
    int visibleRows() const;
    // The offset of the first row shown.
    qint64 topOffset();

signals:
    void cursorMoved();
    // For the status bar.
    void message(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Left of the text, right of the gutter's numbers.
    static constexpr int textMargin = 4;
    // The view (largeeditor.cpp).
    void showOpened();
    void documentChanged(qint64 offset, qint64 removed, qint64 added);
    void fitGeometry();
    void updateScrollBar();
    bool scrollsByBytes() const;
    void takeScrollBarValue();
    void scrollRows(int rows);
    void ensureCursorVisible();
    LargeLines::Row rowAtY(int y, bool *below = nullptr);
    qint64 offsetAtPoint(const QPoint &point);
    int gutterWidth() const;
    void zoomBy(int steps);
    QString lineNumberText(qint64 line) const;

    // Editing (largeeditor_keys.cpp).
    bool handleMoveKey(QKeyEvent *event);
    bool handleEditKey(QKeyEvent *event);
    qint64 previousChar(qint64 offset) const;
    qint64 nextChar(qint64 offset) const;
    void replaceRange(qint64 from, qint64 to, const QByteArray &bytes, bool selectIt = false);
    bool refuseReadOnly();
    void newLine();
    void indentSelection(bool out);
    void toggleComments();
    // The selected whole lines: their range, as text with "\n" breaks.
    bool selectedLines(qint64 *from, qint64 *to, QString *text);
    QString textBefore(qint64 offset);

    QSettings settings;
    LargeDocument *doc;
    LargeLines lines;
    LargeLines::Row top;
    qint64 cursor = 0;
    qint64 anchor = 0;
    // The column Up and Down keep to; -1 for the cursor's own.
    qreal wantedColumn = -1;
    QFont startFont;
    qreal cellWidth = 8;
    int rowHeight = 16;
    int ascent = 12;
    // The byte scroll bar's unit is 2^shift bytes.
    int shift = 0;
    bool settingScrollBar = false;
    bool dragging = false;
    EditText::CommentMarkers markers;
    LargeColours *colours;
    // A line gone to before the scan reached it, and where the cursor was
    // put for it: once the lines are known, the cursor goes there exactly
    // unless the user moved it meanwhile.
    qint64 pendingLine = 0;
    qint64 pendingAt = -1;
};

#endif
