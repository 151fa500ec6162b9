#ifndef EDITTEXT_H
#define EDITTEXT_H

#include <QString>
#include <QStringList>
#include <QVector>

#include "indentation.h"

// The text rewrites behind the editor's editing keys. Each takes the selected
// text (line breaks as "\n") and returns the text that replaces it. A
// selection that ends right after a line break does not take in the line it
// ends on: that empty last part is left as it is.
namespace EditText {

// The comment markers of a language: those of C and C++ by default.
struct CommentMarkers
{
    // What Ctrl+/ writes in front of a line ("//", "#", "--").
    QString lineStart = QStringLiteral("//");
    // Where the language has no line comment (HTML, XML), Ctrl+/ wraps the
    // line in a block comment: "<!-- " in front and " -->" after it. Empty
    // for a line comment.
    QString lineEnd;
    // What Ctrl+* wraps a selection in; both empty where the language has
    // no block comment (shell, Python), and Ctrl+* toggles line comments.
    QString blockStart = QStringLiteral("/*");
    QString blockEnd = QStringLiteral("*/");
};

// Ctrl+/: a line whose trimmed text starts with the line marker loses that
// leading marker (the blanks around it stay, and so does any later marker,
// as in a web address); any other line gets the marker in front. With a
// wrapping pair a line counts as commented when its trimmed text starts
// with the opener and ends with the closer; it loses both, and the blank
// next to each inside the pair.
// Toggling twice gives back the original lines.
QString toggleLineComments(const QString &selected, const CommentMarkers &markers = CommentMarkers());

// Ctrl+/ without a selection: the current line toggled as above, with the
// cursor's column moved along with the text it stood in.
struct LineEdit
{
    QString text;
    int column;
};
LineEdit toggleLineCommentAt(const QString &line, int column, const CommentMarkers &markers = CommentMarkers());

// Ctrl+*: strips every block marker ("/*" and "*/") from a commented
// selection, otherwise wraps it in "/* ... */" (on lines of their own when
// the selection spans lines). Without block markers: toggleLineComments().
QString toggleBlockComment(const QString &selected, const CommentMarkers &markers = CommentMarkers());

// The functions that write indentation write one level as `indent` has it
// (a tab by default); a tab takes `tabWidth` columns.

// Tab: one level in front of every selected line.
QString indentLines(const QString &selected, const Indentation &indent = Indentation());
// Tab with nothing selected, the cursor after `before` on its line: a tab,
// or the blanks that reach the next level's column.
QString indentAt(const QString &before, const Indentation &indent = Indentation(), int tabWidth = 4);

// Shift+Tab: one level of indentation off the front of every line, a tab or
// else up to one level's columns of blanks; lines without any stay as they
// are.
QString unindentLines(const QString &lines, const Indentation &indent = Indentation(), int tabWidth = 4);
// How many characters unindentLines() takes off the front of this line.
int unindentWidth(const QString &line, const Indentation &indent = Indentation(), int tabWidth = 4);

// Where a scan of C-like code stands at the start of a line: inside a
// block comment, or inside a raw string literal that has not ended yet.
struct CodeState
{
    bool inBlockComment = false;
    // The text that ends the open raw string (")delim\""); empty when none.
    QString rawStringEnd;
};

// The braces of one line that count for indentation: those outside string
// and character literals and comments. `state` is where the line starts and
// becomes where the next one starts.
struct LineBraces
{
    int leadingClosers = 0; // "}" before any other code on the line
    int depthChange = 0;    // "{" minus "}"
    int lowestDepth = 0;    // the lowest the depth went along the line, 0 or below
};
// `brackets`, when given, gets the positions of the line's brackets ("(",
// ")", "[", "]", "{" and "}") outside literals and comments, in order.
LineBraces scanBraces(const QString &line, CodeState &state, QVector<int> *brackets = nullptr);

// 排版: whole lines re-indented with one level (`indent`) per level of brace
// depth. The first line that is not blank keeps its level (a level's
// columns to a level, a tab reaching the next multiple of `tabWidth`), and
// the lines after it follow
// from the braces counted by scanBraces(); a line that starts with "}" goes
// one level out for each of them. The depth may go below 0, and such lines
// get no tabs. Lines inside a raw string are data and stay as they are; a
// block comment's lines that start with "*" keep one blank before it.
// `state` is where the first line starts. Returns the new lines (joined by
// "\n" they replace the text).
QStringList reindentLines(const QString &lines, CodeState state = CodeState(),
                          const Indentation &indent = Indentation(), int tabWidth = 4);
// The indentation level of a line's leading white space, as above.
int indentLevel(const QString &line, const Indentation &indent = Indentation(), int tabWidth = 4);

// The white space a line starts with; empty for a blank line.
QString leadingWhitespace(const QString &line);

// Enter: a line break carrying over the indentation of the cursor's line,
// one level deeper (in front of it) after a line that ends with "{".
QString lineBreakFor(const QString &line, const Indentation &indent = Indentation());

// Enter with the cursor at `column` of `line` and nothing selected: the text
// to insert there and where the cursor goes in it. Right between "{" and
// "}", the cursor goes to a new line one level deeper and the "}" to the
// line after it, at the line's own indentation; elsewhere as lineBreakFor().
LineEdit lineBreakAt(const QString &line, int column, const Indentation &indent = Indentation());

} // namespace EditText

#endif
