#ifndef LANGUAGEHIGHLIGHTER_H
#define LANGUAGEHIGHLIGHTER_H

#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>

#include "foldregions.h"
#include "shownblockshighlighter.h"

// Colours a document in one of the languages of KDE's syntax definitions,
// in the editor's own colours (EditorTheme). Each block keeps the
// definition's state at its end; its integer state changes whenever that
// does, so QSyntaxHighlighter goes on to the next block exactly then.
class LanguageHighlighter : public ShownBlocksHighlighter, public KSyntaxHighlighting::AbstractHighlighter
{
    Q_OBJECT

public:
    LanguageHighlighter(const KSyntaxHighlighting::Definition &definition, QTextDocument *parent);

    // The definition's folding regions that `block` closes and begins, as
    // found when it was last coloured or given its state.
    static FoldRegions::LineFolds foldsOf(const QTextBlock &block);

protected:
    void colorBlock(const QString &text) override;
    void giveState(QTextBlock block, const QStringRef &text) override;
    void applyFormat(int offset, int length, const KSyntaxHighlighting::Format &format) override;
    void applyFolding(int offset, int length, KSyntaxHighlighting::FoldingRegion region) override;

private:
    void highlight(QTextBlock block, QStringView text);

    FoldRegions::MarkerCount lineFolds; // the regions of the line being highlighted
    bool formatting = false; // applyFormat() sets formats (the block is shown)
    QVector<QTextCharFormat> styleFormats; // by KSyntaxHighlighting::Theme::TextStyle
};

#endif
