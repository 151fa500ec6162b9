#ifndef DOCUMENTMANAGER_H
#define DOCUMENTMANAGER_H

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <Qt>
#include <QString>
#include <QTimer>

#include "gotoline.h"

class LargeEditor;
class MdiChild;
class QMdiArea;
class QMdiSubWindow;
class QSettings;
class QWidget;
class Recovery;
namespace RecoveryJournal {
struct Replay;
}

// The one list of the open documents, each in a sub-window of the document
// area: it makes them (new, a named new file, open), opens a file at most
// once (a second open activates its window), saves them, closes them with
// the question about unsaved changes, and keeps the session, the recent
// files and the recovery journals in step with them. What the user sees of
// a change (status bar, title, command line) it leaves to the window that
// holds the area, through its signals.
class DocumentManager : public QObject
{
    Q_OBJECT

public:
    // `window` holds `area`: the parent of dialogs and of new documents.
    // `closeShortcut` is the close command's, which no sub-window's own
    // menu may take as well.
    DocumentManager(QMdiArea *area, QWidget *window, QSettings &settings, const QKeySequence &closeShortcut,
                    QObject *parent = nullptr);

    QList<MdiChild *> documents() const;
    MdiChild *activeDocument() const;
    static QMdiSubWindow *windowOf(MdiChild *child);
    // The view of a sub-window the commands act on: the document's one
    // view, or of a split the one the user was last in (see SplitView).
    static MdiChild *viewOf(const QMdiSubWindow *window);
    // Every view of every document, a split one's both.
    QList<MdiChild *> views() const;
    // The active document in two views (side by side for Qt::Horizontal),
    // back in one, the other of its two views to the keys.
    void splitActive(Qt::Orientation orientation);
    void unsplitActive();
    void switchActiveView();
    // The window of the document that holds this file, whatever spelling
    // of its path or link to it names it.
    QMdiSubWindow *windowFor(const QString &fileName) const;
    void activateDocumentWindow(QMdiSubWindow *window);
    // The window's tab tells of a missing or unwritable file.
    void showTabTip(QMdiSubWindow *window);

    MdiChild *createDocument();
    MdiChild *newDocument();
    // Opens a path (or "file://" URL) as a document, or activates the
    // window that holds that file already.
    void open(QString fileName);
    void openNamedNewFile(const QString &fileName);
    // The open dialog, starting at `startPath`, then open().
    void askAndOpen(const QString &startPath);

    bool saveDocument(MdiChild *child);
    bool saveDocumentAs(MdiChild *child);
    bool confirmClose(MdiChild *child);
    bool closeAllDocuments();
    // Closing the editor: every document closed with its question, the
    // session stored as it was before. False when the user keeps one open.
    bool closeAllForQuit();

    // The command line's files, or the last session when there are none.
    void openStartFiles(const QStringList &args);
    void restoreSession();
    void storeSession();
    void sessionChanged();
    // Unsaved changes an earlier run left behind, offered once at start.
    void offerRecovery();

    Recovery *recovery() const { return journals; }

    // The large documents (documentmanager_large.cpp): files over the
    // large-file size or with a huge line, in a LargeEditor each.
    LargeEditor *activeLargeEditor() const;
    QList<LargeEditor *> largeEditors() const;
    static bool opensLarge(const QString &path);
    bool saveLarge(LargeEditor *editor);
    bool saveLargeAs(LargeEditor *editor);
    // The holder is going: the area's windows and signals no longer reach
    // the list while they are deleted.
    void detach();

signals:
    // The window's last path and last dialog name.
    void pathChanged(const QString &path);
    void fileNameChosen(const QString &fileName);
    void documentCreated(MdiChild *child);
    // A second view of a document: its signals are wired as a document's.
    void viewCreated(MdiChild *view);
    // A new document shows its first cursor text.
    void newDocumentShown();
    // For the status bar: a message, or one with the file's notices.
    void message(const QString &text);
    void messageWithNotices(MdiChild *child, const QString &text);
    void transientMessage(const QString &text, int timeoutMs);
    void fileStateChanged(QMdiSubWindow *window);
    // The active document's title or modified mark changed.
    void titleChanged();
    // An activation the area's signals did not report.
    void activationHeldBack(QMdiSubWindow *window);
    void cursorChanged();
    // The other view of a split document is the one in use now, or the
    // split ended.
    void activeViewChanged();
    // The document was saved under a new name.
    void renamed(MdiChild *child);
    void largeEditorCreated(LargeEditor *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool writeDocument(MdiChild *child);
    void activateNeighbourOf(QMdiSubWindow *window);
    // The session and the window's path follow the active document.
    void followActivation(QMdiSubWindow *window);
    void sessionTimeout();
    bool recoverDocument(const RecoveryJournal::Replay &replay, QStringList *notes);
    // The journals of large documents left behind: offered with the others.
    QStringList largeLeftoverNames(const QStringList &files) const;
    bool recoverLarge(const QString &file, QStringList *notes);
    void goToIn(QMdiSubWindow *window, const GoToLine::Position &position);
    // With `journal`: its edits made again over the file (recovery).
    bool openLarge(const QString &path, const QByteArray &journal = QByteArray(), QString *error = nullptr);
    bool writeLarge(LargeEditor *editor, const QString &path);
    bool confirmCloseLarge(LargeEditor *editor);
    void largeFileChanged(LargeEditor *editor);

    QMdiArea *area;
    QWidget *host;
    QSettings &settings;
    QKeySequence closeShortcut;
    // The recovery journals of the open documents' unsaved changes.
    Recovery *journals;
    // The open files are stored a moment after they or the active one
    // change (see sessionChanged), not only when the editor quits.
    QTimer sessionStore;
    static const int sessionQuietMs = 1000;
    // A change came within the second after the last store.
    bool sessionPending = false;
    bool sessionFrozen = false;
};

#endif
