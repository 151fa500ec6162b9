#ifndef GUTTERZOOM_H
#define GUTTERZOOM_H

#include <QFont>

// How wide the line-number gutter stays through a zoom. A new width of the
// gutter is a new width of the text's view, for which Qt gives every line of
// the text a layout of its own again: with a long text that costs more than
// the zoom itself and holds memory per line. So the gutter starts with room
// for the first steps in; while the text's font only changes its size, the
// view holds the gutter's width through the steps, its numbers drawn smaller
// where they would not fit, and once the steps stop the gutter keeps its
// width as long as the numbers fit and it is not too much wider than they
// need; when it must change, it takes the width of a size a little larger,
// which the next steps in then fit.
namespace GutterZoom {
// Points of size the gutter reserves beyond the text's when it starts or
// changes width; it keeps a width of up to twice as many points more than
// needed.
constexpr int spareSteps = 2;
// How long after the last step of a zoom the gutter takes its new width.
constexpr int settleMs = 400;
// Whether the text's font `text` is only another size of `held` (a zoom).
bool isZoom(const QFont &held, const QFont &text);
// The font whose numbers set the gutter's width when the text starts in
// `text` (a new document, another font).
QFont openingFont(const QFont &text);
// The font whose numbers set the gutter's width for `lines` lines, after
// the text's font became `text` where the width was set by `held`.
QFont widthFont(const QFont &held, const QFont &text, int lines);
// The font the numbers of `lines` lines are drawn in, in a gutter `width`
// pixels wide: the text's, or a smaller size where that does not fit.
QFont numbersFont(const QFont &text, int width, int lines);
}

#endif
