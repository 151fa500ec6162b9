#ifndef TRANSLATIONS_H
#define TRANSLATIONS_H

class QCoreApplication;

// Qt's own texts (the buttons of message boxes, the file, font, colour and
// print dialogs, the editor's context menu) in the user's language, from
// the translations Qt installs; where Qt has none for that language, in
// Simplified Chinese, the language of the editor's own texts.
namespace Translations {

// Installs the translator on the application, which keeps it. False when
// not even the Simplified Chinese catalogue was found.
bool installQtTranslations(QCoreApplication *app);

} // namespace Translations

#endif
