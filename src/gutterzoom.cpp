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

bool GutterZoom::isZoom(const QFont &held, const QFont &text)
{
    // A font in pixels has no zoom.
    if (text.pointSizeF() <= 0 || held.pointSizeF() <= 0)
        return false;
    QFont sameSize = held;
    sameSize.setPointSizeF(text.pointSizeF());
    // Compared by their description: fonts equal in it can differ in what
    // Qt resolved for them.
    return sameSize.toString() == text.toString() && sameSize.styleStrategy() == text.styleStrategy();
}

QFont GutterZoom::openingFont(const QFont &text)
{
    return text.pointSizeF() > 0 ? larger(text, spareSteps) : text;
}

QFont GutterZoom::widthFont(const QFont &held, const QFont &text, int lines)
{
    // Another font sets the width anew.
    if (!isZoom(held, text))
        return openingFont(text);
    const int width = LineNumberArea::widthFor(held, lines);
    if (width >= LineNumberArea::widthFor(text, lines)
        && width <= LineNumberArea::widthFor(larger(text, 2 * spareSteps), lines))
        return held;
    return larger(text, spareSteps);
}

QFont GutterZoom::numbersFont(const QFont &text, int width, int lines)
{
    if (text.pointSizeF() <= 0 || LineNumberArea::widthFor(text, lines) <= width)
        return text;
    QFont smaller = text;
    for (qreal size = text.pointSizeF() - 1; size >= 1; size -= 1) {
        smaller.setPointSizeF(size);
        if (LineNumberArea::widthFor(smaller, lines) <= width)
            break;
    }
    return smaller;
}
