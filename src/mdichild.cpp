#include "mdichild.h"

#include "documentfile.h"
#include "editorsettings.h"
#include "editingkeys.h"
#include "highlighter.h"
#include "htmlexport.h"
#include "htmltags.h"
#include "languagehighlighter.h"
#include "languages.h"
#include "textloader.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

MdiChild::MdiChild(QWidget *parent)
    : QPlainTextEdit(parent)
    , settings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
{
    // Room for the gutter until its width is first computed.
    setViewportMargins(50, 0, 0, 0);

    // The text carries no font of its own: it is shown in the document's
    // default font, which is the widget's. A zoom then changes that one font
    // and lays the text out again, where a font in every character's format
    // would be a format change of the whole text, coloured again.
    font = EditorSettings::font(settings);
    startFont = font;
    setFont(font);
    editingKeys.setIndentation(EditorSettings::indentation(settings));
    setTabWidth(EditorSettings::tabWidth(settings));
    setWordWrap(EditorSettings::wordWrap(settings));
    setShowWhitespace(EditorSettings::showWhitespace(settings));

    // Ctrl+/ and Ctrl+* write the comments of the language the text is in.
    connect(this, &MdiChild::languageChanged, this,
            [this] { editingKeys.setCommentMarkers(Languages::commentMarkers(language())); });
    connect(document(), &QTextDocument::contentsChanged, this, &MdiChild::contentsChange);
    // Text changes only: the highlighter's colouring passes contentsChanged
    // as well.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { keepLayoutsOfHugeLines(position, added); });

    file = new DocumentFile(this);
    connect(file, &DocumentFile::changed, this, &MdiChild::fileChangedOnDisk);
    connect(file, &DocumentFile::missingChanged, this, &MdiChild::fileMissingChanged);

    lineNumberArea = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::updateRequest, this, &MdiChild::updateLineNumberArea);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &MdiChild::updateLineNumberAreaWidth);
    // The margin fits the gutter from the start: a new, empty document has
    // no block count change that would fit it, and the rest of the reserved
    // room would show as a band of the widget's own colour.
    updateLineNumberAreaWidth(0);
}

// --- The document's file and state --------------------------------------

// The one writer of the document's file name and of its title. The disk
// watch follows the file last read or written (DocumentFile sets it anew
// after each, as a save replaces the file).
void MdiChild::setCurrentFile(const QString &fileName, const QString &untitledTitle)
{
    path = fileName;
    setWindowTitle(fileName.isEmpty() ? untitledTitle : QFileInfo(fileName).fileName() + QLatin1String("[*]"));
}

void MdiChild::newFile(const QString &title, const QString &text)
{
    setCurrentFile(QString(), title);
    if (!text.isEmpty())
        setPlainText(text);
    // Nothing of the user's is in it yet.
    setUnmodified();
}

void MdiChild::recoverText(const QString &text, const QString &missingFile,
                           const std::optional<TextFile::Format> &format)
{
    if (!missingFile.isEmpty())
        setCurrentFile(missingFile);
    finishLoading();
    QTextCursor all(document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(text);
    all.endEditBlock();
    if (format) {
        file->format = *format;
        scodec = QString::fromLatin1(format->codec).toUpper();
        otherEncodings.clear();
    }
    // The same text as the file's is still a document to be saved.
    markModified();
    if (format)
        emit fileFormatChanged();
}

// The document's flag and the window's mark are written together: the
// document's own flag too, since colouring the lines that come into view
// passes through contentsChange, which would show the mark again.
void MdiChild::markModified()
{
    if (loader)
        markedWhileLoading = true;
    document()->setModified(true);
    setWindowModified(true);
}

void MdiChild::setUnmodified()
{
    document()->setModified(false);
    setWindowModified(false);
}

bool MdiChild::hasUnsavedChanges() const
{
    return isWindowModified();
}

void MdiChild::contentsChange()
{
    // While a load goes on the history is off, and then Qt counts any
    // change as a modification, colouring too; only an edit of the user's
    // is one, and shows at once, or a change that marked the document
    // modified by itself. (Once the load is in, the loader makes those
    // edits again with the history on, and Qt's flag is right.)
    if (loader && !loader->isReplaying()) {
        const bool modified = loader->editedMeanwhile() || markedWhileLoading;
        if (document()->isModified() != modified)
            document()->setModified(modified);
    }
    // Every edit passes here; the window and its tab need to hear only of a
    // change of the mark.
    if (isWindowModified() != document()->isModified())
        setWindowModified(document()->isModified());
}

void MdiChild::setReadOnlyA(bool b)
{
    if (b == isReadOnly())
        return;
    setReadOnly(b);
    emit readOnlyChanged(b);
}

QColor MdiChild::intToColor(int value)
{
    return EditorSettings::intToColor(value);
}

// --- Colouring ----------------------------------------------------------

// A document is coloured by one highlighter at most: a second would colour
// every block twice.
ShownBlocksHighlighter *MdiChild::attachHighlighter()
{
    if (ShownBlocksHighlighter *existing = highlighter())
        return existing;
    if (languageName.isEmpty()) {
        languageName = Languages::cpp;
        emit languageChanged();
    }
    if (languageName == Languages::plainText)
        return nullptr;
    const KSyntaxHighlighting::Definition definition = Languages::definition(languageName);
    if (definition.isValid())
        return new LanguageHighlighter(definition, document());
    return new Highlighter(document());
}

ShownBlocksHighlighter *MdiChild::highlighter() const
{
    return document()->findChild<ShownBlocksHighlighter *>(QString(), Qt::FindDirectChildrenOnly);
}

QString MdiChild::language() const
{
    return languageName.isEmpty() ? Languages::plainText : languageName;
}

// The old highlighter takes its formats with it; the new one colours the
// whole document again (formats only where it is shown).
void MdiChild::setLanguage(const QString &name)
{
    if (name == language() && (highlighter() || name == Languages::plainText))
        return;
    finishLoading();
    languageName = name;
    delete highlighter();
    attachHighlighter();
    colorShownBlocks();
    emit languageChanged();
}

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

void MdiChild::colorEverything()
{
    if (ShownBlocksHighlighter *highlighter = this->highlighter())
        highlighter->colorEverything();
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
    if (loader && needsWholeText(e))
        finishLoading();
    else if (loader && textCursor().selectionEnd() >= document()->lastBlock().position())
        loader->completeLastLine();
    aboutToEdit();
    if (!editingKeys.keyPress(e))
        QPlainTextEdit::keyPressEvent(e);
}

// The editor's own menu. While a long file loads, its undo takes back what
// was typed meanwhile, and its select-all selects everything, as the keys
// do: both put the rest in first.
void MdiChild::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createStandardContextMenu(e->pos());
    // The entries show the keys of the 编辑 menu: Qt leaves out the keys the
    // window has shortcuts for, and would give redo another one.
    static const struct {
        const char *name;
        const char *key;
    } editKeys[] = {{"edit-undo", "Ctrl+Z"}, {"edit-cut", "Ctrl+X"}, {"edit-copy", "Ctrl+C"}, {"edit-paste", "Ctrl+V"}};
    for (QAction *standard : menu->actions()) {
        const QString name = standard->objectName();
        if (name == QLatin1String("edit-redo")) {
            standard->setShortcuts(EditingKeys::redoKeys());
        } else {
            const auto entry = std::find_if(std::begin(editKeys), std::end(editKeys),
                                            [&name](const auto &e) { return name == QLatin1String(e.name); });
            if (entry == std::end(editKeys))
                continue;
            standard->setShortcut(QKeySequence(QLatin1String(entry->key)));
        }
        // A key Qt wrote into the text would stand in for the one set here.
        standard->setText(standard->text().section(QLatin1Char('\t'), 0, 0));
    }
    if (loader) {
        for (QAction *standard : menu->actions()) {
            const QString name = standard->objectName();
            const bool undo = name == QLatin1String("edit-undo");
            if (!undo && name != QLatin1String("select-all"))
                continue;
            auto *action = new QAction(standard->icon(), standard->text(), menu);
            action->setObjectName(name);
            action->setShortcut(standard->shortcut());
            action->setEnabled(undo ? loader->editedMeanwhile() && !isReadOnly() : standard->isEnabled());
            connect(action, &QAction::triggered, this, [this, undo] {
                finishLoading();
                if (undo)
                    this->undo();
                else
                    selectAll();
            });
            menu->insertAction(standard, action);
            menu->removeAction(standard);
        }
    }
    aboutToEdit();
    menu->exec(e->globalPos());
    delete menu;
}

void MdiChild::inputMethodEvent(QInputMethodEvent *e)
{
    aboutToEdit();
    QPlainTextEdit::inputMethodEvent(e);
}

// A text moved by dragging is removed from the selection and put in where
// it is dropped, in one change: the lines from the one to the other are noted.
void MdiChild::dropEvent(QDropEvent *e)
{
    if (loader) {
        const int at = cursorForPosition(e->pos()).position();
        const QTextCursor cursor = textCursor();
        loader->aboutToEdit(qMin(at, cursor.selectionStart()), qMax(at, cursor.selectionEnd()));
    }
    QPlainTextEdit::dropEvent(e);
}

// --- HTML tag tools -----------------------------------------------------

// The selected text with its line breaks as "\n".
QString MdiChild::selectedText() const
{
    return EditingKeys::plainSelection(textCursor());
}

// Inserting an empty text changes nothing: the selection stays.
void MdiChild::insertAtCursor(const QString &text)
{
    if (text.isEmpty())
        return;
    finishLoading();
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
}

void MdiChild::insertP() { applyHtmlTool(QStringLiteral("action_p")); }
void MdiChild::insertH(QString h) { applyHtmlTool(QStringLiteral("heading"), h); }
void MdiChild::insertBR() { applyHtmlTool(QStringLiteral("action_br")); }
void MdiChild::insertB() { applyHtmlTool(QStringLiteral("action_b")); }
void MdiChild::insertTR() { applyHtmlTool(QStringLiteral("action_tr")); }
void MdiChild::insertTD() { applyHtmlTool(QStringLiteral("action_td")); }
void MdiChild::insertDIV(QString se) { applyHtmlTool(QStringLiteral("action_div"), se); }
void MdiChild::insertA(QString se) { applyHtmlTool(QStringLiteral("action_a"), se); }
void MdiChild::insertImg(QString se) { applyHtmlTool(QStringLiteral("action_img"), se); }
void MdiChild::deleteTag() { applyHtmlTool(QStringLiteral("action_deleteTag")); }
void MdiChild::deleteBR() { applyHtmlTool(QStringLiteral("action_deleteBR")); }

void MdiChild::applyHtmlTool(const QString &action, const QString &input)
{
    if (const HtmlTags::Rewrite rewrite = HtmlTags::rewriteFor(action))
        insertAtCursor(rewrite(selectedText(), input));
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
