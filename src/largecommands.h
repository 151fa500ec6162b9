#ifndef LARGECOMMANDS_H
#define LARGECOMMANDS_H

#include <QObject>

class DocumentManager;
class LargeEditor;
class QLabel;
class QMdiSubWindow;
class QWidget;

// The main window's commands and status bar when the active document is a
// large one (a LargeEditor): each command returns true when it took the
// command (the active window is a large document), so that the window's
// slot ends there. What a large document cannot do says so in the status
// bar.
class LargeCommands : public QObject
{
    Q_OBJECT

public:
    // The status labels: message, cursor, encoding, indentation.
    LargeCommands(DocumentManager *documents, QWidget *window, QLabel *message, QLabel *cursor, QLabel *encoding,
                  QLabel *indentation);

    LargeEditor *active() const;

    // The status bar for a newly active window; false for another kind.
    bool show(QMdiSubWindow *window);
    // A new large document's signals to the status bar.
    void wire(LargeEditor *editor);

    bool save();
    bool saveAs();
    bool undo();
    bool redo();
    bool cut();
    bool copy();
    bool paste();
    bool zoom(int steps);
    bool resetZoom();
    bool goToLine();
    // F5: the file on disk, saved first when modified; false when the
    // active document is no large one, else the file to run in *path
    // (empty when the save failed).
    bool run(QString *path);
    // A command the large-file mode does not offer: "大文件模式下不可用".
    bool unavailable(const QString &what = QString());

private:
    void showCursor(LargeEditor *editor);

    DocumentManager *documents;
    QWidget *window;
    QLabel *messageLabel;
    QLabel *cursorLabel;
    QLabel *encodingLabel;
    QLabel *indentationLabel;
};

#endif
