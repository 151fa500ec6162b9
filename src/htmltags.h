#ifndef HTMLTAGS_H
#define HTMLTAGS_H

#include <QString>

// The rewrites behind the HTML tag tools. Each takes the selected text (line
// breaks as "\n") and returns the text that replaces it.
namespace HtmlTags {

// Every non-empty line wrapped in `open` and `close`, the lines joined by
// "\n"; an empty line vanishes with its line break.
QString wrapLines(const QString &selected, const QString &open, const QString &close);

QString paragraphs(const QString &selected);                 // <p>, "<br>" splitting lines
QString heading(const QString &selected, const QString &h);  // <h1> ... <h6>
QString tableRows(const QString &selected);                  // <tr>
QString tableCells(const QString &selected);                 // <td>
QString divs(const QString &selected, const QString &attributes);
QString bold(const QString &selected);                       // the whole selection in <b>
// Unwraps links when the selection holds "<a>" or "</a>", else wraps lines in
// "<a " + attributes + ">".
QString links(const QString &selected, const QString &attributes);
// Reduces image tags to their src when the selection holds "<img", else a
// new image tag with `source` as its src.
QString image(const QString &selected, const QString &source);
// Every tag removed, the text between the tags kept.
QString withoutTags(const QString &selected);
// The lines joined, white space simplified.
QString withoutLineBreaks(const QString &selected);
// "<br>", whatever was selected.
QString lineBreak(const QString &selected);

// The tag tools as one table: each main-window action, by its object name,
// and the rewrite it makes of the selection. `input` is the command line's
// text (the attributes of div and a, the src of img) and, for the heading
// box (the row "heading"), the tag name; the other tools leave it unused.
using Rewrite = QString (*)(const QString &selected, const QString &input);
struct Tool {
    const char *action;
    Rewrite rewrite;
};
// The rewrite of the tool of `action`; nullptr when no tool has that name.
Rewrite rewriteFor(const QString &action);

} // namespace HtmlTags

#endif
