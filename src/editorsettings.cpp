#include "editorsettings.h"

#include <QApplication>
#include <QSettings>
#include <QStringList>

namespace EditorSettings {

const char *const geometryKey = "geometry";
const char *const windowStateKey = "windowState";
const char *const fontKey = "Font";
const char *const textColorKey = "ColorTextGeneral";
const char *const baseColorKey = "ColorBaseGeneral";
const char *const printLineNumbersKey = "PrintLineNumbers";
const char *const recentFilesKey = "RecentFiles";
const char *const sessionFilesKey = "SessionFiles";
const char *const sessionCursorsKey = "SessionCursors";
const char *const sessionActiveKey = "SessionActive";
const char *const restoreSessionKey = "RestoreSession";

namespace {
const int defaultTextColor = 0xFFFFFF; // white
const int defaultBaseColor = 0;        // black
} // namespace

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

QString fontToString(const QFont &font)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(font.family())
        .arg(font.pointSize())
        .arg(font.weight())
        .arg(font.italic() ? 1 : 0);
}

QColor intToColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, 255);
}

int colorToInt(const QColor &color)
{
    return color.red() + color.green() * 256 + color.blue() * 65536;
}

QFont font(const QSettings &settings)
{
    return fontFromString(settings.value(fontKey).toString());
}

// A value that is no number reads as 0, black.
QColor textColor(const QSettings &settings)
{
    return intToColor(settings.value(textColorKey, defaultTextColor).toInt());
}

QColor baseColor(const QSettings &settings)
{
    return intToColor(settings.value(baseColorKey, defaultBaseColor).toInt());
}

QByteArray geometry(const QSettings &settings)
{
    return settings.value(geometryKey, QByteArray()).toByteArray();
}

QByteArray windowState(const QSettings &settings)
{
    return settings.value(windowStateKey, QByteArray()).toByteArray();
}

bool printLineNumbers(const QSettings &settings)
{
    return settings.value(printLineNumbersKey, true).toBool();
}

void setFont(QSettings &settings, const QFont &font)
{
    settings.setValue(fontKey, fontToString(font));
}

void setTextColor(QSettings &settings, const QColor &color)
{
    settings.setValue(textColorKey, colorToInt(color));
}

void setBaseColor(QSettings &settings, const QColor &color)
{
    settings.setValue(baseColorKey, colorToInt(color));
}

void setGeometry(QSettings &settings, const QByteArray &geometry)
{
    settings.setValue(geometryKey, geometry);
}

void setWindowState(QSettings &settings, const QByteArray &state)
{
    settings.setValue(windowStateKey, state);
}

void setPrintLineNumbers(QSettings &settings, bool on)
{
    settings.setValue(printLineNumbersKey, on);
}

} // namespace EditorSettings
