#ifndef SYMBOLLIST_H
#define SYMBOLLIST_H

#include "symbols.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class MdiChild;
class QComboBox;
class QTextDocument;
class QThread;

// The tool bar's symbol list: the active document's functions and classes
// in a drop-down; choosing one puts the cursor on it, and the list shows
// the one the cursor is in. The editor finds them by Symbols' rules on a
// thread of its own, a while after the last edit and only while the list
// is shown; symbols from elsewhere (a language server) take their place.
class SymbolList : public QObject
{
    Q_OBJECT

public:
    explicit SymbolList(QComboBox *combo, QObject *parent = nullptr);
    ~SymbolList() override;

    // The list follows this document (none: empty).
    void follow(MdiChild *child);
    // A document's symbols as another source gives them (a language
    // server's documentSymbol, in the document's lines): shown instead of
    // the editor's own until cleared, and given anew after each change.
    void setSymbols(QTextDocument *document, const QVector<Symbols::Symbol> &symbols);
    void clearSymbols(QTextDocument *document);
    // The view the list follows, and whether the list is on the screen.
    MdiChild *view() const;
    bool isShown() const;

    // What the list holds now.
    const QVector<Symbols::Symbol> &symbols() const { return shown; }
    // Finds the symbols again now; `asked`: the user opened the list, which
    // a long document waits for.
    void refresh(bool asked = false);

signals:
    // The list holds the symbols of the document's text as it is.
    void updated();
    // The list follows another view, or has come on the screen: another
    // source may give the symbols of its document now.
    void wanted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();
    bool isLong() const;
    void show(const QVector<Symbols::Symbol> &symbols);
    void showCursorSymbol();
    void choose(int index);
    void finishWorker();

    // (Gone before the list when the window closes.)
    QPointer<QComboBox> combo;
    // The combo as its event filter sees it: it also sees the events of the
    // combo's destruction, when it is no QComboBox any more.
    const QObject *filtered = nullptr;
    QPointer<MdiChild> child;
    QList<QMetaObject::Connection> connections;
    QTimer debounce;
    QThread *worker = nullptr;
    bool again = false;     // another pass once the running one ends
    bool againAsked = false; // that pass was asked for by opening the list
    bool stale = false;     // changed while the list was hidden
    int generation = 0;
    QHash<QTextDocument *, QVector<Symbols::Symbol>> given;
    QVector<Symbols::Symbol> shown;
};

#endif
