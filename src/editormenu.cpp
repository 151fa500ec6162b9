#include "editormenu.h"

#include "document.h"
#include "editingkeys.h"
#include "textloader.h"

#include <QMenu>
#include <QPlainTextEdit>

#include <algorithm>

// The editor's own menu, which the caller shows and deletes. While a long
// file loads, its undo takes back what was typed meanwhile, and its
// select-all selects everything, as the keys do: both put the rest in first.
QMenu *EditorMenu::create(QPlainTextEdit *editor, Document *document, const QPoint &position)
{
    QMenu *menu = editor->createStandardContextMenu(position);
    // The entries show the keys of the 编辑 menu: Qt leaves out the keys the
    // window has shortcuts for, and would give redo another one.
    static const struct {
        const char *name;
        const char *key;
    } editKeys[] = {{"edit-undo", "Ctrl+Z"}, {"edit-cut", "Ctrl+X"}, {"edit-copy", "Ctrl+C"}, {"edit-paste", "Ctrl+V"}};
    for (QAction *standard : menu->actions()) {
        const QString name = standard->objectName();
        if (name == QLatin1String("edit-redo")) {
            standard->setShortcuts(EditingKeys::redoKeys());
        } else {
            const auto entry = std::find_if(std::begin(editKeys), std::end(editKeys),
                                            [&name](const auto &e) { return name == QLatin1String(e.name); });
            if (entry == std::end(editKeys))
                continue;
            standard->setShortcut(QKeySequence(QLatin1String(entry->key)));
        }
        // A key Qt wrote into the text would stand in for the one set here.
        standard->setText(standard->text().section(QLatin1Char('\t'), 0, 0));
    }
    if (TextLoader *loader = document->loader()) {
        for (QAction *standard : menu->actions()) {
            const QString name = standard->objectName();
            const bool undo = name == QLatin1String("edit-undo");
            if (!undo && name != QLatin1String("select-all"))
                continue;
            auto *action = new QAction(standard->icon(), standard->text(), menu);
            action->setObjectName(name);
            action->setShortcut(standard->shortcut());
            action->setEnabled(undo ? loader->editedMeanwhile() && !editor->isReadOnly() : standard->isEnabled());
            QObject::connect(action, &QAction::triggered, editor, [editor, document, undo] {
                document->finishLoading();
                if (undo)
                    editor->undo();
                else
                    editor->selectAll();
            });
            menu->insertAction(standard, action);
            menu->removeAction(standard);
        }
    }
    return menu;
}
