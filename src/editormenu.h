#ifndef EDITORMENU_H
#define EDITORMENU_H

class Document;
class QMenu;
class QPlainTextEdit;
class QPoint;

namespace EditorMenu {
// The context menu of `editor`, which shows `document`, at `position`: Qt's
// own, with the keys of the window's 编辑 menu.
QMenu *create(QPlainTextEdit *editor, Document *document, const QPoint &position);
}

#endif
