#include "largecolours.h"

#include "highlighter.h"
#include "languagehighlighter.h"
#include "languages.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

LargeColours::LargeColours()
    : document(new QTextDocument)
{
    document->setUndoRedoEnabled(false);
}

LargeColours::~LargeColours() = default;

void LargeColours::setLanguage(const QString &name)
{
    delete highlighter;
    highlighter = nullptr;
    lastText.clear();
    result.clear();
    if (name.isEmpty() || name == Languages::plainText)
        return;
    const KSyntaxHighlighting::Definition definition = Languages::definition(name);
    if (definition.isValid())
        highlighter = new LanguageHighlighter(definition, document.data());
    else
        highlighter = new Highlighter(document.data());
    // Colours from now on as the text is set, not from the event loop.
    highlighter->rehighlight();
}

int LargeColours::formatIndex(const QTextCharFormat &format)
{
    const int at = table.indexOf(format);
    if (at >= 0)
        return at;
    table.append(format);
    return table.size() - 1;
}

const QVector<QVector<int>> &LargeColours::colour(const QVector<LargeLayout::Piece> &pieces)
{
    if (!highlighter) {
        result.resize(pieces.size());
        for (int i = 0; i < pieces.size(); ++i)
            result[i].fill(0, pieces.at(i).glyphs.size());
        return result;
    }
    // The text of the pieces, a line each; where each glyph's characters
    // start in its line. Characters that would break a line of the
    // document are spaces.
    QString text;
    QVector<QVector<int>> starts(pieces.size());
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        const int lineStart = text.size();
        const LargeLayout::Piece &piece = pieces.at(i);
        starts[i].reserve(piece.glyphs.size());
        for (const LargeLayout::Glyph &glyph : piece.glyphs) {
            starts[i].append(text.size() - lineStart);
            const char32_t code = glyph.code;
            if (code > 0xFFFF) {
                text += QChar(QChar::highSurrogate(code));
                text += QChar(QChar::lowSurrogate(code));
            } else if (code == '\n' || code == '\r' || code == 0x2028 || code == 0x2029 || code == 0x0C
                       || QChar::isSurrogate(char16_t(code))) {
                text += QLatin1Char(' ');
            } else {
                text += QChar(char16_t(code));
            }
        }
    }
    if (text == lastText && result.size() == pieces.size())
        return result;
    lastText = text;
    document->setPlainText(text);
    highlighter->rehighlight();

    result.resize(pieces.size());
    QTextBlock block = document->firstBlock();
    for (int i = 0; i < pieces.size() && block.isValid(); ++i, block = block.next()) {
        QVector<int> &marks = result[i];
        marks.fill(0, pieces.at(i).glyphs.size());
        const QVector<int> &at = starts.at(i);
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            const int index = formatIndex(range.format);
            // The glyphs whose first character the range covers.
            auto from = std::lower_bound(at.begin(), at.end(), range.start);
            auto to = std::lower_bound(from, at.end(), range.start + range.length);
            for (auto g = from; g != to; ++g)
                marks[int(g - at.begin())] = index;
        }
    }
    return result;
}
