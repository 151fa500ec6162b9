#include "languagehighlighter.h"

#include "editortheme.h"

#include <KSyntaxHighlighting/FoldingRegion>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>
#include <QMetaEnum>

namespace {

// The definition's state at the end of a block.
class BlockState : public QTextBlockUserData
{
public:
    explicit BlockState(const KSyntaxHighlighting::State &state)
        : state(state)
    {
    }
    KSyntaxHighlighting::State state;
    FoldRegions::LineFolds folds;
};

KSyntaxHighlighting::State stateAfter(const QTextBlock &block)
{
    if (auto *data = dynamic_cast<BlockState *>(block.userData()))
        return data->state;
    return KSyntaxHighlighting::State();
}

} // namespace

LanguageHighlighter::LanguageHighlighter(const KSyntaxHighlighting::Definition &definition, QTextDocument *parent)
    : ShownBlocksHighlighter(parent)
{
    setDefinition(definition);
    const QMetaEnum styles = QMetaEnum::fromType<KSyntaxHighlighting::Theme::TextStyle>();
    for (int i = 0; i < styles.keyCount(); ++i) {
        const int style = styles.value(i);
        if (style >= styleFormats.size())
            styleFormats.resize(style + 1);
        styleFormats[style] = EditorTheme::forStyle(KSyntaxHighlighting::Theme::TextStyle(style));
    }
}

void LanguageHighlighter::colorBlock(const QString &text)
{
    formatting = true;
    highlight(currentBlock(), text);
    formatting = false;
}

void LanguageHighlighter::giveState(QTextBlock block, const QStringRef &text)
{
    highlight(block, text);
}

// The integer state is a count of the changes of the block's own state: it
// differs from the one before exactly when the definition's state does.
void LanguageHighlighter::highlight(QTextBlock block, QStringView text)
{
    lineFolds = FoldRegions::MarkerCount();
    const KSyntaxHighlighting::State state = highlightLine(text, stateAfter(block.previous()));
    auto *data = dynamic_cast<BlockState *>(block.userData());
    if (data)
        data->folds = lineFolds.folds;
    if (data && data->state == state && block.userState() >= 0)
        return;
    if (data) {
        data->state = state;
    } else {
        data = new BlockState(state);
        data->folds = lineFolds.folds;
        block.setUserData(data);
    }
    block.setUserState(block.userState() < 0 || block.userState() == INT_MAX ? 0 : block.userState() + 1);
}

void LanguageHighlighter::applyFormat(int offset, int length, const KSyntaxHighlighting::Format &format)
{
    if (!formatting || length == 0 || !format.isValid())
        return;
    const int style = format.textStyle();
    if (style <= 0 || style >= styleFormats.size() || styleFormats.at(style).isEmpty())
        return;
    setFormat(offset, length, styleFormats.at(style));
}

// The folding markers come for every line the definition reads, shown or
// not: counting them costs nothing beside the reading.
void LanguageHighlighter::applyFolding(int, int, KSyntaxHighlighting::FoldingRegion region)
{
    if (region.type() == KSyntaxHighlighting::FoldingRegion::Begin)
        lineFolds.begin();
    else if (region.type() == KSyntaxHighlighting::FoldingRegion::End)
        lineFolds.end();
}

FoldRegions::LineFolds LanguageHighlighter::foldsOf(const QTextBlock &block)
{
    if (auto *data = dynamic_cast<BlockState *>(block.userData()))
        return data->folds;
    return FoldRegions::LineFolds();
}
