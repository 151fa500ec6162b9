#ifndef EDITINGKEYS_H
#define EDITINGKEYS_H

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QTextCursor>

#include "edittext.h"
#include "indentation.h"

class QKeyEvent;
class QPlainTextEdit;

// The source-code editing keys of a plain-text editor: bracket pairs that
// the closer steps over, line and block comments (Ctrl+/, Ctrl+*), Tab and
// Shift+Tab on the selected lines, Enter that keeps the indentation, and
// the re-indent command. The text rules are the pure functions of
// EditText; this class applies them to the editor's cursor and selection.
// It works on the cursor, so a read-only editor is changed as well.
class EditingKeys
{
public:
    explicit EditingKeys(QPlainTextEdit *editor);

    // Handles `e` when it is one of the editing keys; false when the
    // editor's own handling applies.
    bool keyPress(QKeyEvent *e);
    // 排版: the selected lines re-indented by brace depth, one undo step.
    void reindent();

    // What Tab, Shift+Tab, Enter and 排版 write for one level (a tab by
    // default), and how many columns a tab takes (4 by default).
    Indentation indentation() const { return indent; }
    void setIndentation(const Indentation &indentation) { indent = indentation; }
    int tabWidth() const { return tabColumns; }
    void setTabWidth(int columns) { tabColumns = qMax(1, columns); }

    // What Ctrl+/ and Ctrl+* write: the document's language's comment
    // markers (those of C by default).
    EditText::CommentMarkers commentMarkers() const { return comments; }
    void setCommentMarkers(const EditText::CommentMarkers &markers) { comments = markers; }

    // The cursor's selected text with its line breaks as "\n".
    static QString plainSelection(const QTextCursor &cursor);
    // The keys of redo, Ctrl+Y first: the window's 重做 and the editor's own
    // menu show and take the same ones.
    static QList<QKeySequence> redoKeys();

private:
    QString selectedText() const;
    void insertText(const QString &text);
    void insertBracketPair(const QString &pair);
    bool isAutoCloser(const QTextCursor &closer) const;
    int autoCloserAt(int position) const;
    bool stepOverCloser(QChar closer);
    bool deleteEmptyPair();
    void toggleCurrentLineComment();
    void rewriteSelection(const QString &text);
    void insertLineBreak();
    QTextCursor selectedLines(const QTextCursor &cursor) const;
    void unindentSelection();

    QPlainTextEdit *editor;
    Indentation indent;
    int tabColumns = 4;
    EditText::CommentMarkers comments;
    // The closing brackets that typing an opener put in, each marked by a
    // cursor standing right before it.
    QList<QTextCursor> autoClosers;
};

#endif
