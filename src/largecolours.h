#ifndef LARGECOLOURS_H
#define LARGECOLOURS_H

#include <QScopedPointer>
#include <QString>
#include <QTextCharFormat>
#include <QVector>

#include "largelayout.h"

class QTextDocument;
class QSyntaxHighlighter;

// The colouring of the large-file view's shown lines: the pieces on the
// screen, from the top one down, go into a small document of their own with
// the editor's highlighter of the file's language attached (the C/C++ one
// or a KDE definition), starting from a clean state at the top; a comment
// opened above the screen is not seen. Only the shown pieces (each at most
// LargeLayout::pieceBytes) are ever coloured; plain text has no highlighter.
class LargeColours
{
public:
    LargeColours();
    ~LargeColours();

    // A language name of Languages; plain text or empty: no colouring.
    void setLanguage(const QString &name);
    bool isActive() const { return highlighter != nullptr; }

    // The formats of the pieces' glyphs, each piece a line following the
    // one before it: for each piece one index per glyph into formats()
    // (0 is the empty format). Kept while the pieces' text stays the same.
    const QVector<QVector<int>> &colour(const QVector<LargeLayout::Piece> &pieces);
    const QVector<QTextCharFormat> &formats() const { return table; }

private:
    int formatIndex(const QTextCharFormat &format);

    QScopedPointer<QTextDocument> document;
    QSyntaxHighlighter *highlighter = nullptr;
    QString lastText;
    QVector<QVector<int>> result;
    QVector<QTextCharFormat> table{QTextCharFormat()};
};

#endif
