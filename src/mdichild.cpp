#include "mdichild.h"

#include "editormenu.h"
#include "gutterzoom.h"
#include "htmlexport.h"
#include "htmltags.h"
#include "languages.h"
#include "shownblockshighlighter.h"
#include "textloader.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTextBlock>

#include <algorithm>

MdiChild::MdiChild(QWidget *parent)
    : MdiChild(nullptr, parent)
{
}

MdiChild::MdiChild(Document *document, QWidget *parent)
    : QPlainTextEdit(parent)
    , settings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
{
    // Room for the gutter until its width is first computed.
    setViewportMargins(50, 0, 0, 0);
    showDocument(document ? document : new Document(this));

    // The text carries no font of its own: it is shown in the document's
    // default font, which is the widget's. A zoom then changes that one font
    // and lays the text out again, where a font in every character's format
    // would be a format change of the whole text, coloured again.
    font = EditorSettings::font(settings);
    startFont = font;
    gutterFont = GutterZoom::openingFont(font);
    gutterSettle.setSingleShot(true);
    gutterSettle.setInterval(GutterZoom::settleMs);
    connect(&gutterSettle, &QTimer::timeout, this, &MdiChild::settleGutter);
    setFont(font);
    doc->textDocument()->setDefaultFont(QWidget::font());
    editingKeys.setIndentation(doc->indentation());
    setTabWidth(EditorSettings::tabWidth(settings));
    setWordWrap(EditorSettings::wordWrap(settings));
    setShowWhitespace(EditorSettings::showWhitespace(settings));

    // Ctrl+/ and Ctrl+* write the comments of the language the text is in.
    connect(this, &MdiChild::languageChanged, this,
            [this] { editingKeys.setCommentMarkers(Languages::commentMarkers(language())); });
    if (document)
        editingKeys.setCommentMarkers(Languages::commentMarkers(language()));
    lineNumberArea = new LineNumberArea(
        this, [this] { return lineNumberAreaWidth(); }, [this](QPaintEvent *e) { lineNumberAreaPaintEvent(e); });
    connect(this, &QPlainTextEdit::updateRequest, this, &MdiChild::updateLineNumberArea);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &MdiChild::updateLineNumberAreaWidth);
    setUpFolding();
    // The margin fits the gutter from the start: a new, empty document has
    // no block count change that would fit it, and the rest of the reserved
    // room would show as a band of the widget's own colour.
    updateLineNumberAreaWidth(0);
}

MdiChild::~MdiChild()
{
    if (doc && doc->currentView() == this)
        doc->setView(nullptr);
}

// --- The document shown -------------------------------------------------

// The window follows its document's state; the first window of a document
// also lays out what its reads put in and asks about changes on disk.
void MdiChild::showDocument(Document *shown)
{
    doc = shown;
    setDocument(doc->textDocument());
    if (!doc->currentView())
        doc->setView(this);
    showPath();
    scodec = doc->encodingName();
    setReadOnly(doc->isReadOnly());
    setWindowModified(doc->isModified());
    connect(doc, &Document::pathChanged, this, &MdiChild::showPath);
    connect(doc, &Document::modifiedChanged, this, &MdiChild::contentsChange);
    connect(doc, &Document::readOnlyChanged, this, [this](bool on) {
        setReadOnly(on);
        emit readOnlyChanged(on);
    });
    connect(doc, &Document::fileFormatChanged, this, [this] {
        scodec = doc->encodingName();
        emit fileFormatChanged();
    });
    connect(doc, &Document::missingOnDiskChanged, this, &MdiChild::missingOnDiskChanged);
    connect(doc, &Document::languageChanged, this, [this] {
        colorShownBlocks();
        emit languageChanged();
    });
    connect(doc, &Document::indentationChanged, this, [this] {
        editingKeys.setIndentation(doc->indentation());
        emit indentationChanged();
    });
    connect(doc, &Document::pieceLoaded, this, [this] { wantedPlace.place(true); });
    connect(doc, &Document::loaded, this, &MdiChild::loadingFinished);
    if (doc->currentView() == this)
        connect(doc, &Document::changedOnDisk, this, &MdiChild::fileChangedOnDisk);
    // Text changes only: the highlighter's colouring passes contentsChanged
    // as well.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { keepLayoutsOfHugeLines(position, added); });
}

// The window's copy of the document's file name, and its title.
void MdiChild::showPath()
{
    path = doc->path();
    if (!path.isEmpty())
        setWindowTitle(QFileInfo(path).fileName() + QLatin1String("[*]"));
}

void MdiChild::setCurrentFile(const QString &fileName, const QString &untitledTitle)
{
    doc->setPath(fileName);
    showPath();
    if (fileName.isEmpty())
        setWindowTitle(untitledTitle);
}

void MdiChild::newFile(const QString &title, const QString &text)
{
    setCurrentFile(QString(), title);
    if (!text.isEmpty())
        setPlainText(text);
    // Nothing of the user's is in it yet.
    doc->setModified(false);
}

// The window's mark follows the document's (see Document::isModified).
void MdiChild::contentsChange()
{
    if (isWindowModified() != doc->isModified())
        setWindowModified(doc->isModified());
}

// --- Colouring ----------------------------------------------------------

// The highlighter gives formats to the shown blocks and a screen's worth
// around them (see Highlighter::setShownBlocks); asked on every scroll and
// repaint, as blocks come into view.
void MdiChild::colorShownBlocks()
{
    ShownBlocksHighlighter *highlighter = this->highlighter();
    if (!highlighter)
        return;
    const int lines = qMax(1, viewport()->height() / qMax(1, fontMetrics().lineSpacing())) + 1;
    const int margin = qMax(lines, 100);
    const int first = firstVisibleBlock().blockNumber();
    highlighter->setShownBlocks(first - margin, first + lines + margin);
}

void MdiChild::setColor(QPalette::ColorRole role, const QColor &color)
{
    QPalette p = palette();
    p.setColor(role, color);
    setPalette(p);
}

// --- Editing ------------------------------------------------------------

void MdiChild::reindent()
{
    finishLoading();
    editingKeys.reindent();
}

// A key that edits goes in where the user is, while a long file goes on
// loading (the loader makes the edit a step to undo once the file is in).
// Undo needs that done first; select-all and the end of the document need
// the whole text. Redo has nothing to redo meanwhile (undo puts the rest in
// first), and waits for nothing. A key on the last line that is in, which
// may go on in the rest of the file, gets that line whole first: Delete
// there joins the next line, Enter takes its indentation, as in the whole
// file.
bool MdiChild::needsWholeText(QKeyEvent *e)
{
    return e->matches(QKeySequence::Undo) || e->matches(QKeySequence::SelectAll)
           || e->matches(QKeySequence::MoveToEndOfDocument) || e->matches(QKeySequence::SelectEndOfDocument);
}

void MdiChild::keyPressEvent(QKeyEvent *e)
{
    if (loader() && needsWholeText(e))
        finishLoading();
    else if (loader() && textCursor().selectionEnd() >= document()->lastBlock().position())
        loader()->completeLastLine();
    aboutToEdit();
    if (!cursors.keyPress(e) && !editingKeys.keyPress(e))
        QPlainTextEdit::keyPressEvent(e);
}

// The editor's own menu (see EditorMenu).
void MdiChild::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = EditorMenu::create(this, doc, e->pos());
    cursors.adaptMenu(menu);
    aboutToEdit();
    menu->exec(e->globalPos());
    delete menu;
}

void MdiChild::inputMethodEvent(QInputMethodEvent *e)
{
    aboutToEdit();
    if (!cursors.inputMethod(e))
        QPlainTextEdit::inputMethodEvent(e);
}

// A text moved by dragging is removed from the selection and put in where
// it is dropped, in one change: the lines from the one to the other are noted.
void MdiChild::dropEvent(QDropEvent *e)
{
    if (loader()) {
        const int at = cursorForPosition(e->pos()).position();
        const QTextCursor cursor = textCursor();
        loader()->aboutToEdit(qMin(at, cursor.selectionStart()), qMax(at, cursor.selectionEnd()));
    }
    QPlainTextEdit::dropEvent(e);
}

// --- HTML tag tools -----------------------------------------------------

void MdiChild::applyHtmlTool(const QString &action, const QString &input)
{
    const HtmlTags::Rewrite rewrite = HtmlTags::rewriteFor(action);
    const QString text = rewrite ? rewrite(EditingKeys::plainSelection(textCursor()), input) : QString();
    // Inserting an empty text changes nothing: the selection stays.
    if (text.isEmpty())
        return;
    finishLoading();
    textCursor().insertText(text);
}

// The page is written in the locale's encoding, like a new document.
bool MdiChild::saveHTML(QString filepath)
{
    finishLoading();
    const QByteArray page = HtmlExport::pageBytes(toPlainText(), QFileInfo(filepath).baseName());
    QString error;
    if (DocumentFile::writeBytes(filepath, page, &error))
        return true;
    showFileError(filepath, error);
    return false;
}
