#include "editortheme.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {

QTextCharFormat colored(const char *hexColor)
{
    QTextCharFormat format;
    format.setForeground(QBrush(QColor(QLatin1String(hexColor)), Qt::SolidPattern));
    return format;
}

QColor mixed(const QColor &a, const QColor &b, qreal share)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share, a.greenF() + (b.greenF() - a.greenF()) * share,
                            a.blueF() + (b.blueF() - a.blueF()) * share);
}

} // namespace

namespace EditorTheme {

QColor currentLine(const QColor &base, const QColor &text)
{
    return mixed(base, text, 0.12);
}

QColor bracketMatch(const QColor &base, const QColor &text)
{
    // A blue between the two, which neither the text nor the find marks use.
    return mixed(mixed(base, text, 0.25), QColor(0x3d, 0x8e, 0xe9), 0.5);
}

QTextCharFormat keyword()
{
    QTextCharFormat format = colored("#FFFF00");
    format.setFontWeight(QFont::Bold);
    return format;
}

QTextCharFormat className()
{
    return colored("#FFFFFF");
}

QTextCharFormat singleLineComment()
{
    return colored("#86897C");
}

QTextCharFormat multiLineComment()
{
    return colored("#5C5D55");
}

QTextCharFormat quotation()
{
    return colored("#FFFF00");
}

QTextCharFormat function()
{
    QTextCharFormat format = colored("#00FF00");
    format.setFontItalic(true);
    return format;
}

// What the C/C++ colouring has a colour for takes that colour: keywords,
// types and control flow as keywords; strings and characters as quoted
// strings; comments as comments (documentation as the block comments of
// C); function names; built-in names as the Q class names. Numbers,
// operators, variables and the like stay in the text colour, as in C/C++.
QTextCharFormat forStyle(KSyntaxHighlighting::Theme::TextStyle style)
{
    using Style = KSyntaxHighlighting::Theme;
    switch (style) {
    case Style::Keyword:
    case Style::ControlFlow:
    case Style::DataType:
    case Style::Import:
    case Style::Preprocessor:
        return keyword();
    case Style::Function:
        return function();
    case Style::BuiltIn:
    case Style::Extension:
    case Style::Attribute:
        return className();
    case Style::String:
    case Style::VerbatimString:
    case Style::SpecialString:
    case Style::Char:
    case Style::SpecialChar:
        return quotation();
    case Style::Comment:
    case Style::Annotation:
    case Style::CommentVar:
    case Style::RegionMarker:
        return singleLineComment();
    case Style::Documentation:
        return multiLineComment();
    case Style::Alert:
    case Style::Information:
    case Style::Warning: {
        QTextCharFormat format = singleLineComment();
        format.setFontWeight(QFont::Bold);
        return format;
    }
    case Style::Error: {
        QTextCharFormat format;
        format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        format.setUnderlineColor(QColor(QLatin1String("#FF0000")));
        return format;
    }
    default:
        return QTextCharFormat();
    }
}

} // namespace EditorTheme
