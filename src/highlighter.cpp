#include "highlighter.h"

#include "editortheme.h"

#include <QTextDocument>
#include <QVarLengthArray>

namespace {

// Block states kept by QSyntaxHighlighter (-1 means "never highlighted").
enum BlockState { OutsideComment = 0, InsideComment = 1 };

// The keyword rules come first, in this order, then the four rules below.
const char *const keywords[] = {
    "char", "class", "const", "double", "enum", "explicit", "friend", "inline",
    "int", "long", "namespace", "operator", "private", "protected", "public",
    "short", "signals", "signed", "slots", "static", "struct", "template",
    "typedef", "typename", "union", "unsigned", "virtual", "void", "volatile",
    "bool",
};
const int keywordCount = int(sizeof keywords / sizeof *keywords);
const int classRule = keywordCount;
const int singleLineCommentRule = keywordCount + 1;
const int quotationRule = keywordCount + 2;
const int functionRule = keywordCount + 3;

// What \b and [A-Za-z0-9_] count as a word character.
inline bool isWordChar(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline bool isLetter(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The keyword rule whose word equals the run of word characters, or -1.
// The run starts with a lower-case letter.
int keywordRule(const QChar *run, int length)
{
    for (int rule = 0; rule < keywordCount; ++rule) {
        const char *word = keywords[rule];
        if (ushort(word[0]) != run[0].unicode() || int(qstrlen(word)) != length)
            continue;
        int i = 1;
        while (i < length && run[i].unicode() == ushort(word[i]))
            ++i;
        if (i == length)
            return rule;
    }
    return -1;
}

} // namespace

Highlighter::Highlighter(QTextDocument *parent)
    : ShownBlocksHighlighter(parent)
{
    keywordFormat = EditorTheme::keyword();
    for (const char *keyword : keywords) {
        addRule(QStringLiteral("\\b%1\\b").arg(QLatin1String(keyword)), keywordFormat);
    }

    classFormat = EditorTheme::className();
    addRule(QStringLiteral("\\bQ[A-Za-z]+\\b"), classFormat);

    singleLineCommentFormat = EditorTheme::singleLineComment();
    addRule(QStringLiteral("//[^\n]*"), singleLineCommentFormat);

    multiLineCommentFormat = EditorTheme::multiLineComment();

    quotationFormat = EditorTheme::quotation();
    addRule(QStringLiteral("\".*\""), quotationFormat);

    functionFormat = EditorTheme::function();
    addRule(QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()"), functionFormat);

    commentStartExpression = QRegularExpression(QStringLiteral("/\\*"));
    commentEndExpression = QRegularExpression(QStringLiteral("\\*/"));
    commentStartExpression.optimize();
    commentEndExpression.optimize();
}

void Highlighter::addRule(const QString &pattern, const QTextCharFormat &format)
{
    HighlightingRule rule;
    rule.pattern = QRegularExpression(pattern);
    rule.pattern.optimize();
    rule.format = format;
    highlightingRules.append(rule);
}

// What one pass over a block finds. A keyword or class name can only be a
// whole run of word characters (\b on both sides), and a function name is a
// whole run directly followed by "(": so the runs give exactly the matches of
// those 32 rules, without running their expressions. The other rules run
// their expressions, and only where their first character occurs.
struct Highlighter::BlockScan
{
    QVarLengthArray<WordMatch, 32> words;
    bool mayHaveSingleLineComment = false;
    bool mayHaveQuotation = false;
    bool mayOpenComment = false;
    // No lone surrogate: the expressions need not check the text again at
    // every match (Qt has PCRE check the whole subject each time, which
    // for a long line with many comments made the colouring quadratic).
    bool validUtf16 = true;
};

void Highlighter::scanBlock(const QString &text, BlockScan *scan)
{
    const QChar *chars = text.constData();
    const int length = text.length();
    int i = 0;
    while (i < length) {
        const ushort c = chars[i].unicode();
        if (isWordChar(c)) {
            const int start = i;
            bool lettersAfterFirst = true;
            for (++i; i < length && isWordChar(chars[i].unicode()); ++i)
                lettersAfterFirst = lettersAfterFirst && isLetter(chars[i].unicode());
            const int runLength = i - start;
            if (c >= 'a' && c <= 'z') {
                const int rule = keywordRule(chars + start, runLength);
                if (rule >= 0)
                    scan->words.append({rule, start, runLength});
            } else if (c == 'Q' && runLength > 1 && lettersAfterFirst) {
                scan->words.append({classRule, start, runLength});
            }
            if (i < length && chars[i] == QLatin1Char('('))
                scan->words.append({functionRule, start, runLength});
            continue;
        }
        if (c == '"') {
            scan->mayHaveQuotation = true;
        } else if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < length && chars[i + 1].isLowSurrogate())
                ++i;
            else
                scan->validUtf16 = false;
        } else if (c == '/' && i + 1 < length) {
            const QChar next = chars[i + 1];
            if (next == QLatin1Char('/'))
                scan->mayHaveSingleLineComment = true;
            else if (next == QLatin1Char('*'))
                scan->mayOpenComment = true;
        }
        ++i;
    }
}

void Highlighter::applyRule(int rule, const QString &text, QRegularExpression::MatchOptions options)
{
    const HighlightingRule &r = highlightingRules.at(rule);
    QRegularExpressionMatchIterator it = r.pattern.globalMatch(text, 0, QRegularExpression::NormalMatch, options);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        setFormat(match.capturedStart(), match.capturedLength(), r.format);
    }
}

// The state a line leaves after one that left `previous`, as the comment
// pass of highlightBlock finds it ("/*" and "*/" as plain text), without
// any format.
int Highlighter::commentState(const QStringRef &text, int previous)
{
    int state = previous == InsideComment ? InsideComment : OutsideComment;
    int at = 0;
    for (;;) {
        if (state == OutsideComment) {
            at = text.indexOf(QLatin1String("/*"), at);
            if (at < 0)
                return OutsideComment;
            state = InsideComment;
        }
        const int end = text.indexOf(QLatin1String("*/"), at);
        if (end < 0)
            return InsideComment;
        at = end + 2;
        state = OutsideComment;
    }
}

void Highlighter::giveState(QTextBlock block, const QStringRef &text)
{
    block.setUserState(commentState(text, block.previous().userState()));
}

void Highlighter::colorBlock(const QString &text)
{
    BlockScan scan;
    scanBlock(text, &scan);

    // The rules apply in their order, a later one overwriting an earlier one
    // where they overlap: keywords and class names (which never overlap each
    // other), then single-line comments, quoted strings, function names.
    for (const WordMatch &word : qAsConst(scan.words)) {
        if (word.rule != functionRule)
            setFormat(word.start, word.length, highlightingRules.at(word.rule).format);
    }
    const QRegularExpression::MatchOptions options = scan.validUtf16
                                                         ? QRegularExpression::DontCheckSubjectStringMatchOption
                                                         : QRegularExpression::NoMatchOption;
    if (scan.mayHaveSingleLineComment)
        applyRule(singleLineCommentRule, text, options);
    if (scan.mayHaveQuotation)
        applyRule(quotationRule, text, options);
    for (const WordMatch &word : qAsConst(scan.words)) {
        if (word.rule == functionRule)
            setFormat(word.start, word.length, functionFormat);
    }

    // Multi-line comments come last and so win over every rule. The search
    // for the closing "*/" starts at the opening "/*" itself, which makes
    // "/*/" a complete comment.
    setCurrentBlockState(OutsideComment);
    int startIndex = 0;
    if (previousBlockState() != InsideComment) {
        if (!scan.mayOpenComment)
            return;
        startIndex = commentStartExpression.match(text, 0, QRegularExpression::NormalMatch, options).capturedStart();
    }
    while (startIndex >= 0) {
        const QRegularExpressionMatch endMatch
            = commentEndExpression.match(text, startIndex, QRegularExpression::NormalMatch, options);
        const int endIndex = endMatch.hasMatch() ? endMatch.capturedStart() : -1;
        int commentLength;
        if (endIndex == -1) {
            setCurrentBlockState(InsideComment);
            commentLength = text.length() - startIndex;
        } else {
            commentLength = endIndex - startIndex + endMatch.capturedLength();
        }
        setFormat(startIndex, commentLength, multiLineCommentFormat);
        startIndex = commentStartExpression
                         .match(text, startIndex + commentLength, QRegularExpression::NormalMatch, options)
                         .capturedStart();
    }
}
