#ifndef OUTPUTPANE_H
#define OUTPUTPANE_H

#include <QString>

class QUrl;

// What the output pane shows of a run, as HTML pieces for
// QTextEdit::insertHtml, and how its location links are read back.
// Process text is shown as written: it is HTML-escaped and its blanks and
// tabs are kept, then every "\n" becomes "<br>".
namespace OutputPane {

// A piece of standard output, followed by one extra line break.
QString outputHtml(const QString &text);

// A piece of standard error. Compiler locations ("file:line:column: error:"
// of gcc, "file:line: error:" of javac) become links to that place; any
// other "error:" is marked as a link with an empty target, which moves
// nothing.
QString errorHtml(const QString &text);

// The C/C++ compiler's standard error: only its error locations are links.
QString compilerErrorHtml(const QString &text);

// A line of plain text of the run's own (a command it starts).
QString lineHtml(const QString &text);

// The line shown when a program could not be started.
QString failedToStartHtml(const QString &program, const QString &reason);

// A location link's target, read back.
struct Location
{
    bool valid = false;
    QString file;
    int line = 0;
    int column = 0; // 1 when the compiler named no column
};
Location parseLocation(const QString &target);
// The target text of a clicked link as the pane hands it on.
QString targetText(const QUrl &url);

} // namespace OutputPane

#endif
