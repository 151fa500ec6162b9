// Fuzz target over the editor's pure text transforms, the output pane's
// formatter and link reading, and the highlighters. Each input is split: its
// first byte picks the transform, the rest is the text. Checks what must
// always hold, besides not crashing: comment toggling in every language's
// markers is its own inverse, a decode in any encoding the editor offers
// that it calls lossless encodes back to the same bytes, the text widget's
// document gives back the text it was given, a highlighter colours an edited
// document as it colours the same text from scratch, and so on.
//
// Built with libFuzzer by scripts/fuzz.sh; otherwise fuzz_driver.cpp runs it
// over the seeds and random inputs (the test fuzz_text).
#include "commandtemplate.h"
#include "edittext.h"
#include "highlighter.h"
#include "htmlexport.h"
#include "htmltags.h"
#include "languagehighlighter.h"
#include "languages.h"
#include "markdownpreview.h"
#include "outputformat.h"
#include "testsupport.h"
#include "textfile.h"

#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(int line)
{
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define check(condition) ((condition) ? void() : fail(__LINE__))

// The comment markers of C and of a few languages with others.
const QVector<EditText::CommentMarkers> &allMarkers()
{
    static const QVector<EditText::CommentMarkers> markers = [] {
        QVector<EditText::CommentMarkers> all{EditText::CommentMarkers()};
        for (const char *name : {"Bash", "SQL", "Lua", "HTML", "Haskell"})
            all.append(Languages::commentMarkers(QString::fromLatin1(name)));
        return all;
    }();
    return markers;
}

// Whether Ctrl+/ would take a comment off this line.
bool isCommented(const QString &line, const EditText::CommentMarkers &markers)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(markers.lineStart))
        return false;
    return markers.lineEnd.isEmpty()
           || (trimmed.size() >= markers.lineStart.size() + markers.lineEnd.size()
               && trimmed.endsWith(markers.lineEnd));
}

void commentsToggle(const QString &text, uint8_t pick)
{
    const QString first = text.section('\n', 0, 0);
    for (const EditText::CommentMarkers &markers : allMarkers()) {
        // Commenting lines and uncommenting them again gives them back.
        bool noneCommented = true;
        for (const QString &line : text.split('\n'))
            noneCommented = noneCommented && !isCommented(line, markers);
        const QString once = EditText::toggleLineComments(text, markers);
        if (noneCommented)
            check(EditText::toggleLineComments(once, markers) == text);
        check(once.count('\n') == text.count('\n'));
        const int column = pick % (first.size() + 1);
        const EditText::LineEdit edit = EditText::toggleLineCommentAt(first, column, markers);
        check(edit.column >= 0 && edit.column <= edit.text.size());
        check(edit.text == EditText::toggleLineComments(first, markers));
        EditText::toggleBlockComment(text, markers);
    }
}

// The formats of every block, to compare two colourings.
QString colouring(QTextDocument *doc)
{
    QString result;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        result += QString::number(block.userState() < 0 ? -1 : 0) + QLatin1Char(':');
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            result += QStringLiteral("%1+%2 %3 %4;")
                          .arg(range.start)
                          .arg(range.length)
                          .arg(range.format.foreground().color().name())
                          .arg(range.format.fontWeight());
        result += QLatin1Char('\n');
    }
    return result;
}

// A highlighter (made by `attach`) colours a document into which `middle`
// was typed as it colours the whole text from scratch.
template<typename Attach>
void colourAfterEdit(const QString &input, int split, Attach attach)
{
    // The text as a document holds it (line breaks of every kind made one).
    QTextDocument plain;
    plain.setPlainText(input);
    const QString text = plain.toPlainText();
    const QString before = text.left(split);
    const QString middle = text.mid(split, split / 2 + 1);
    const QString after = text.mid(split + middle.size());
    QTextDocument edited;
    edited.setDocumentLayout(new QPlainTextDocumentLayout(&edited));
    attach(&edited);
    edited.setPlainText(before + after);
    QTextCursor cursor(&edited);
    cursor.setPosition(before.size());
    cursor.insertText(middle);
    QTextDocument whole;
    whole.setDocumentLayout(new QPlainTextDocumentLayout(&whole));
    attach(&whole);
    whole.setPlainText(edited.toPlainText());
    check(colouring(&edited) == colouring(&whole));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Nothing of the user's is read or written.
    TestSupport::isolateUserDirs();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never torn down, as libFuzzer ends the process from anywhere.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString text = QString::fromUtf8(bytes);

    switch (pick % 9) {
    case 0: {
        commentsToggle(text, pick);
        const QString first = text.section('\n', 0, 0);
        EditText::unindentLines(text);
        EditText::indentLines(text);
        EditText::lineBreakFor(text);
        const EditText::LineEdit lineBreak = EditText::lineBreakAt(first, pick % (first.size() + 1));
        check(lineBreak.column >= 0 && lineBreak.column <= lineBreak.text.size());
        check(EditText::reindentLines(text).size() == text.count('\n') + 1);
        // The same in the indentation found in the text, tabs 1 to 8 wide.
        const Indentation found = Indentation::detect(text, Indentation::spaces(2 << (pick % 3)));
        check(found.tabs || found.blanks == 2 || found.blanks == 4 || found.blanks == 8);
        const int tabWidth = 1 + int(pick % 8);
        check(EditText::reindentLines(text, EditText::CodeState(), found, tabWidth).size() == text.count('\n') + 1);
        EditText::unindentLines(text, found, tabWidth);
        check(!EditText::indentAt(first, found, tabWidth).isEmpty());
        break;
    }
    case 1:
        HtmlTags::paragraphs(text);
        HtmlTags::links(text, QStringLiteral("href=x"));
        HtmlTags::image(text, QStringLiteral("p.png"));
        HtmlTags::withoutTags(text);
        HtmlTags::withoutLineBreaks(text);
        // The exported page holds no markup of the text's own: as many tags
        // as the page of empty lines.
        check(HtmlExport::page(text, text).count(QLatin1Char('<'))
              == HtmlExport::page(QString(text.count(QLatin1Char('\n')), QLatin1Char('\n')), QString())
                     .count(QLatin1Char('<')));
        break;
    case 2:
        MarkdownPreview::convert(text);
        break;
    case 3: {
        // What a program prints, on one of the pane's channels: no escape
        // sequence or control character but tabs and line breaks is shown,
        // and every link is a location that survives its trip through a URL.
        const OutputFormat::Channel channel = pick & 0x10 ? OutputFormat::Channel::Error : OutputFormat::Channel::Output;
        OutputFormat::Formatter formatter(channel);
        const int half = text.size() / 2;
        QVector<OutputFormat::Run> runs = formatter.format(text.left(half));
        runs += formatter.format(text.mid(half));
        for (const OutputFormat::Run &run : qAsConst(runs)) {
            for (const QChar c : run.text)
                check(c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n'));
        }
        for (const QString &line : text.split('\n')) {
            const OutputLinks::Link link = OutputLinks::findLink(line);
            if (link.start < 0)
                continue;
            check(link.length > 0 && link.start + link.length <= line.size());
            // (A name that starts with U+FEFF loses it: QString::fromUtf8 takes
            // it for a byte-order mark.)
            check(OutputLinks::targetText(QUrl(OutputLinks::hrefFor(link.target))) == link.target
                  || link.target.startsWith(QChar(0xFEFF)));
        }
        const OutputLinks::Location l = OutputLinks::parseLocation(text);
        check(!l.valid || (l.line >= 0 && l.column >= 0 && !l.file.isEmpty()));
        const QString first = text.section('\n', 0, 0);
        const int index = OutputFormat::indexOfColumn(first, pick, 1 + pick % 8);
        check(index >= 0 && index <= first.size());
        break;
    }
    case 4: {
        const CommandTemplate::Command c = CommandTemplate::expand(text, QStringLiteral("a b.cpp"), QStringLiteral("a b"));
        check(c.program.isEmpty() == c.arguments.isEmpty() || !c.program.isEmpty());
        break;
    }
    case 5: {
        // Every encoding the editor offers: a read it calls lossless is
        // written back byte for byte, unless its line breaks were mixed.
        static const QList<QTextCodec *> codecs = [] {
            QList<QTextCodec *> all;
            for (const TextFile::EncodingGroup &group : TextFile::offeredEncodings())
                for (const QByteArray &name : group.codecs)
                    all << QTextCodec::codecForName(name);
            return all;
        }();
        // The byte after the pick chooses the encoding.
        if (bytes.isEmpty())
            break;
        QTextCodec *codec = codecs.at(uchar(bytes.at(0)) % codecs.size());
        check(codec);
        const QByteArray file = bytes.mid(1);
        const TextFile::Decoded d = TextFile::decode(file, codec);
        if (d.lost == 0 && d.rewritten == 0 && !d.mixedLineEndings)
            check(TextFile::encode(d.text, d.format) == file);
        break;
    }
    case 6: {
        // The text widget's document holds the text as it is, unless it has
        // characters the document turns into line breaks.
        static QTextDocument *plain = new QTextDocument;
        const QString decoded = TextFile::decode(bytes, QTextCodec::codecForName("UTF-8")).text;
        plain->setPlainText(decoded);
        const QString back = TextFile::fromRawText(plain->toRawText());
        check((back == decoded) == (TextFile::unkeptCharacters(decoded) == 0));
        break;
    }
    case 7:
        // The C/C++ highlighter, with the comment state carried from block
        // to block.
        colourAfterEdit(text.left(4096), (pick >> 4) * text.left(4096).size() / 16,
                        [](QTextDocument *doc) { new Highlighter(doc); });
        break;
    case 8: {
        // A few languages of the syntax definitions, chosen by the pick.
        static const QStringList names = {"Python", "Bash", "HTML", "Markdown", "SQL", "YAML", "JSON", "Lua"};
        const KSyntaxHighlighting::Definition definition = Languages::definition(names.at((pick >> 4) % names.size()));
        check(definition.isValid());
        colourAfterEdit(text.left(4096), (pick >> 1) % 8 * text.left(4096).size() / 8,
                        [&definition](QTextDocument *doc) { new LanguageHighlighter(definition, doc); });
        break;
    }
    }
    return 0;
}
