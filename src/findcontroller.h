#ifndef FINDCONTROLLER_H
#define FINDCONTROLLER_H

#include <QObject>
#include <QTextDocument>

#include <functional>

namespace TextSearch {
class Query;
}

class DialogFind;
class FindMarks;
class LargeEditor;
class MdiChild;
class QSettings;

// Find and replace: what the find dialog's fields and buttons do, and the
// term's matches marked in the active document. The search always acts on
// the active document, so the dialog can stay open while the user switches
// documents.
class FindController : public QObject
{
    Q_OBJECT

public:
    // `activeDocument` gives the document to search, nullptr for none; the
    // option boxes are kept in `settings`.
    FindController(DialogFind *dialog, QSettings &settings, std::function<MdiChild *()> activeDocument,
                   QObject *parent = nullptr);

    // The dialog opened to find (the selection becomes the term) or to
    // replace (a selection becomes the term, the replacement is typed next).
    void openForFind();
    void openForReplace();
    void find();
    void findPrevious();
    // F3 and Shift+F3: the term again without the dialog; with no term yet,
    // the dialog comes up for one.
    void findNext();
    void findPreviousAgain();
    void replace();
    void replaceAll();
    // The marks go with the active document.
    void followActiveDocument();
    // The active large document, nullptr for none: the commands act on it
    // when there is one (see LargeFind).
    void setLargeEditor(std::function<LargeEditor *()> activeLarge) { activeLargeEditor = std::move(activeLarge); }

signals:
    // What the status bar says about the last find or replace.
    void message(const QString &text);

private:
    MdiChild *loadedDocument() const;
    void showDialog();
    void focusForReplace();
    bool validQuery(TextSearch::Query *query);
    void findInActiveDocument(QTextDocument::FindFlags flags);
    // The command went to the active large document.
    bool findInLarge(bool backward);

    DialogFind *dialogFind;
    QSettings &settings;
    std::function<MdiChild *()> activeDocument;
    std::function<LargeEditor *()> activeLargeEditor = [] { return nullptr; };
    // The find term's matches marked in view and counted.
    FindMarks *findMarks;
};

#endif
