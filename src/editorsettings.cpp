#include "editorsettings.h"
#include "fixedwidthfont.h"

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
const char *const commandCKey = "CommandC";
const char *const commandCppKey = "CommandCpp";
const char *const commandPythonKey = "CommandPython";
const char *const commandShellKey = "CommandShell";
const char *const commandJavaKey = "CommandJava";
const char *const outputLimitKey = "OutputLimitMB";
const char *const findCaseSensitiveKey = "FindCaseSensitive";
const char *const findWholeWordsKey = "FindWholeWords";
const char *const findRegularExpressionKey = "FindRegularExpression";
const char *const recentFilesKey = "RecentFiles";
const char *const sessionFilesKey = "SessionFiles";
const char *const sessionCursorsKey = "SessionCursors";
const char *const sessionActiveKey = "SessionActive";
const char *const restoreSessionKey = "RestoreSession";
const char *const wordWrapKey = "WordWrap";
const char *const showWhitespaceKey = "ShowWhitespace";
const char *const indentationKey = "Indentation";
const char *const tabWidthKey = "TabWidth";
const char *const folderPanelShownKey = "FolderPanelShown";
const char *const folderPanelWidthKey = "FolderPanelWidth";
const char *const highlightCurrentLineKey = "HighlightCurrentLine";
const char *const languageServicesKey = "LanguageServices";

namespace {
const int defaultTextColor = 0xFFFFFF; // white
const int defaultBaseColor = 0;        // black
const int defaultOutputLimit = 4;

using CommandTemplate::Language;
const QList<QPair<Language, const char *>> &commandKeys()
{
    static const QList<QPair<Language, const char *>> keys = {
        {Language::C, commandCKey},           {Language::Cpp, commandCppKey},
        {Language::Python, commandPythonKey}, {Language::Shell, commandShellKey},
        {Language::Java, commandJavaKey},
    };
    return keys;
}
const int defaultTabWidth = 4;
const int maxTabWidth = 16;
} // namespace

QFont fontFromString(const QString &value)
{
    if (value.isEmpty())
        return defaultFont();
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

QFont defaultFont()
{
    QFont font = FixedWidthFont::systemFont();
    const QFont application = QApplication::font();
    if (application.pointSizeF() > 0)
        font.setPointSizeF(application.pointSizeF());
    else if (application.pixelSize() > 0)
        font.setPixelSize(application.pixelSize());
    return font;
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

TextSearch::Options findOptions(const QSettings &settings)
{
    TextSearch::Options options;
    options.caseSensitive = settings.value(findCaseSensitiveKey, false).toBool();
    options.wholeWords = settings.value(findWholeWordsKey, false).toBool();
    options.regularExpression = settings.value(findRegularExpressionKey, false).toBool();
    return options;
}

bool wordWrap(const QSettings &settings)
{
    return settings.value(wordWrapKey, true).toBool();
}

bool languageServices(const QSettings &settings)
{
    return settings.value(languageServicesKey, true).toBool();
}

bool showWhitespace(const QSettings &settings)
{
    return settings.value(showWhitespaceKey, false).toBool();
}

bool highlightCurrentLine(const QSettings &settings)
{
    return settings.value(highlightCurrentLineKey, true).toBool();
}

Indentation indentation(const QSettings &settings)
{
    return Indentation::fromSetting(settings.value(indentationKey).toString());
}

// A value that is no number or out of range gives the default.
int tabWidth(const QSettings &settings)
{
    const int columns = settings.value(tabWidthKey, defaultTabWidth).toInt();
    return columns >= 1 && columns <= maxTabWidth ? columns : defaultTabWidth;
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

CommandTemplate::Templates commandTemplates(const QSettings &settings)
{
    CommandTemplate::Templates templates;
    for (const auto &key : commandKeys())
        templates.insert(key.first,
                         settings.value(key.second, CommandTemplate::defaultTemplate(key.first)).toString());
    return templates;
}

void setCommandTemplates(QSettings &settings, const CommandTemplate::Templates &templates)
{
    for (const auto &key : commandKeys()) {
        const QString line = CommandTemplate::templateOf(templates, key.first);
        if (line == CommandTemplate::defaultTemplate(key.first))
            settings.remove(key.second);
        else
            settings.setValue(key.second, line);
    }
}

int outputLimitMB(const QSettings &settings)
{
    bool ok = false;
    const int value = settings.value(outputLimitKey, defaultOutputLimit).toInt(&ok);
    return ok && value >= 1 ? qMin(value, 1024) : defaultOutputLimit;
}

void setOutputLimitMB(QSettings &settings, int megabytes)
{
    settings.setValue(outputLimitKey, qBound(1, megabytes, 1024));
}

void setFindOptions(QSettings &settings, const TextSearch::Options &options)
{
    settings.setValue(findCaseSensitiveKey, options.caseSensitive);
    settings.setValue(findWholeWordsKey, options.wholeWords);
    settings.setValue(findRegularExpressionKey, options.regularExpression);
}

void setWordWrap(QSettings &settings, bool on)
{
    settings.setValue(wordWrapKey, on);
}

void setLanguageServices(QSettings &settings, bool on)
{
    settings.setValue(languageServicesKey, on);
}

void setShowWhitespace(QSettings &settings, bool on)
{
    settings.setValue(showWhitespaceKey, on);
}

void setHighlightCurrentLine(QSettings &settings, bool on)
{
    settings.setValue(highlightCurrentLineKey, on);
}

void setIndentation(QSettings &settings, const Indentation &indentation)
{
    settings.setValue(indentationKey, indentation.toSetting());
}

void setTabWidth(QSettings &settings, int columns)
{
    settings.setValue(tabWidthKey, columns);
}

bool folderPanelShown(const QSettings &settings)
{
    return settings.value(folderPanelShownKey, false).toBool();
}

int folderPanelWidth(const QSettings &settings)
{
    bool ok = false;
    const int pixels = settings.value(folderPanelWidthKey).toInt(&ok);
    return ok ? qMax(80, pixels) : 240;
}

void setFolderPanelShown(QSettings &settings, bool on)
{
    settings.setValue(folderPanelShownKey, on);
}

void setFolderPanelWidth(QSettings &settings, int pixels)
{
    settings.setValue(folderPanelWidthKey, qMax(80, pixels));
}

} // namespace EditorSettings
