#include "highlighter.h"

#include <QStringList>

namespace {

// Block states kept by QSyntaxHighlighter (-1 means "never highlighted").
enum BlockState { OutsideComment = 0, InsideComment = 1 };

const char *const keywords[] = {
    "char", "class", "const", "double", "enum", "explicit", "friend", "inline",
    "int", "long", "namespace", "operator", "private", "protected", "public",
    "short", "signals", "signed", "slots", "static", "struct", "template",
    "typedef", "typename", "union", "unsigned", "virtual", "void", "volatile",
    "bool",
};

QBrush solid(const char *hexColour)
{
    return QBrush(QColor(QLatin1String(hexColour)), Qt::SolidPattern);
}

} // namespace

Highlighter::Highlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent)
{
    keywordFormat.setForeground(solid("#FFFF00"));
    keywordFormat.setFontWeight(QFont::Bold);
    for (const char *keyword : keywords) {
        const QString word = QLatin1String(keyword);
        addRule(QStringLiteral("\\b%1\\b").arg(word), keywordFormat, word);
    }

    classFormat.setForeground(solid("#FFFFFF"));
    addRule(QStringLiteral("\\bQ[A-Za-z]+\\b"), classFormat, QStringLiteral("Q"));

    singleLineCommentFormat.setForeground(solid("#86897C"));
    addRule(QStringLiteral("//[^\n]*"), singleLineCommentFormat, QStringLiteral("//"));

    multiLineCommentFormat.setForeground(solid("#5C5D55"));

    quotationFormat.setForeground(solid("#FFFF00"));
    addRule(QStringLiteral("\".*\""), quotationFormat, QStringLiteral("\""));

    functionFormat.setFontItalic(true);
    functionFormat.setForeground(solid("#00FF00"));
    addRule(QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()"), functionFormat, QStringLiteral("("));

    commentStartExpression = QRegularExpression(QStringLiteral("/\\*"));
    commentEndExpression = QRegularExpression(QStringLiteral("\\*/"));
    commentStartExpression.optimize();
    commentEndExpression.optimize();
}

void Highlighter::addRule(const QString &pattern, const QTextCharFormat &format,
                          const QString &required)
{
    HighlightingRule rule;
    rule.pattern = QRegularExpression(pattern);
    rule.pattern.optimize();
    rule.format = format;
    rule.required = required;
    highlightingRules.append(rule);
}

void Highlighter::highlightBlock(const QString &text)
{
    // Later rules overwrite earlier ones where they overlap, so the order of
    // the rules is the order of precedence. Skipping a rule whose required
    // text is absent cannot change the result: it would find no match.
    for (const HighlightingRule &rule : qAsConst(highlightingRules)) {
        if (!text.contains(rule.required))
            continue;
        QRegularExpressionMatchIterator it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            setFormat(match.capturedStart(), match.capturedLength(), rule.format);
        }
    }

    // Multi-line comments come last and so win over every rule. The search
    // for the closing "*/" starts at the opening "/*" itself, which makes
    // "/*/" a complete comment.
    setCurrentBlockState(OutsideComment);
    int startIndex = 0;
    if (previousBlockState() != InsideComment) {
        if (!text.contains(QLatin1String("/*")))
            return;
        startIndex = text.indexOf(commentStartExpression);
    }
    while (startIndex >= 0) {
        const QRegularExpressionMatch endMatch = commentEndExpression.match(text, startIndex);
        const int endIndex = endMatch.hasMatch() ? endMatch.capturedStart() : -1;
        int commentLength;
        if (endIndex == -1) {
            setCurrentBlockState(InsideComment);
            commentLength = text.length() - startIndex;
        } else {
            commentLength = endIndex - startIndex + endMatch.capturedLength();
        }
        setFormat(startIndex, commentLength, multiLineCommentFormat);
        startIndex = text.indexOf(commentStartExpression, startIndex + commentLength);
    }
}
