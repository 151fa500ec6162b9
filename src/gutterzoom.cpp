#include "gutterzoom.h"

#include "linenumberarea.h"

namespace {

QFont larger(const QFont &font, int points)
{
    QFont sized = font;
    sized.setPointSizeF(font.pointSizeF() + points);
    return sized;
}

} // namespace

QFont GutterZoom::widthFont(const QFont &held, const QFont &text, int lines)
{
    // A font in pixels has no zoom; another font sets the width anew.
    if (text.pointSizeF() <= 0 || held.pointSizeF() <= 0)
        return text;
    QFont sameSize = held;
    sameSize.setPointSizeF(text.pointSizeF());
    // Compared by their description: fonts equal in it can differ in what
    // Qt resolved for them.
    if (sameSize.toString() != text.toString() || sameSize.styleStrategy() != text.styleStrategy())
        return text;
    const int width = LineNumberArea::widthFor(held, lines);
    if (width >= LineNumberArea::widthFor(text, lines)
        && width <= LineNumberArea::widthFor(larger(text, 2 * spareSteps), lines))
        return held;
    return larger(text, spareSteps);
}
