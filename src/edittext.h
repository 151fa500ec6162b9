#ifndef EDITTEXT_H
#define EDITTEXT_H

#include <QString>
#include <QStringList>

// The text rewrites behind the editor's editing keys. Each takes the selected
// text (line breaks as "\n") and returns the text that replaces it.
namespace EditText {

// Ctrl+/: a line whose trimmed text starts with "//" loses that leading
// "//" (the blanks around it stay, and so does any later "//", as in a web
// address); any other line gets "//" in front. Toggling twice gives back the
// original lines.
QString toggleLineComments(const QString &selected);

// Ctrl+/ without a selection: the current line toggled as above, with the
// cursor's column moved along with the text it stood in.
struct LineEdit
{
    QString text;
    int column;
};
LineEdit toggleLineCommentAt(const QString &line, int column);

// Ctrl+*: strips "/*" and "*/" from a commented selection, otherwise wraps
// it in "/* ... */" (on lines of their own when the selection spans lines).
QString toggleBlockComment(const QString &selected);

// Tab: a tab in front of every selected line.
QString indentLines(const QString &selected);

// Shift+Tab: one level of indentation off the front of every line, a tab or
// else up to four blanks; lines without any stay as they are.
QString unindentLines(const QString &lines);
// How many characters unindentLines() takes off the front of this line.
int unindentWidth(const QString &line);

// 排版: every line re-indented with one tab per level of brace depth. A line
// whose trimmed text starts with "}" goes one level out, one that ends with
// "{" takes the lines after it one level in; the depth may go below 0, and
// such lines get no tabs. Returns the new lines (joined by "\n" they replace
// the selection).
QStringList reindentLines(const QString &selected);

// The white space a line starts with; empty for a blank line.
QString leadingWhitespace(const QString &line);

// Enter: a line break carrying over the indentation of the cursor's line,
// one tab deeper after a line that ends with "{".
QString lineBreakFor(const QString &line);

} // namespace EditText

#endif
