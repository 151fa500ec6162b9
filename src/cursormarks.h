#ifndef CURSORMARKS_H
#define CURSORMARKS_H

#include <QObject>
#include <QTextCursor>

#include <functional>

class QPlainTextEdit;

// What an editor marks around its cursor: the line the cursor is on (when
// on) and the bracket beside the cursor with the one that matches it, each
// in its own layer of the editor's extra selections, in colours that
// follow the editor's text and background.
class CursorMarks : public QObject
{
    Q_OBJECT

public:
    // `codeBrackets` tells whether the text is C or C++, where brackets in
    // literals and comments do not count.
    CursorMarks(QPlainTextEdit *editor, std::function<bool()> codeBrackets);

    void setCurrentLineShown(bool on);
    bool currentLineShown() const { return lineShown; }
    // Marks the cursor's line and bracket anew.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markLine(bool force);
    void markBrackets();

    QPlainTextEdit *editor;
    std::function<bool()> codeBrackets;
    bool lineShown = true;
    // The line marked last, which a key typed on the same line keeps.
    QTextCursor markedLine;
    bool bracketsMarked = false;
};

#endif
