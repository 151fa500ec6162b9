// Folding in the view: the fold markers' column beside the line numbers,
// the fold commands, the cursor kept on shown lines, and the marks at the
// cursor (its line, the matching bracket).
#include "mdichild.h"

#include "cursormarks.h"
#include "foldcolumn.h"

#include <QTextBlock>
#include <QTextDocument>

void MdiChild::setUpFolding()
{
    foldColumn = new FoldColumn(this, [this](QPaintEvent *e) {
        foldColumn->paintMarkers(e, folding(), firstVisibleBlock(), contentOffset());
    });
    connect(foldColumn, &FoldColumn::markerClicked, this, &MdiChild::toggleFold);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &MdiChild::revealCursor);
    cursorMarks = new CursorMarks(this, [this] { return folding().foldingKind() == CodeFolding::Braces; });
    cursorMarks->setCurrentLineShown(EditorSettings::highlightCurrentLine(settings));
    // A line break typed (or pasted) at the end of a folded line would put
    // the new line between the folded line and the lines it hides: the fold
    // opens instead.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (added == 0)
            return;
        const QTextBlock last = document()->findBlock(position + added);
        if (CodeFolding::isFolded(last) && last != document()->findBlock(position) && CodeFolding::unfold(last))
            foldColumn->update();
    });
    // Another language folds other regions.
    connect(this, &MdiChild::languageChanged, foldColumn, QOverload<>::of(&QWidget::update));
}

int MdiChild::foldColumnWidth() const
{
    return FoldColumn::widthFor(gutterFont);
}

CodeFolding MdiChild::folding() const
{
    return CodeFolding(CodeFolding::kindFor(highlighter()), tabWidth());
}

void MdiChild::toggleFold(int blockNumber)
{
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    if (CodeFolding::isFolded(block))
        CodeFolding::unfold(block);
    else if (folding().fold(block))
        keepCursorShown(block);
    foldColumn->update();
}

void MdiChild::foldAtCursor()
{
    const QTextBlock header = folding().enclosingHeader(textCursor().block());
    if (!header.isValid() || CodeFolding::isFolded(header) || !folding().fold(header))
        return;
    keepCursorShown(header);
    foldColumn->update();
}

void MdiChild::unfoldAtCursor()
{
    if (CodeFolding::unfold(textCursor().block()))
        foldColumn->update();
}

void MdiChild::foldAll()
{
    // The regions of the whole text: the rest of a load goes in first.
    finishLoading();
    folding().foldAll(document());
    keepCursorShown(QTextBlock());
    foldColumn->update();
}

void MdiChild::unfoldAll()
{
    CodeFolding::unfoldAll(document());
    foldColumn->update();
}

// A fold that hides the cursor's line takes the cursor to the end of the
// shown line above it (`header`, or the nearest shown one).
void MdiChild::keepCursorShown(const QTextBlock &header)
{
    QTextBlock block = textCursor().block();
    if (block.isVisible())
        return;
    QTextBlock shown = header.isValid() ? header : block;
    while (shown.isValid() && !shown.isVisible())
        shown = shown.previous();
    if (!shown.isValid())
        return;
    QTextCursor cursor(shown);
    cursor.movePosition(QTextCursor::EndOfBlock);
    setTextCursor(cursor);
}

void MdiChild::revealBlock(const QTextBlock &block)
{
    if (CodeFolding::reveal(block)) {
        foldColumn->update();
        ensureCursorVisible();
    }
}

void MdiChild::revealCursor()
{
    const QTextCursor cursor = textCursor();
    revealBlock(cursor.block());
    if (cursor.hasSelection())
        revealBlock(document()->findBlock(cursor.anchor()));
}

void MdiChild::setHighlightCurrentLine(bool on)
{
    cursorMarks->setCurrentLineShown(on);
}

bool MdiChild::highlightsCurrentLine() const
{
    return cursorMarks->currentLineShown();
}
