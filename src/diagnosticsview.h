#ifndef DIAGNOSTICSVIEW_H
#define DIAGNOSTICSVIEW_H

#include <QHash>
#include <QList>
#include <QObject>
#include <QTextCursor>

class MdiChild;
class LanguageServices;
class QPainter;
class QRect;

// A view's side of its document's diagnostics: wavy underlines (red for
// errors, yellow for warnings) in the editor's diagnostics layer, a mark
// in the gutter beside each line that has one, the message and its source
// for a tool tip, and the next and previous one from the cursor.
class DiagnosticsView : public QObject
{
    Q_OBJECT

public:
    DiagnosticsView(MdiChild *editor, LanguageServices *services);

    // "2 个错误，1 个警告"; empty without any.
    QString countText() const;
    int errorCount() const { return errors; }
    int warningCount() const { return warnings; }
    // The messages of the diagnostics at a place of the text, one a line,
    // each with its source: "use of undeclared identifier 'x'（clangd）".
    QString tipAt(int position) const;
    // The start of the first diagnostic after (before) the position,
    // round the end of the text; -1 when there is none.
    int next(int position) const;
    int previous(int position) const;

    static QString countText(int errors, int warnings);

signals:
    void changed();

private:
    void show();
    void paintMark(QPainter &painter, int line, const QRect &rect) const;

    struct Shown
    {
        QTextCursor range;
        int severity;
        QString tip;
    };
    MdiChild *editor;
    LanguageServices *services;
    QList<Shown> shown;
    // The most severe diagnostic of each line that has one.
    QHash<int, int> lineSeverity;
    int errors = 0;
    int warnings = 0;
};

#endif
