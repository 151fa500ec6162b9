#ifndef EDITORSETTINGS_H
#define EDITORSETTINGS_H

#include <QColor>
#include <QFont>
#include <QString>

// How the editor's font and colours are written in the settings store.
namespace EditorSettings {

// "family,pointSize,weight,italic". An empty text means the application font;
// missing fields keep QFont's defaults, fields that are no number read as 0.
QFont fontFromString(const QString &value);

// A packed colour holds red in bits 0-7, green in 8-15 and blue in 16-23.
QColor intToColor(int value);

} // namespace EditorSettings

#endif
