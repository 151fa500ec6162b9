#ifndef INPUTLINE_H
#define INPUTLINE_H

#include <QObject>
#include <functional>

class QKeyEvent;
class QLineEdit;

// The keys of the output pane's input line, while it has the focus: they go
// to the line, none of them to the document through a window shortcut
// (Ctrl+I re-indenting, Ctrl+/ commenting, ...). Only the function keys
// (F5, Shift+F5, F12, ...), the menus' Alt keys and the window's commands
// that change no text (save, open, close, quit, switch the document) still
// reach the window.
// Esc gives the focus back (`leave`), Ctrl+D ends the program's input
// (`endInput`), Tab is a tab in the line.
class InputLineKeys : public QObject
{
public:
    InputLineKeys(QLineEdit *line, std::function<void()> leave, std::function<void()> endInput);

    // Whether a key pressed in the line is the window's rather than the
    // line's.
    static bool isWindowKey(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> leave;
    std::function<void()> endInput;
};

#endif
