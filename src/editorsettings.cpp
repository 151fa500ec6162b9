#include "editorsettings.h"

#include <QApplication>
#include <QStringList>

namespace EditorSettings {

QFont fontFromString(const QString &value)
{
    if (value.isEmpty())
        return QApplication::font();
    const QStringList fields = value.split(QLatin1Char(','));
    // toInt() yields 0 for text that is no number, as the stored format wants.
    const int pointSize = fields.size() > 1 ? fields.at(1).toInt() : -1;
    const int weight = fields.size() > 2 ? fields.at(2).toInt() : -1;
    const bool italic = fields.size() > 3 && fields.at(3).toInt() != 0;
    return QFont(fields.at(0), pointSize, weight, italic);
}

QColor intToColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, 255);
}

} // namespace EditorSettings
