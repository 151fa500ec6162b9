#ifndef GOTOLINE_H
#define GOTOLINE_H

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPlainTextEdit;
class QWidget;

// Going to a line: the "转到行…" command, and the positions the command line
// gives with a file (varnedit FILE:LINE[:COL], varnedit +LINE FILE).
// Lines and columns count from 1, as compilers name them.
namespace GoToLine {

struct Position
{
    int line = 0;   // 0: no position
    int column = 0; // 0: not given, the start of the line
    bool isValid() const { return line > 0; }
    bool operator==(const Position &other) const { return line == other.line && column == other.column; }
};

// "12" or "12:5", blanks around the numbers allowed; anything else (zero, a
// sign, letters) gives an invalid position.
Position parse(const QString &text);

struct FileRequest
{
    QString path;
    Position position;
    bool operator==(const FileRequest &other) const { return path == other.path && position == other.position; }
};

// The files the command-line arguments (the program path left out) name,
// each with where its cursor goes. "FILE:12" and "FILE:12:5" name FILE when
// FILE exists and the whole argument does not: a file whose own name ends in
// ":12" is opened as itself. "+12" or "+12:5" applies to the argument after
// it; as the last argument it is a file name when such a file exists and is
// dropped otherwise. `exists` tells whether a path names something on disk.
QList<FileRequest> fromArguments(const QStringList &args, const std::function<bool(const QString &)> &exists);

// Puts the editor's cursor at the position, kept within the text (a line
// past the end goes to the last line, a column past the end of its line to
// the end of that line), and scrolls it to the middle of the view.
void moveCursor(QPlainTextEdit *editor, Position position);

// The "转到行" dialog, offering the cursor's line; an invalid position when
// the user cancels or gives no line.
Position ask(QWidget *parent, int currentLine, int lineCount);

} // namespace GoToLine

#endif
