#ifndef DOCUMENTQUESTIONS_H
#define DOCUMENTQUESTIONS_H

#include <QByteArray>
#include <QString>

#include "documentfile.h"

class Document;
class QWidget;

// What a document's window asks or tells before and after the document
// reads, saves or follows its file (see Document): the questions of
// questions.h put to the user with `parent` as their window.
namespace DocumentQuestions {
// Whether `path` may be opened: a file too large is refused (and said so),
// a large one only after asking.
bool mayOpen(QWidget *parent, const QString &path);
// Tells what a read of `path` could not do (false) or lost.
bool tellRead(QWidget *parent, const QString &path, const QString &codecName, const DocumentFile::Read &read);
// Saves `document` under `fileName`, asking first what it needs asked.
bool save(QWidget *parent, Document *document, const QString &fileName);
// 保存编码, asking when the encoding loses characters.
bool setSaveEncoding(QWidget *parent, Document *document, const QByteArray &codec, bool byteOrderMark);
// Whether a change of the file on disk is read in: quietly without local
// changes, after asking with them; a file grown past the large-file size
// only after asking, past what the editor holds never. Declined (or too
// large), the document no longer follows its file until the next read or
// save.
bool mayReload(QWidget *parent, Document *document);
}

#endif
