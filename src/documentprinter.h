#ifndef DOCUMENTPRINTER_H
#define DOCUMENTPRINTER_H

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>

class QPrinter;
class QTextDocument;

// Printing a document for white paper: each page gets a header with the
// file name and the page number and, when asked, line numbers in a gutter;
// colours too light for paper are darkened and Chinese is set in a
// Simplified Chinese face. The document itself, and so the screen, is left
// as it is.
namespace DocumentPrinter {

struct Options
{
    // Shown at the left of each page's header.
    QString title;
    // The theme's text colour: text coloured like it prints black.
    QColor themeText = Qt::black;
    bool lineNumbers = true;
};

// Paints `document` (with its highlighter's colours) on `printer`, the pages
// the printer asks for. A PDF file written this way has the real characters
// in its text layer (see unifyRadicals).
void print(const QTextDocument *document, QPrinter *printer, const Options &options);

// "第 2 页，共 5 页".
QString pageHeader(int page, int pages);

// The colour `color` is printed in: black for the theme's text colour;
// a colour with less than 4.5:1 contrast to white darkened to that contrast,
// keeping its hue and saturation; others unchanged.
QColor paperColor(const QColor &color, const QColor &themeText);

// The family fontconfig chooses for Simplified Chinese (lang zh-cn), or an
// empty text when no installed font covers it.
QString simplifiedChineseFamily();
// `font` with that family behind its own, so that Chinese characters, which
// the font's own family does not have, come from it.
QFont withSimplifiedChinese(const QFont &font);

// The CJK fonts draw many CJK radicals (U+2E80...U+2FDF) with the glyph of
// the ideograph they look like, and Qt's PDF writer names a glyph by the
// lowest character that maps to it, so 文, 行 and 页 would be copied and
// found as the radicals ⽂, ⾏ and ⻚. This rewrites the ToUnicode maps of a
// PDF written by Qt so that such glyphs stand for the ideograph the Chinese
// face draws them for (or, failing that, the ideograph a Kangxi radical is
// compatible with). Each code keeps its length, so the file's byte offsets
// stay valid. A run of ten or more glyphs mapped as one increasing range is
// left alone.
QByteArray unifyRadicals(const QByteArray &pdf);

} // namespace DocumentPrinter

#endif
