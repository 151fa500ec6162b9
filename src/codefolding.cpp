#include "codefolding.h"

#include "highlighter.h"
#include "languagehighlighter.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// The C/C++ rules keep 1 as the state of a line that ends in a block comment.
const int insideComment = 1;

// How far below a line the first one that is not blank is looked for.
const int blankLinesLooked = 1000;

// The gutter asks of every shown line whether it begins a region, at every
// paint (a cursor's blink): a line longer than this (minified code) is not
// read for its braces there, and shows no marker.
const int longestMarkedLine = 100000;

// The next block that is not white space only, within blankLinesLooked.
QTextBlock nextNonBlank(QTextBlock block, int tabWidth)
{
    for (int n = 0; block.isValid() && n < blankLinesLooked; block = block.next(), ++n)
        if (FoldRegions::indentColumns(block.text(), tabWidth) >= 0)
            return block;
    return QTextBlock();
}

// The folds inside a fold, kept while the outer one hides them, so that
// opening it shows them folded still. One per document, its child.
class InnerFolds : public QObject
{
public:
    struct Fold
    {
        QTextCursor header;
        QTextCursor last; // the last block it hides
        QString text;     // the header's, to tell an edited place from it
    };
    QVector<Fold> folds;

    // The document's, or null while it has none.
    static InnerFolds *find(const QTextDocument *document)
    {
        return dynamic_cast<InnerFolds *>(
            document->findChild<QObject *>(QStringLiteral("innerFolds"), Qt::FindDirectChildrenOnly));
    }
    static InnerFolds *of(QTextDocument *document)
    {
        InnerFolds *inner = find(document);
        if (!inner) {
            inner = new InnerFolds;
            inner->setObjectName(QStringLiteral("innerFolds"));
            inner->setParent(document);
        }
        return inner;
    }
};

QTextDocument *documentOf(const QTextBlock &block)
{
    return const_cast<QTextDocument *>(block.document());
}

// The last of the hidden blocks right after `header`.
QTextBlock lastHiddenAfter(const QTextBlock &header)
{
    QTextBlock last = header.next();
    while (last.next().isValid() && !last.next().isVisible())
        last = last.next();
    return last;
}

} // namespace

CodeFolding::Kind CodeFolding::kindFor(const ShownBlocksHighlighter *highlighter)
{
    if (!highlighter)
        return NoFolding;
    if (auto *language = dynamic_cast<const LanguageHighlighter *>(highlighter)) {
        const KSyntaxHighlighting::Definition definition = language->definition();
        const QString name = definition.name();
        if (definition.indentationBasedFoldingEnabled() || name == QLatin1String("Python")
            || name == QLatin1String("YAML"))
            return Indentation;
        return Regions;
    }
    if (qobject_cast<const Highlighter *>(highlighter))
        return Braces;
    return NoFolding;
}

FoldRegions::LineFolds CodeFolding::foldsOf(const QTextBlock &block) const
{
    switch (kind) {
    case Braces: {
        EditText::CodeState state;
        state.inBlockComment = block.previous().userState() == insideComment;
        return FoldRegions::braceFolds(block.text(), state);
    }
    case Regions:
        return LanguageHighlighter::foldsOf(block);
    default:
        return FoldRegions::LineFolds();
    }
}

bool CodeFolding::startsRegion(const QTextBlock &block) const
{
    if (!block.isValid() || !block.next().isValid())
        return false;
    if (kind == Indentation) {
        const int own = FoldRegions::indentColumns(block.text(), tabWidth);
        if (own < 0)
            return false;
        const QTextBlock next = nextNonBlank(block.next(), tabWidth);
        return next.isValid() && FoldRegions::indentColumns(next.text(), tabWidth) > own;
    }
    if (kind == Braces && block.length() > longestMarkedLine)
        return false;
    return kind != NoFolding && foldsOf(block).opens > 0;
}

QTextBlock CodeFolding::regionEnd(const QTextBlock &header) const
{
    if (!startsRegion(header))
        return QTextBlock();
    if (kind == Indentation) {
        // The more indented lines after the header; blank lines between
        // them go with them, those after the last one stay shown.
        const int own = FoldRegions::indentColumns(header.text(), tabWidth);
        QTextBlock last = header;
        for (QTextBlock block = header.next(); block.isValid(); block = block.next()) {
            const int columns = FoldRegions::indentColumns(block.text(), tabWidth);
            if (columns < 0)
                continue;
            if (columns <= own)
                break;
            last = block;
        }
        return last;
    }
    int depth = foldsOf(header).opens;
    QTextBlock block = header.next();
    for (; block.isValid(); block = block.next()) {
        const FoldRegions::LineFolds folds = foldsOf(block);
        depth -= folds.closes;
        if (depth <= 0) {
            // A line that closes the region and begins the next stays shown
            // (right after the header, nothing is left to fold).
            if (depth + folds.opens > 0)
                return block.previous() == header ? QTextBlock() : block.previous();
            return block;
        }
        depth += folds.opens;
    }
    // Not closed yet (as while typing it): the region goes to the end.
    return header.document()->lastBlock();
}

QTextBlock CodeFolding::enclosingHeader(const QTextBlock &block, int limit) const
{
    if (startsRegion(block))
        return block;
    if (kind == Indentation) {
        QTextBlock inner = block;
        while (inner.isValid() && FoldRegions::indentColumns(inner.text(), tabWidth) < 0)
            inner = inner.previous();
        if (!inner.isValid())
            return QTextBlock();
        int columns = FoldRegions::indentColumns(inner.text(), tabWidth);
        for (QTextBlock above = inner.previous(); above.isValid() && limit-- > 0; above = above.previous()) {
            const int own = FoldRegions::indentColumns(above.text(), tabWidth);
            if (own >= 0 && own < columns)
                return above;
        }
        return QTextBlock();
    }
    if (kind == NoFolding)
        return QTextBlock();
    // Upwards, the closers met wait for the openers that match them; a line
    // that opens more than are waiting begins the region around `block`.
    // The line that closes a region is the region's last: its closers
    // are not waiting.
    int waiting = 0;
    for (QTextBlock above = block.previous(); above.isValid() && limit-- > 0; above = above.previous()) {
        const FoldRegions::LineFolds folds = foldsOf(above);
        if (folds.opens > waiting)
            return above;
        waiting += folds.closes - folds.opens;
    }
    return QTextBlock();
}

bool CodeFolding::isFolded(const QTextBlock &header)
{
    return header.isValid() && header.isVisible() && header.next().isValid() && !header.next().isVisible();
}

void CodeFolding::setShown(const QTextBlock &first, const QTextBlock &last, bool shown)
{
    if (!first.isValid() || !last.isValid() || last.blockNumber() < first.blockNumber())
        return;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        block.setVisible(shown);
        if (block == last)
            break;
    }
    QTextDocument *document = documentOf(first);
    // The layout lays the changed blocks out again (a hidden block has no
    // lines), and the views follow the new height.
    document->markContentsDirty(first.position(), last.position() + last.length() - first.position());
    if (auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout()))
        layout->requestUpdate();
}

bool CodeFolding::fold(const QTextBlock &header) const
{
    const QTextBlock end = regionEnd(header);
    if (!end.isValid() || end == header)
        return false;
    // The folds inside are kept for when this one opens.
    InnerFolds *inner = nullptr;
    for (QTextBlock block = header.next(); block.isValid() && block.blockNumber() < end.blockNumber();
         block = block.next()) {
        if (!isFolded(block))
            continue;
        if (!inner)
            inner = InnerFolds::of(documentOf(header));
        const QTextBlock last = lastHiddenAfter(block);
        inner->folds.append({QTextCursor(block), QTextCursor(last), block.text()});
        block = last;
    }
    setShown(header.next(), end, false);
    return true;
}

bool CodeFolding::unfold(const QTextBlock &header)
{
    if (!isFolded(header))
        return false;
    const QTextBlock last = lastHiddenAfter(header);
    setShown(header.next(), last, true);
    // The folds that were folded inside fold again, outer ones first (an
    // inner one hidden by its outer one waits for that to open).
    InnerFolds *inner = InnerFolds::find(header.document());
    if (!inner)
        return true;
    std::sort(inner->folds.begin(), inner->folds.end(),
              [](const InnerFolds::Fold &a, const InnerFolds::Fold &b) {
                  return a.header.position() < b.header.position();
              });
    const int first = header.blockNumber();
    const int end = last.blockNumber();
    for (int i = 0; i < inner->folds.size();) {
        const InnerFolds::Fold &fold = inner->folds.at(i);
        const QTextBlock block = fold.header.block();
        const QTextBlock foldEnd = fold.last.block();
        const int number = block.blockNumber();
        if (number <= first || number > end || !block.isVisible()) {
            ++i;
            continue;
        }
        if (foldEnd.blockNumber() > number && foldEnd.blockNumber() <= end && block.text() == fold.text)
            setShown(block.next(), foldEnd, false);
        inner->folds.removeAt(i);
    }
    return true;
}

void CodeFolding::foldAll(QTextDocument *document) const
{
    for (QTextBlock block = document->begin(); block.isValid();) {
        const QTextBlock end = regionEnd(block);
        if (end.isValid() && end != block) {
            fold(block);
            block = end.next();
        } else {
            block = block.next();
        }
    }
}

void CodeFolding::unfoldAll(QTextDocument *document)
{
    if (InnerFolds *inner = InnerFolds::find(document))
        inner->folds.clear();
    QTextBlock firstHidden, lastHidden;
    bool any = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.isVisible())
            continue;
        if (!any)
            firstHidden = block;
        lastHidden = block;
        any = true;
    }
    if (any)
        setShown(firstHidden, lastHidden, true);
}

bool CodeFolding::reveal(const QTextBlock &block)
{
    if (!block.isValid() || block.isVisible())
        return false;
    // The header is the shown line above the hidden ones.
    while (!block.isVisible()) {
        QTextBlock header = block.previous();
        while (header.isValid() && !header.isVisible())
            header = header.previous();
        if (!header.isValid()) {
            // Nothing above is shown: show what hides it directly.
            setShown(block.document()->begin(), block, true);
            break;
        }
        unfold(header);
    }
    return true;
}
