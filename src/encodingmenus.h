#ifndef ENCODINGMENUS_H
#define ENCODINGMENUS_H

#include <functional>

class MdiChild;
class QMenu;
class QWidget;

// The menus that choose a document's encoding and line ending, for the
// 文件 menu (the active document) and each tab's window menu (its own).
// `target` gives the document when an entry is chosen or the menu opens.
namespace EncodingMenus {

using Target = std::function<MdiChild *()>;

// "重新以编码打开": the encodings the editor reads, by script; `reopened`
// is told of each document read again.
QMenu *reopenMenu(QWidget *parent, Target target, std::function<void(MdiChild *)> reopened);
// "保存编码": what the document's saves write from now on.
QMenu *saveEncodingMenu(QWidget *parent, Target target);
// "换行符": the line ending the document's saves write.
QMenu *lineEndingMenu(QWidget *parent, Target target);

} // namespace EncodingMenus

#endif
