#ifndef EDITTEXT_H
#define EDITTEXT_H

#include <QString>

// The text rewrites behind the editor's editing keys. Each takes the selected
// text (line breaks as "\n") and returns the text that replaces it.
namespace EditText {

// Ctrl+/: a line whose trimmed text starts with "//" loses every "//";
// any other line gets "//" in front.
QString toggleLineComments(const QString &selected);

// Ctrl+*: strips "/*" and "*/" from a commented selection, otherwise wraps
// it in "/* ... */" (on lines of their own when the selection spans lines).
QString toggleBlockComment(const QString &selected);

// Tab: a tab in front of every selected line.
QString indentLines(const QString &selected);

// The white space a line starts with; empty for a blank line.
QString leadingWhitespace(const QString &line);

// Enter: a line break carrying over the indentation of the cursor's line,
// one tab deeper after a line that ends with "{".
QString lineBreakFor(const QString &line);

} // namespace EditText

#endif
