#ifndef HIGHLIGHTER_H
#define HIGHLIGHTER_H

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QVector>

#include "shownblockshighlighter.h"

// The one C/C++ colouring of the editor: keywords, Q class names, comments,
// quoted strings and function names. The rules are fixed at construction.
class Highlighter : public ShownBlocksHighlighter
{
    Q_OBJECT

public:
    explicit Highlighter(QTextDocument *parent);

protected:
    void colorBlock(const QString &text) override;
    void giveState(QTextBlock block, const QStringRef &text) override;

private:
    struct HighlightingRule
    {
        QRegularExpression pattern;
        QTextCharFormat format;
    };

    // A match of a keyword, class-name or function-name rule, found by
    // scanning the block for runs of word characters.
    struct WordMatch
    {
        int rule;
        int start;
        int length;
    };
    struct BlockScan;

    void addRule(const QString &pattern, const QTextCharFormat &format);
    static void scanBlock(const QString &text, BlockScan *scan);
    void applyRule(int rule, const QString &text, QRegularExpression::MatchOptions options);
    static int commentState(const QStringRef &text, int previous);

    QVector<HighlightingRule> highlightingRules;
    QRegularExpression commentStartExpression;
    QRegularExpression commentEndExpression;
    QTextCharFormat keywordFormat;
    QTextCharFormat classFormat;
    QTextCharFormat singleLineCommentFormat;
    QTextCharFormat multiLineCommentFormat;
    QTextCharFormat quotationFormat;
    QTextCharFormat functionFormat;
};

#endif
