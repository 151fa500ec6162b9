#ifndef MDICHILD_H
#define MDICHILD_H

#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QTextCursor>
#include <QTimer>

#include "codefolding.h"
#include "document.h"
#include "documentquestions.h"
#include "editorsettings.h"
#include "editingkeys.h"
#include "gotoline.h"
#include "linenumberarea.h"
#include "multicursorcontroller.h"
#include "wantedplace.h"

class CursorMarks;
class FoldColumn;
class ShownBlocksHighlighter;
class TextLoader;

// The window of one document: shows a Document (its text, file and state),
// asks the user what the document needs decided, shows line numbers in a
// gutter and adds the source-code editing keys.
//
// The class is in sections, each implemented in its own file: the file's
// questions and the load's layout (mdichild_file.cpp), the colouring,
// editing and HTML tools (mdichild.cpp), the view (mdichild_view.cpp), the
// gutter and the zoom (mdichild_gutter.cpp).
class MdiChild : public QPlainTextEdit, private Document::View
{
    Q_OBJECT

public:
    explicit MdiChild(QWidget *parent = nullptr);
    // Another window of `document`, which stays its first window's.
    explicit MdiChild(Document *document, QWidget *parent = nullptr);
    ~MdiChild() override;

    // The document this window shows.
    Document *documentModel() const { return doc; }

    // --- The file ------------------------------------------------------------

    // The file this document belongs to; empty while it was never saved.
    // Kept as the document's (Document::path()).
    QString path;
    // The encoding the file is read and written in, upper-cased, as the
    // status bar shows it; kept as the document's.
    QString scodec;

    bool loadFile(QString filename);
    // A document of no file: a new one (the title "未命名[*]"), or one the
    // editor made, such as a Markdown preview, with its title and text.
    // It starts unmodified.
    void newFile(const QString &title = QStringLiteral("未命名[*]"), const QString &text = QString());
    // A document for a file that is not there yet, named after it: the
    // first save creates the file.
    void newFileAt(const QString &fileName);
    bool save() { return DocumentQuestions::save(this, doc, path); }
    // See Document.
    void recoverText(const QString &text, const QString &missingFile = QString(),
                     const std::optional<TextFile::Format> &format = std::nullopt)
    {
        doc->recoverText(text, missingFile, format);
    }
    // Saves under another name, which becomes the document's; when the
    // file cannot be written the document keeps its old name.
    bool saveAs(const QString &fileName) { return DocumentQuestions::save(this, doc, fileName); }
    // Reads the file again in another encoding, asking first when there are
    // unsaved changes; later saves write that encoding.
    void reopenWith(const QByteArray &codec);

    // 保存编码: later saves write this encoding, with a byte-order mark when
    // `byteOrderMark` (UTF-8, UTF-16 and UTF-32 only). An encoding that cannot write
    // every character of the text is only taken after asking; returns
    // whether it was taken. The document counts as changed.
    bool setSaveEncoding(const QByteArray &codec, bool byteOrderMark)
    {
        return DocumentQuestions::setSaveEncoding(this, doc, codec, byteOrderMark);
    }
    // The user is about to edit at the cursor or the selection: during a
    // load, the loader notes what stands there first (see TextLoader).
    void aboutToEdit();
    // A progressive load that waits for the editor to come into view for
    // the first time: it is out of sight, and only the first piece is in
    // (see TextLoader).
    bool isLoadWaiting() const;
    // Puts the cursor at a line and column (from 1, see GoToLine): at once
    // when that line is in, else as soon as the load brings it in, unless
    // the user moved the cursor meanwhile. Nothing more is loaded for it.
    void goTo(const GoToLine::Position &position) { wantedPlace.goTo(position, isLoading()); }
    // The cursor's line and column (from 1), or the place goTo() is still
    // to put it at.
    GoToLine::Position cursorPlace() const { return wantedPlace.cursorPlace(); }

    // The document's file and format (see Document).
    QString encodingLabel() const { return doc->encodingLabel(); }
    QList<QByteArray> encodingGuesses() const { return doc->encodingGuesses(); }
    TextFile::Format saveFormat() const { return doc->format(); }
    void setLineEnding(TextFile::LineEnding ending) { doc->setLineEnding(ending); }
    QString lineEndingNotice() const { return doc->lineEndingNotice(); }
    bool isMissingOnDisk() const { return doc->isMissingOnDisk(); }
    bool isFileUnwritable() const { return doc->isFileUnwritable(); }
    bool isLoading() const { return doc->isLoading(); }
    void finishLoading() { doc->finishLoading(); }
    QString textWhileLoading() const { return doc->textWhileLoading(); }
    bool journalBase(QByteArray *codec, std::shared_future<QByteArray> *digest) const
    {
        return doc->journalBase(codec, digest);
    }
    static bool hasHugeLine(const QString &text) { return Document::hasHugeLine(text); }

    // --- View ----------------------------------------------------------------

    // Lines wrap at the window's edge (a file with a huge line anywhere, at
    // word boundaries otherwise), or not at all.
    void setWordWrap(bool on);
    bool wordWrap() const;
    // Blanks, tabs and line ends drawn faintly over the text.
    void setShowWhitespace(bool on);
    bool showsWhitespace() const { return whitespaceShown; }
    // How many columns a tab takes on screen and for the indentation keys.
    void setTabWidth(int columns);
    int tabWidth() const { return editingKeys.tabWidth(); }
    // The extra cursors and the column selection (see MultiCursorController).
    const MultiCursorController &multiCursors() const { return cursors; }
    // The clipboard at every cursor while there are several (these hide
    // QPlainTextEdit's, for the window's 编辑 menu).
    void copy()
    {
        if (!cursors.copy())
            QPlainTextEdit::copy();
    }
    void cut()
    {
        if (!cursors.cut())
            QPlainTextEdit::cut();
    }
    void paste()
    {
        if (!cursors.paste())
            QPlainTextEdit::paste();
    }
    // See Document.
    Indentation indentation() const { return doc->indentation(); }
    void setIndentation(const Indentation &indentation) { doc->setIndentation(indentation); }
    // 重置缩放: the text back to the size of the font it started with.
    void resetZoom();

    // --- State ---------------------------------------------------------------

    // The text differs from its file (or the file is gone): closing asks,
    // running saves first.
    bool hasUnsavedChanges() const { return doc->isModified(); }

    // --- Colouring -----------------------------------------------------------

    // See Document.
    ShownBlocksHighlighter *attachHighlighter() { return doc->attachHighlighter(); }
    QString language() const { return doc->language(); }
    void setLanguage(const QString &name) { doc->setLanguage(name); }
    // Colours the blocks that were never shown, as for printing.
    void colorEverything() { doc->colorEverything(); }
    // Text (QPalette::Text) or background (QPalette::Base) colour.
    void setColor(QPalette::ColorRole role, const QColor &color);

    // --- Editing -------------------------------------------------------------

    // 排版: the selected lines re-indented by brace depth, one undo step.
    void reindent();

    // The HTML tag tools: each rewrites the selection in one undo step.
    void insertP() { applyHtmlTool(QStringLiteral("action_p")); }
    void insertH(QString h) { applyHtmlTool(QStringLiteral("heading"), h); }
    void insertBR() { applyHtmlTool(QStringLiteral("action_br")); }
    void insertB() { applyHtmlTool(QStringLiteral("action_b")); }
    void insertTR() { applyHtmlTool(QStringLiteral("action_tr")); }
    void insertTD() { applyHtmlTool(QStringLiteral("action_td")); }
    void insertDIV(QString se) { applyHtmlTool(QStringLiteral("action_div"), se); }
    void insertA(QString se) { applyHtmlTool(QStringLiteral("action_a"), se); }
    void insertImg(QString se) { applyHtmlTool(QStringLiteral("action_img"), se); }
    void deleteTag() { applyHtmlTool(QStringLiteral("action_deleteTag")); }
    void deleteBR() { applyHtmlTool(QStringLiteral("action_deleteBR")); }
    // The tool of that action, with `input` as its attributes or heading.
    void applyHtmlTool(const QString &action, const QString &input = QString());
    // Writes the text as an HTML page; shows the error and returns false
    // when the file cannot be written.
    bool saveHTML(QString filepath);

    // --- Gutter --------------------------------------------------------------

    // The line numbers' part of the gutter, the margin right of its numbers
    // included.
    int lineNumberAreaWidth();
    void lineNumberAreaPaintEvent(QPaintEvent *event);
    // The whole gutter: the line numbers and the fold markers' column.
    int gutterWidth() { return lineNumberAreaWidth() + foldColumnWidth(); }

    // --- Folding (mdichild_fold.cpp) -----------------------------------------

    // The regions of the text that fold, by its language.
    CodeFolding folding() const;
    // Ctrl+Shift+[ and Ctrl+Shift+]: the region at the cursor folded, the
    // folded line at the cursor unfolded.
    void foldAtCursor();
    void unfoldAtCursor();
    // 全部折叠 and 全部展开.
    void foldAll();
    void unfoldAll();
    // Unfolds what hides `block`. Every command that puts the cursor
    // somewhere (find, 转到行, the output's links, any jump) lands on a
    // shown line: the view reveals the cursor's line whenever it moves.
    void revealBlock(const QTextBlock &block);
    // 高亮当前行: the cursor's line in a background of its own.
    void setHighlightCurrentLine(bool on);
    bool highlightsCurrentLine() const;
    LineNumberArea *gutter() const { return lineNumberArea; }

signals:
    // The document's signals, once this window has followed them (see
    // Document); loaded() when a progressive load is complete.
    void loaded();
    void readOnlyChanged(bool readOnly);
    void fileFormatChanged();
    void missingOnDiskChanged(bool missing);
    void languageChanged();
    void indentationChanged();

protected:
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private slots:
    void contentsChange();
    void updateLineNumberAreaWidth(int newBlockCount);
    void updateLineNumberArea(const QRect &rect, int dy);
    void setReadOnlyA(bool b) { doc->setReadOnly(b); }
    void fileChangedOnDisk();
    void loadingFinished();

private:
    // Showing the document.
    void showDocument(Document *document);
    void showPath();
    TextLoader *loader() const { return doc->loader(); }
    void prepareText(bool hugeLine, bool colorWhileLoading, int lines, bool progressive) override;
    void putText(const QString &text) override { setPlainText(text); }
    QPlainTextEdit *loadingEditor() override { return this; }

    // The file.
    void setCurrentFile(const QString &fileName, const QString &untitledTitle = QString());
    void useStoredColours();
    bool readFile(const QByteArray &codec, bool colorWhileLoading);
    bool showRead(const DocumentFile::Read &read) { return DocumentQuestions::tellRead(this, path, scodec, read); }
    void keepLayoutsOfHugeLines(int position, int length);
    void showFileError(const QString &reason) { showFileError(path, reason); }
    void showFileError(const QString &fileName, const QString &reason);
    static QColor intToColor(int value) { return EditorSettings::intToColor(value); }

    // Colouring.
    void colorShownBlocks();
    ShownBlocksHighlighter *highlighter() const { return doc->highlighter(); }

    // Editing.
    static bool needsWholeText(QKeyEvent *e);

    // Gutter and zoom.
    void zoomText(int delta);
    void zoomTextFormats(int delta);
    void setTextFormatsSize(qreal size);
    void refreshLineNumberArea();
    void gutterFollowsText();
    void settleGutter();
    int gutterWidthFor(int lines) const;
    void fitGutterTo(int lines);
    void placeLineNumberArea();

    // The view.
    void updateTabStops();

    // Folding and the marks at the cursor.
    void setUpFolding();
    int foldColumnWidth() const;
    void toggleFold(int blockNumber);
    void revealCursor();
    void keepCursorShown(const QTextBlock &header);

    QSettings settings;
    QPointer<Document> doc;
    LineNumberArea *lineNumberArea = nullptr;
    // The line count a progressive load will reach: the gutter is as wide
    // as it needs for all of them from the first piece on, as each widening
    // would lay out every block again.
    int linesComing = 0;
    // Where goTo() is to put the cursor once the load brings that line in.
    WantedPlace wantedPlace{this};
    QFont font;
    // The font whose numbers set the gutter's width: a few points larger
    // than the text's, from the start and through a zoom (gutterzoom.h).
    QFont gutterFont;
    // Started by each step of a zoom: the gutter takes its new width once
    // the steps stop (gutterzoom.h).
    QTimer gutterSettle;
    // The font the document started with, which 重置缩放 goes back to.
    QFont startFont;
    bool whitespaceShown = false;
    EditingKeys editingKeys{this};
    FoldColumn *foldColumn = nullptr;
    CursorMarks *cursorMarks = nullptr;
    MultiCursorController cursors{this, &editingKeys, [this] { finishLoading(); }};
};

#endif
