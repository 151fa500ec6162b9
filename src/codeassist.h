#ifndef CODEASSIST_H
#define CODEASSIST_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "lspservertable.h"

class EditorAssist;
class LanguageServices;
class MdiChild;
class QLabel;
class QMdiArea;

// The window's side of the language services: each view gets its
// EditorAssist, the status bar the active document's count of errors and
// warnings, and the commands act on the active view: the next and the
// previous diagnostic (F8, Shift+F8), completion (Ctrl+Space), the
// definition of the name at the cursor (F2) and back (Alt+Left).
class CodeAssist : public QObject
{
    Q_OBJECT

public:
    // `showFile` opens a file or activates its window, and returns its
    // view (none when it could not be opened).
    CodeAssist(QMdiArea *area, std::function<MdiChild *(const QString &file)> showFile, bool enabled,
               const QList<LspServerTable::Server> &table = LspServerTable::standard(), QObject *parent = nullptr);

    LanguageServices *services() const { return languageServices; }
    // The status bar's "2 个错误，1 个警告".
    QLabel *countLabel() const { return count; }

    void attach(MdiChild *child);
    static EditorAssist *assistOf(const MdiChild *child);
    void setEnabled(bool on);

    void nextDiagnostic() { stepDiagnostic(true); }
    void previousDiagnostic() { stepDiagnostic(false); }
    void complete();
    void goToDefinition();
    void goBack();
    void shutDown();

signals:
    void message(const QString &text);

private:
    MdiChild *activeView() const;
    void stepDiagnostic(bool forward);
    void showCount();
    void jump(MdiChild *from, const QString &uri, int line, int character);
    void moveTo(MdiChild *view, int line, int character);

    struct Place
    {
        QPointer<MdiChild> view;
        QString path;
        int position;
    };
    QMdiArea *area;
    std::function<MdiChild *(const QString &)> showFile;
    LanguageServices *languageServices;
    QLabel *count;
    QList<Place> back;
};

#endif
