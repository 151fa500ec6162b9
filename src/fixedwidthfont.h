#ifndef FIXEDWIDTHFONT_H
#define FIXEDWIDTHFONT_H

#include <QFont>

// The fixed-width font that the editor and the output pane show text in,
// so that code and compiler caret lines line up.
namespace FixedWidthFont {

// Whether the font draws "i", "M", "." and "W" in the same width. Judged by
// what is drawn: fontconfig does not mark every fixed-width face as such
// (Noto Sans Mono has no spacing property), so QFontInfo::fixedPitch() is
// false for some of them.
bool isFixedWidth(const QFont &font);

// The system's fixed-width font; where that is not fixed-width as drawn
// (without a desktop Qt's X11 theme names the proportional application
// font), fontconfig's "monospace", which is fixed-width everywhere.
QFont systemFont();

} // namespace FixedWidthFont

#endif
