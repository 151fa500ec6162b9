#ifndef EDITORTHEME_H
#define EDITORTHEME_H

#include <KSyntaxHighlighting/Theme>
#include <QTextCharFormat>

// The colours of the editor's highlighting, one look for every language:
// the C/C++ highlighter's formats, and the same formats for the text styles
// of the language definitions. Text and background are the document's own
// (its palette, from the theme settings): a style without colours of its
// own is an empty format.
namespace EditorTheme {

QTextCharFormat keyword();           // yellow, bold
QTextCharFormat className();         // white
QTextCharFormat singleLineComment(); // grey
QTextCharFormat multiLineComment();  // a darker grey
QTextCharFormat quotation();         // yellow
QTextCharFormat function();          // green, italic

// The background of the cursor's line and that of a matching pair of
// brackets, made from the document's background and text colours, so that
// they show on a dark theme and a light one alike.
QColor currentLine(const QColor &base, const QColor &text);
QColor bracketMatch(const QColor &base, const QColor &text);

// The format of a text style of a language definition.
QTextCharFormat forStyle(KSyntaxHighlighting::Theme::TextStyle style);

} // namespace EditorTheme

#endif
