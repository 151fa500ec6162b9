#include "documentprinter.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>
#include <QSaveFile>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>

namespace DocumentPrinter {

namespace {

// WCAG's minimum contrast for normal text.
const double minimumContrast = 4.5;

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double contrastOnWhite(const QColor &color)
{
    const double luminance = 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
        + 0.0722 * linear(color.blueF());
    return 1.05 / (luminance + 0.05);
}

// The families to print in: first the one the font really comes out in (one
// that is not installed would otherwise leave everything to the Chinese
// face), then the font's own, then the Chinese face.
QStringList familiesWithChinese(QStringList families)
{
    if (families.isEmpty())
        return families;
    QFont font(families.first());
    font.setFamilies(families);
    const QString shown = QFontInfo(font).family();
    if (!families.contains(shown, Qt::CaseInsensitive))
        families.prepend(shown);
    const QString chinese = simplifiedChineseFamily();
    if (!chinese.isEmpty() && !families.contains(chinese, Qt::CaseInsensitive))
        families << chinese;
    return families;
}

// A character format as it prints: paper colours, the Chinese face behind
// a family of its own.
QTextCharFormat forPaper(QTextCharFormat format, const QColor &themeText)
{
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        QBrush brush = format.foreground();
        if (brush.style() != Qt::NoBrush) {
            brush.setColor(paperColor(brush.color(), themeText));
            format.setForeground(brush);
        }
    }
    if (format.hasProperty(QTextFormat::FontFamilies))
        format.setFontFamilies(familiesWithChinese(format.fontFamilies().toStringList()));
    else if (format.hasProperty(QTextFormat::FontFamily))
        format.setFontFamilies(familiesWithChinese({format.fontFamily()}));
    return format;
}

// The document's own character formats (a font chosen for a selection) for
// paper; most documents have none.
void prepareCharFormats(QTextDocument *doc, const QColor &themeText)
{
    struct Change
    {
        int start;
        int length;
        QTextCharFormat format;
    };
    QVector<Change> changes;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QTextCharFormat printed = forPaper(format, themeText);
            if (printed != format)
                changes.append({fragment.position(), fragment.length(), printed});
        }
    }
    QTextCursor cursor(doc);
    for (const Change &change : changes) {
        cursor.setPosition(change.start);
        cursor.setPosition(change.start + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
}

// The highlighter's colours live in each block's layout, not in the text;
// the copy gets them for paper.
void copyHighlighting(const QTextDocument *source, QTextDocument *doc, const QColor &themeText)
{
    QTextBlock to = doc->begin();
    for (QTextBlock from = source->begin(); from.isValid() && to.isValid(); from = from.next(), to = to.next()) {
        QVector<QTextLayout::FormatRange> ranges = from.layout()->formats();
        if (ranges.isEmpty())
            continue;
        for (QTextLayout::FormatRange &range : ranges)
            range.format = forPaper(range.format, themeText);
        to.layout()->setFormats(ranges);
    }
}

// Where a block's first line is, in document coordinates (pages one below
// the other); negative for a block without lines.
qreal firstLineTop(const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return -1;
    return layout->position().y() + layout->lineAt(0).y();
}

// For each CJK radical that the Chinese face draws with the glyph of an
// ideograph, that ideograph; Kangxi radicals the face draws otherwise stand
// for the ideograph they are compatible with.
const QHash<uint, uint> &radicalIdeographs()
{
    static const QHash<uint, uint> map = [] {
        QHash<uint, uint> found;
        const uint firstRadical = 0x2E80, lastRadical = 0x2FDF;
        const uint firstIdeograph = 0x4E00, lastIdeograph = 0x9FFF;
        const QString family = simplifiedChineseFamily();
        const QRawFont face = family.isEmpty() ? QRawFont() : QRawFont::fromFont(QFont(family));
        if (face.isValid()) {
            QString ideographs;
            for (uint code = firstIdeograph; code <= lastIdeograph; ++code)
                ideographs += QChar(code);
            QVector<quint32> glyphs = face.glyphIndexesForString(ideographs);
            QHash<quint32, uint> ideographOfGlyph;
            for (int i = 0; i < glyphs.size(); ++i) {
                if (glyphs[i] && !ideographOfGlyph.contains(glyphs[i]))
                    ideographOfGlyph.insert(glyphs[i], firstIdeograph + i);
            }
            QString radicals;
            for (uint code = firstRadical; code <= lastRadical; ++code)
                radicals += QChar(code);
            glyphs = face.glyphIndexesForString(radicals);
            for (int i = 0; i < glyphs.size(); ++i) {
                const auto ideograph = ideographOfGlyph.constFind(glyphs[i]);
                if (glyphs[i] && ideograph != ideographOfGlyph.constEnd())
                    found.insert(firstRadical + i, *ideograph);
            }
        }
        for (uint code = firstRadical; code <= lastRadical; ++code) {
            const QString compatible = QString(QChar(code)).normalized(QString::NormalizationForm_KC);
            if (!found.contains(code) && compatible.size() == 1 && compatible.at(0).unicode() != code)
                found.insert(code, compatible.at(0).unicode());
        }
        return found;
    }();
    return map;
}

// Rewrites the 4-digit code at `at` (just after its "<") when it is a CJK
// radical that stands for an ideograph.
void unifyCode(QByteArray &pdf, int at)
{
    bool ok = false;
    const uint code = pdf.mid(at, 4).toUInt(&ok, 16);
    if (!ok)
        return;
    const auto ideograph = radicalIdeographs().constFind(code);
    if (ideograph == radicalIdeographs().constEnd())
        return;
    pdf.replace(at, 4, QByteArray::number(*ideograph, 16).toUpper().rightJustified(4, '0'));
}

// One line of a bfrange ("<from> <to> <code>" or "<from> <to> [<code> ...]")
// or bfchar ("<glyph> <code>") section, between `start` and `end`.
void unifyLine(QByteArray &pdf, int start, int end, bool range)
{
    QVector<int> codes; // positions after each "<" of a 4-digit code
    bool array = false;
    for (int i = start; i < end; ++i) {
        if (pdf.at(i) == '[')
            array = true;
        if (pdf.at(i) != '<')
            continue;
        const int close = pdf.indexOf('>', i);
        if (close < 0 || close >= end)
            return;
        codes.append(close - i - 1 == 4 ? i + 1 : -1);
        i = close;
    }
    QVector<int> targets;
    if (!range) {
        if (codes.size() == 2)
            targets << codes[1];
    } else if (array) {
        targets = codes.mid(2);
    } else if (codes.size() == 3 && codes[0] >= 0 && pdf.mid(codes[0], 4) == pdf.mid(codes[1], 4)) {
        // "<a> <a> <code>": one glyph; a longer range counts up from
        // <code> and cannot be rewritten in place.
        targets << codes[2];
    }
    for (int at : targets) {
        if (at >= 0)
            unifyCode(pdf, at);
    }
}

void unifyRadicalsInFile(const QString &fileName)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray pdf = in.readAll();
    in.close();
    const QByteArray unified = unifyRadicals(pdf);
    if (unified == pdf)
        return;
    QSaveFile out(fileName);
    if (out.open(QIODevice::WriteOnly) && out.write(unified) == unified.size())
        out.commit();
}

} // namespace

QString pageHeader(int page, int pages)
{
    return QStringLiteral("第 %1 页，共 %2 页").arg(page).arg(pages);
}

QColor paperColor(const QColor &color, const QColor &themeText)
{
    if (color.rgb() == themeText.rgb())
        return QColor(Qt::black);
    if (contrastOnWhite(color) >= minimumContrast)
        return color;
    // In HSL, with hue and saturation fixed, every channel falls with the
    // lightness: the lightest shade with enough contrast is found by halving.
    const QColor hsl = color.toHsl();
    double dark = 0;
    double light = hsl.lightnessF();
    for (int i = 0; i < 24; ++i) {
        const double middle = (dark + light) / 2;
        if (contrastOnWhite(QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), middle)) >= minimumContrast)
            dark = middle;
        else
            light = middle;
    }
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), dark, color.alphaF()).toRgb();
}

QString simplifiedChineseFamily()
{
    static const QString family = [] {
        QString found;
        FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(":lang=zh-cn"));
        if (!pattern)
            return found;
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
            // Without a Chinese font fontconfig still names its best font.
            FcLangSet *languages = nullptr;
            FcChar8 *name = nullptr;
            if (FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch
                && FcLangSetHasLang(languages, reinterpret_cast<const FcChar8 *>("zh-cn")) == FcLangEqual
                && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
                found = QString::fromUtf8(reinterpret_cast<const char *>(name));
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return found;
    }();
    return family;
}

QFont withSimplifiedChinese(const QFont &font)
{
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    QFont result = font;
    result.setFamilies(familiesWithChinese(families));
    return result;
}

QByteArray unifyRadicals(const QByteArray &pdf)
{
    QByteArray result = pdf;
    const struct
    {
        const char *begin;
        const char *end;
        bool range;
    } sections[] = {{"beginbfrange", "endbfrange", true}, {"beginbfchar", "endbfchar", false}};
    for (const auto &section : sections) {
        int from = 0;
        while ((from = result.indexOf(section.begin, from)) >= 0) {
            const int stop = result.indexOf(section.end, from);
            if (stop < 0)
                break;
            int line = result.indexOf('\n', from) + 1;
            while (line > 0 && line < stop) {
                int end = result.indexOf('\n', line);
                if (end < 0 || end > stop)
                    end = stop;
                unifyLine(result, line, end, section.range);
                line = end + 1;
            }
            from = stop;
        }
    }
    return result;
}

void print(const QTextDocument *document, QPrinter *printer, const Options &options)
{
    // A copy laid out for the printer in the rich-text layout, which breaks
    // pages; the editor's document and its layout stay as they are.
    std::unique_ptr<QTextDocument> doc(document->clone());
    doc->setDefaultFont(withSimplifiedChinese(document->defaultFont()));
    doc->setDefaultTextOption(document->defaultTextOption());
    prepareCharFormats(doc.get(), options.themeText);
    copyHighlighting(document, doc.get(), options.themeText);

    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    layout->setPaintDevice(printer);
    const qreal cm = printer->logicalDpiY() / 2.54;
    const qreal margin = 2 * cm;
    const QSizeF page(printer->width(), printer->height());
    const QFont textFont = doc->defaultFont();
    const QFontMetricsF textMetrics(textFont, printer);
    const int digits = QString::number(doc->blockCount()).size();
    const qreal numberWidth = options.lineNumbers ? textMetrics.horizontalAdvance(QString(digits, QLatin1Char('9'))) : 0;
    const qreal gap = options.lineNumbers ? 0.3 * cm : 0;

    // The layout scales lengths in formats from screen to printer pixels,
    // but not the page size: the text gets pages of the body's size without
    // margins of its own, and each page is painted at the body's place.
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setMargin(0);
    doc->rootFrame()->setFrameFormat(frame);
    // Whole pixels high, so that page breaks fall on exact layout positions.
    const QRectF body(margin + numberWidth + gap, margin, page.width() - 2 * margin - numberWidth - gap,
                      std::floor(page.height() - 2 * margin));
    doc->setPageSize(body.size());
    const int pages = doc->pageCount();

    // The number of the first block that begins on each page.
    QVector<int> firstBlock(pages, -1);
    if (options.lineNumbers) {
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const qreal top = firstLineTop(block);
            const int onPage = top < 0 ? -1 : qBound(0, int((top + 0.5) / body.height()), pages - 1);
            if (onPage >= 0 && firstBlock[onPage] < 0)
                firstBlock[onPage] = block.blockNumber();
        }
    }

    int from = 1;
    int to = pages;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = qMax(from, printer->fromPage());
        to = qMin(to, printer->toPage() > 0 ? printer->toPage() : pages);
    }
    if (from > to)
        return;
    const int copies = printer->supportsMultipleCopies() ? 1 : qMax(1, printer->copyCount());
    const bool backwards = printer->pageOrder() == QPrinter::LastPageFirst;

    QPainter painter(printer);
    if (!painter.isActive())
        return;
    const bool toPdfFile = painter.paintEngine()->type() == QPaintEngine::Pdf
        && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty();

    QFont headerFont = textFont;
    headerFont.setPointSizeF(9);
    headerFont.setBold(false);
    headerFont.setItalic(false);
    const QFontMetricsF headerMetrics(headerFont, printer);
    const QRectF headerBox(margin, 0, page.width() - 2 * margin, margin - 0.5 * cm);
    const qreal ruleY = margin - 0.35 * cm;

    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = 0; i <= to - from; ++i) {
            const int index = backwards ? to - 1 - i : from - 1 + i; // from 0
            if (!first)
                printer->newPage();
            first = false;

            // The header: file name on the left, page number on the right,
            // a thin rule under both.
            painter.setFont(headerFont);
            painter.setPen(Qt::black);
            const QString number = pageHeader(index + 1, pages);
            const qreal numberSpace = headerMetrics.horizontalAdvance(number) + cm;
            painter.drawText(headerBox, Qt::AlignRight | Qt::AlignBottom, number);
            painter.drawText(headerBox.adjusted(0, 0, -numberSpace, 0), Qt::AlignLeft | Qt::AlignBottom,
                             headerMetrics.elidedText(options.title, Qt::ElideMiddle, headerBox.width() - numberSpace));
            painter.setPen(QPen(QColor(0x99, 0x99, 0x99), cm / 50));
            painter.drawLine(QPointF(margin, ruleY), QPointF(page.width() - margin, ruleY));

            // The text of this page, and the line numbers left of it at the
            // first line of each block that begins here.
            // A line that begins the next page starts right at the bottom
            // edge: it belongs there only.
            const QRectF view(0, index * body.height(), body.width(), body.height() - 0.5);
            painter.save();
            painter.translate(body.left(), body.top() - view.top());
            if (options.lineNumbers && firstBlock[index] >= 0) {
                painter.setFont(textFont);
                painter.setPen(QColor(0x66, 0x66, 0x66));
                for (QTextBlock block = doc->findBlockByNumber(firstBlock[index]); block.isValid(); block = block.next()) {
                    const qreal top = firstLineTop(block);
                    if (top < 0)
                        continue;
                    if (top >= view.bottom())
                        break;
                    const QString text = QString::number(block.blockNumber() + 1);
                    const qreal baseline = top + block.layout()->lineAt(0).ascent();
                    painter.drawText(QPointF(-gap - textMetrics.horizontalAdvance(text), baseline), text);
                }
            }
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            context.palette.setColor(QPalette::Text, Qt::black);
            layout->draw(&painter, context);
            painter.restore();
        }
    }
    painter.end();
    if (toPdfFile)
        unifyRadicalsInFile(printer->outputFileName());
}

} // namespace DocumentPrinter
