// libFuzzer target over the editor's pure text transforms and the C/C++
// highlighter's block function. Each input is split: its first byte picks
// the transform, the rest is the text. Checks what must always hold, besides
// not crashing: comment toggling is its own inverse, a decode in any
// encoding the editor offers that it calls lossless encodes back to the same
// bytes, the text widget's document gives back the text it was given, and so
// on.
#include "commandtemplate.h"
#include "edittext.h"
#include "highlighter.h"
#include "htmlexport.h"
#include "htmltags.h"
#include "markdownpreview.h"
#include "outputpane.h"
#include "textfile.h"

#include <QGuiApplication>
#include <QTextCodec>
#include <QTextDocument>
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

QTextDocument *document()
{
    static QTextDocument *doc = [] {
        auto *d = new QTextDocument;
        new Highlighter(d);
        return d;
    }();
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString text = QString::fromUtf8(bytes);

    switch (pick % 8) {
    case 0: {
        // Commenting lines and uncommenting them again gives them back.
        bool noneCommented = true;
        for (const QString &line : text.split('\n'))
            noneCommented = noneCommented && !line.trimmed().startsWith("//");
        if (noneCommented)
            check(EditText::toggleLineComments(EditText::toggleLineComments(text)) == text);
        const QString first = text.section('\n', 0, 0);
        const EditText::LineEdit edit = EditText::toggleLineCommentAt(first, pick % (first.size() + 1));
        check(edit.column >= 0 && edit.column <= edit.text.size());
        EditText::toggleBlockComment(text);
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
        OutputPane::errorHtml(text);
        OutputPane::compilerErrorHtml(text);
        OutputPane::outputHtml(text);
        const OutputPane::Location l = OutputPane::parseLocation(text);
        check(!l.valid || (l.line >= 0 && l.column >= 0 && !l.file.isEmpty()));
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
        // The highlighter's block function, with the comment state carried
        // from block to block.
        document()->setPlainText(text.left(4096));
        break;
    }
    return 0;
}
