#ifndef CURSORSTATUS_H
#define CURSORSTATUS_H

#include <QString>

// The status bar's cursor text: line and column of the cursor and the
// document's character count.
namespace CursorStatus {

// Where a document stands before its cursor first moves.
enum class Start {
    NewDocument, // "行,列：1,0"
    Preview,     // the run command's preview: the same with a trailing blank
};

// "行,列: <line>,<column>  字符数: <characters>"; the line counts from 1,
// the column from 0.
QString text(int line, int column, int characters);
// The text shown for a document just made, before its cursor moves.
QString atStart(Start kind);

} // namespace CursorStatus

#endif
