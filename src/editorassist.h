#ifndef EDITORASSIST_H
#define EDITORASSIST_H

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QTimer>

class CompletionPopup;
class DiagnosticsView;
class LanguageServices;
class MdiChild;

// What the language services add to one view: its diagnostics, the
// completion popup (Ctrl+Space, or after three letters of a name or ".",
// "->", "::"), the tool tip of what the mouse rests on for half a second,
// and Ctrl+click to ask for the definition under the mouse.
class EditorAssist : public QObject
{
    Q_OBJECT

public:
    EditorAssist(MdiChild *editor, LanguageServices *services);

    DiagnosticsView *diagnostics() const { return diagnosticsView; }
    CompletionPopup *popup() const { return completionPopup; }

    // Opens the popup for the word before the cursor: the server's
    // completions, or without one the document's words and the language's
    // keywords. An answer that comes after the cursor left that word, or
    // after a newer question, is dropped.
    void complete();

    // The language's keywords as its syntax definition lists them.
    static QStringList keywords(const QString &language, const QString &path);

    static const int hoverDelayMs = 500;

signals:
    // Ctrl+click: the cursor is on the name whose definition is wanted.
    void definitionWanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void typed(const QString &text);
    bool onName(const QPoint &point) const;
    void hover();
    void showTip(const QString &text);

    MdiChild *editor;
    LanguageServices *services;
    DiagnosticsView *diagnosticsView;
    CompletionPopup *completionPopup;
    int completionSerial = 0;
    int completionRequest = 0;
    int hoverSerial = 0;
    QTimer hoverTimer;
    QPoint hoverPoint;
};

#endif
