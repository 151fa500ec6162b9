#ifndef COMMANDTEMPLATE_H
#define COMMANDTEMPLATE_H

#include <QString>

// The command line's template for a document, chosen by its file extension.
// "%1" stands for the file name, "%2" (C and C++ only) for its base name.
namespace CommandTemplate {

// The template for a file with the extension `suffix` (any case) and the
// text `text`; `current` is kept for an extension without a template.
QString forDocument(const QString &suffix, const QString &text, const QString &current);

// Whether the template for this extension depends on the text.
bool readsText(const QString &suffix);

} // namespace CommandTemplate

#endif
