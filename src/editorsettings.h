#ifndef EDITORSETTINGS_H
#define EDITORSETTINGS_H

#include "commandtemplate.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>

#include "textsearch.h"
#include "indentation.h"

class QSettings;

// Every key of the settings store, its default and how its value is
// written. The store is the INI file Varn/VarnEdit.conf in the user's
// configuration folder; all keys are at the top level.
namespace EditorSettings {

// Window geometry and tool-bar state: QWidget::saveGeometry and
// QMainWindow::saveState (version 0); empty by default.
extern const char *const geometryKey;     // "geometry"
extern const char *const windowStateKey;  // "windowState"
// The editor font as "family,pointSize,weight,italic"; empty: the system's
// fixed-width font at the application font's size.
extern const char *const fontKey;         // "Font"
// Packed colours of loaded documents' text (default white) and background
// (default black).
extern const char *const textColorKey;    // "ColorTextGeneral"
extern const char *const baseColorKey;    // "ColorBaseGeneral"
// Whether printed pages have line numbers (the check box "打印行号" of the
// print preview and the print dialog); true by default.
extern const char *const printLineNumbersKey; // "PrintLineNumbers"
// The run command's template of each kind of file, as typed in "运行命令";
// absent: the kind's default (CommandTemplate::defaultTemplate).
extern const char *const commandCKey;      // "CommandC"
extern const char *const commandCppKey;    // "CommandCpp"
extern const char *const commandPythonKey; // "CommandPython"
extern const char *const commandShellKey;  // "CommandShell"
extern const char *const commandJavaKey;   // "CommandJava"
// How many megabytes of a run's output the pane keeps (1 to 1024; default 4).
extern const char *const outputLimitKey;   // "OutputLimitMB"
// The find dialog's options "区分大小写", "全词匹配" and "正则表达式", as
// last ticked; all false by default.
extern const char *const findCaseSensitiveKey;      // "FindCaseSensitive"
extern const char *const findWholeWordsKey;         // "FindWholeWords"
extern const char *const findRegularExpressionKey;  // "FindRegularExpression"
// The files of "最近打开", newest first, as absolute paths (a list of at
// most 10); empty by default.
extern const char *const recentFilesKey;  // "RecentFiles"
// The documents open when the editor was last quit: their paths, each
// one's cursor as "line:column" (both from 1) and the index of the active
// one (-1: none of them). Empty by default.
extern const char *const sessionFilesKey;   // "SessionFiles"
extern const char *const sessionCursorsKey; // "SessionCursors"
extern const char *const sessionActiveKey;  // "SessionActive"
// "启动时恢复上次打开的文件": a start without files reopens them; true by
// default.
extern const char *const restoreSessionKey; // "RestoreSession"
// The view of every document: lines wrapped at the window's edge (true by
// default), blanks, tabs and line ends shown (false by default).
extern const char *const wordWrapKey;       // "WordWrap"
extern const char *const showWhitespaceKey; // "ShowWhitespace"
// The indentation of new documents and of files without indented lines:
// "tab" (the default) or the number of blanks, 2, 4 or 8.
extern const char *const indentationKey;    // "Indentation"
// How many columns a tab takes, 1 to 16; 4 by default.
extern const char *const tabWidthKey;       // "TabWidth"
// The 文件夹 panel: shown (false by default) and its width in pixels (240
// by default, at least 80).
extern const char *const folderPanelShownKey; // "FolderPanelShown"
extern const char *const folderPanelWidthKey; // "FolderPanelWidth"
// "高亮当前行": the cursor's line has a background of its own; true by
// default.
extern const char *const highlightCurrentLineKey; // "HighlightCurrentLine"
// "语言服务" in 设置: language servers check, complete and find the
// definitions of the documents of their languages; true by default.
extern const char *const languageServicesKey; // "LanguageServices"

// "family,pointSize,weight,italic". An empty text means defaultFont();
// missing fields keep QFont's defaults, fields that are no number read as 0.
QFont fontFromString(const QString &value);
QString fontToString(const QFont &font);
// The font of an empty "Font": the system's fixed-width font, at the size of
// the application font, so that code lines up.
QFont defaultFont();

// A packed colour holds red in bits 0-7, green in 8-15 and blue in 16-23;
// higher bits are ignored.
QColor intToColor(int value);
int colorToInt(const QColor &color);

// The values as stored, defaults filled in.
QFont font(const QSettings &settings);
QColor textColor(const QSettings &settings);
QColor baseColor(const QSettings &settings);
QByteArray geometry(const QSettings &settings);
QByteArray windowState(const QSettings &settings);
bool printLineNumbers(const QSettings &settings);
TextSearch::Options findOptions(const QSettings &settings);
bool wordWrap(const QSettings &settings);
bool languageServices(const QSettings &settings);
bool showWhitespace(const QSettings &settings);
bool highlightCurrentLine(const QSettings &settings);
Indentation indentation(const QSettings &settings);
int tabWidth(const QSettings &settings);

void setFont(QSettings &settings, const QFont &font);
void setTextColor(QSettings &settings, const QColor &color);
void setBaseColor(QSettings &settings, const QColor &color);
void setGeometry(QSettings &settings, const QByteArray &geometry);
void setWindowState(QSettings &settings, const QByteArray &state);
void setPrintLineNumbers(QSettings &settings, bool on);
void setFindOptions(QSettings &settings, const TextSearch::Options &options);

// Every language's template, defaults filled in; a template equal to its
// default is not stored, so that it follows the program's default.
CommandTemplate::Templates commandTemplates(const QSettings &settings);
void setCommandTemplates(QSettings &settings, const CommandTemplate::Templates &templates);
int outputLimitMB(const QSettings &settings);
void setOutputLimitMB(QSettings &settings, int megabytes);
void setWordWrap(QSettings &settings, bool on);
void setLanguageServices(QSettings &settings, bool on);
void setShowWhitespace(QSettings &settings, bool on);
void setHighlightCurrentLine(QSettings &settings, bool on);
void setIndentation(QSettings &settings, const Indentation &indentation);
void setTabWidth(QSettings &settings, int columns);
bool folderPanelShown(const QSettings &settings);
int folderPanelWidth(const QSettings &settings);
void setFolderPanelShown(QSettings &settings, bool on);
void setFolderPanelWidth(QSettings &settings, int pixels);

} // namespace EditorSettings

#endif
