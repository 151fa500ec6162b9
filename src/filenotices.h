#ifndef FILENOTICES_H
#define FILENOTICES_H

#include <QString>

// What the status bar and a document's tab say about its file: deleted or
// renamed on disk, not writable, mixing kinds of line breaks.
namespace FileNotices {

QString missingOnDisk();
QString unwritableFile();
// `message` followed by the notices that apply, in brackets.
QString withNotices(const QString &message, bool unwritable, const QString &lineEndingNotice);
// The tab's tool tip: the missing file first; empty when all is well.
QString tabTip(bool missing, bool unwritable);
// The status bar's text while the active document's file is missing.
QString missingMessage(const QString &path);

} // namespace FileNotices

#endif
