#include "fixedwidthfont.h"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace FixedWidthFont {

bool isFixedWidth(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('i'));
    for (const char c : {'M', '.', 'W'}) {
        if (metrics.horizontalAdvance(QLatin1Char(c)) != width)
            return false;
    }
    return width > 0;
}

QFont systemFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!isFixedWidth(font)) {
        font = QFont(QStringLiteral("monospace"));
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

} // namespace FixedWidthFont
