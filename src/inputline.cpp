#include "inputline.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

InputLineKeys::InputLineKeys(QLineEdit *line, std::function<void()> leave, std::function<void()> endInput)
    : QObject(line)
    , leave(std::move(leave))
    , endInput(std::move(endInput))
{
    line->installEventFilter(this);
}

bool InputLineKeys::isWindowKey(const QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return true;
    // Alt and a letter opens a menu, where the user chooses.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier)
        return true;
    for (QKeySequence::StandardKey command :
         {QKeySequence::Save, QKeySequence::SaveAs, QKeySequence::Open, QKeySequence::New, QKeySequence::Close,
          QKeySequence::Quit, QKeySequence::NextChild, QKeySequence::PreviousChild, QKeySequence::Find}) {
        if (event->matches(command))
            return true;
    }
    // The window's own keys for these, whatever the platform's are.
    const QKeySequence pressed(int(event->modifiers() & ~Qt::KeypadModifier) | key);
    for (const char *command : {"Ctrl+S", "Ctrl+Shift+S", "Ctrl+O", "Ctrl+N", "Ctrl+W", "Ctrl+Q", "Ctrl+F"}) {
        if (pressed == QKeySequence(QLatin1String(command)))
            return true;
    }
    return false;
}

bool InputLineKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepted: the key is delivered to the line, and no shortcut of
        // the window sees it.
        if (!isWindowKey(static_cast<QKeyEvent *>(event)))
            event->accept();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(int(key->modifiers() & ~Qt::KeypadModifier) | key->key());
        if (pressed == QKeySequence(Qt::Key_Escape)) {
            leave();
            return true;
        }
        if (pressed == QKeySequence(Qt::CTRL | Qt::Key_D)) {
            endInput();
            return true;
        }
        // A tab is input too, as in a terminal; the focus stays.
        if (pressed == QKeySequence(Qt::Key_Tab)) {
            if (auto *line = qobject_cast<QLineEdit *>(watched))
                line->insert(QStringLiteral("\t"));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
