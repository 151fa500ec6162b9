// Printing for white paper: colours, the Chinese text layer of a PDF, the
// page header and line numbers, and the check box that keeps them.
#include "documentprinter.h"
#include "editorsettings.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

namespace {

double contrastOnWhite(const QColor &color)
{
    // Undoes the sRGB transfer curve for one channel in the range 0 to 1; the luminance weights
    // hold only for linear light.
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance = 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
        + 0.0722 * linear(color.blueF());
    return 1.05 / (luminance + 0.05);
}

// Returns what the program wrote to standard output, or an empty string when it can't start or
// takes longer than 30 seconds. The tests then fail on the missing text, so a machine without the
// PDF tools shows up as a failed check.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A C++ file of `lines` lines with Chinese in a comment and a string,
// keywords and class names, which the dark theme colours yellow and white.
QByteArray sample(int lines)
{
    QByteArray text = "// 中文注释：第一行\n"
                      "int main() { QString s = \"中文\"; return 0; }\n";
    // The first two lines are fixed, so counting starts at 3 and each value carries its own line
    // number. sample(120) therefore holds 118 of these lines; below 3 the result is still two
    // lines.
    for (int i = 3; i <= lines; ++i)
        text += "int value" + QByteArray::number(i) + " = " + QByteArray::number(i) + "; // 行\n";
    return text;
}

} // namespace

// The tests share one temporary directory, so each prints under a file name of its own. A PDF is
// written by the window under test and then read back with the command line tools, which see it as
// any other reader would.
class TestPrinting : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Prints the file `name` holding `bytes` through the main window into a
    // PDF and returns the PDF's path.
    QString printToPdf(MainWindow &w, const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        TestSupport::writeFile(path, bytes);
        TestSupport::dropFile(w, path);
        const QString pdf = dir.filePath(name + QLatin1String(".pdf"));
        // A PDF left under this name must not pass for the one about to be printed.
        QFile::remove(pdf);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // QVERIFY leaves its function with a bare return, which a function returning QString can't
        // have, so a lambda takes it. A failed call is recorded, yet the path is still returned.
        // The slot is called by name, which works whatever its access level.
        [&] { QVERIFY(QMetaObject::invokeMethod(&w, "printDocument", Q_ARG(QPrinter *, &printer))); }();
        return pdf;
    }

private slots:
    void init()
    {
        // Two tests end with line numbers switched off in the settings, while others rely on the
        // default, so every test starts from empty settings.
        QSettings().clear();
        TestSupport::setArguments({QStringLiteral("varnedit")});
    }
    void cleanup() { TestSupport::clearAnswers(); }

    void paperColor_data()
    {
        QTest::addColumn<QColor>("color");
        // The theme's plain text colour. A colour equal to it becomes black, whatever its
        // contrast; others are judged by their contrast on white.
        QTest::addColumn<QColor>("theme");
        QTest::addColumn<QString>("expected"); // black, same or darker
        QTest::newRow("theme text, white") << QColor("#FFFFFF") << QColor("#FFFFFF") << "black";
        QTest::newRow("theme text, grey") << QColor("#C0C0C0") << QColor("#C0C0C0") << "black";
        QTest::newRow("yellow keyword") << QColor("#FFFF00") << QColor("#FFFFFF") << "darker";
        QTest::newRow("green function") << QColor("#00FF00") << QColor("#FFFFFF") << "darker";
        QTest::newRow("light comment") << QColor("#86897C") << QColor("#FFFFFF") << "darker";
        // White is ordinary text only where the theme says so. Here the theme text is black, so
        // white has to be darkened like another colour.
        QTest::newRow("white, other theme") << QColor("#FFFFFF") << QColor("#000000") << "darker";
        // Contrast about 6.7 on white, which is enough to be left alone; the light comment above
        // has about 3.6 and is darkened.
        QTest::newRow("dark comment") << QColor("#5C5D55") << QColor("#FFFFFF") << "same";
        QTest::newRow("navy") << QColor("#000080") << QColor("#FFFFFF") << "same";
    }

    void paperColor()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, theme);
        QFETCH(QString, expected);
        const QColor printed = DocumentPrinter::paperColor(color, theme);
        if (expected == QLatin1String("black")) {
            // Compared through rgb(), since comparing QColor objects also compares the colour
            // model they are stored in.
            QCOMPARE(printed.rgb(), QColor(Qt::black).rgb());
        } else if (expected == QLatin1String("same")) {
            QCOMPARE(printed.rgb(), color.rgb());
        } else {
            // Readable, but no darker than it must be, in the same hue.
            const double contrast = contrastOnWhite(printed);
            QVERIFY2(contrast >= 4.45 && contrast < 4.8, qPrintable(QString::number(contrast)));
            // hslHue() is -1 for a colour without hue, so the white row passes only if its result
            // is a grey.
            QCOMPARE(printed.hslHue(), color.hslHue());
            QVERIFY(qAbs(printed.hslSaturationF() - color.hslSaturationF()) < 0.02);
        }
    }

    void pageHeaderText() { QCOMPARE(DocumentPrinter::pageHeader(2, 5), QStringLiteral("第 2 页，共 5 页")); }

    // Qt writes ToUnicode maps like these; only the destination codes of
    // single glyphs and of arrays change, and only radicals.
    void unifyRadicals()
    {
        // Covers each form a destination can take: a single glyph, an array, a range of one code
        // and a range of ten. The last stays as it is because its destinations count up from 2F00,
        // and the characters that stand for consecutive radicals are not consecutive themselves.
        const QByteArray map = "1 beginbfchar\n<0003> <2F42>\nendbfchar\n"
                               "3 beginbfrange\n"
                               "<0001> <0004> [<4E2D> <2F42> <2F8F> <2EDA> ]\n"
                               "<0005> <0005> <2F8F>\n"
                               "<0010> <0019> <2F00>\n"
                               "endbfrange\n<2F42> stays outside\n";
        const QByteArray expected = "1 beginbfchar\n<0003> <6587>\nendbfchar\n"
                                    "3 beginbfrange\n"
                                    "<0001> <0004> [<4E2D> <6587> <884C> <9875> ]\n"
                                    "<0005> <0005> <884C>\n"
                                    "<0010> <0019> <2F00>\n"
                                    "endbfrange\n<2F42> stays outside\n";
        QCOMPARE(DocumentPrinter::unifyRadicals(map), expected);
    }

    // The printed PDF: Chinese that can be found, in a Simplified Chinese
    // face; a header on every page; line numbers; no colour too light for
    // paper; the editor keeps its own colours.
    void printsForPaper()
    {
        MainWindow w;
        const QString pdf = printToPdf(w, QStringLiteral("sample.cpp"), sample(120));
        QVERIFY(QFile::exists(pdf));
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("中文注释")) && text.contains(QStringLiteral("\"中文\"")), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("// 行")), 118);
        QVERIFY2(run(QStringLiteral("pdffonts"), {pdf}).contains(QLatin1String("CJKsc")), "no Simplified Chinese face");

        // pdftotext ends a page with a form feed, so the piece after the last one is empty and is
        // skipped.
        const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        // With a single page the loop below couldn't show that the header repeats and its page
        // number moves on.
        QVERIFY2(pages.size() >= 2, qPrintable(text));
        for (int i = 0; i < pages.size(); ++i) {
            const QRegularExpression header(QStringLiteral("^\\s*sample\\.cpp\\s+第 %1 页，共 %2 页\\s*$")
                                                .arg(i + 1)
                                                .arg(pages.size()),
                                            QRegularExpression::MultilineOption);
            QVERIFY2(header.match(pages[i]).hasMatch(), qPrintable(pages[i]));
        }
        // The dot doesn't match a line break, so the two lines must follow each other directly,
        // each with its number in front.
        const QRegularExpression numbered(QStringLiteral("^\\s*1\\s+// 中文注释.*\\n\\s*2\\s+int main.*$"),
                                          QRegularExpression::MultilineOption);
        QVERIFY2(numbered.match(text).hasMatch(), qPrintable(text));
        QVERIFY(QRegularExpression(QStringLiteral("^\\s*120\\s+int value120 = 120;"), QRegularExpression::MultilineOption)
                    .match(text)
                    .hasMatch());

        // The keywords and strings print dark yellow instead of yellow.
        const QString image = dir.filePath(QStringLiteral("page"));
        // With -singlefile the page is written to exactly this name plus .png, without a page
        // number. The output text is of no use here; the image is checked instead.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, image});
        const QImage page(image + QLatin1String(".png"));
        QVERIFY(!page.isNull());
        int yellow = 0;
        int darkYellow = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // Pure yellow is 255, 255, 0. Darkened until it is readable, it comes to about
                // 123, 123, 0, which the second test catches. Smoothed glyph edges mix with white,
                // which raises blue, so mainly the solid parts of strokes are counted.
                if (c.red() > 200 && c.green() > 200 && c.blue() < 100)
                    ++yellow;
                if (c.red() < 150 && c.red() > 60 && qAbs(c.red() - c.green()) < 12 && c.blue() < 30)
                    ++darkYellow;
            }
        }
        QCOMPARE(yellow, 0);
        QVERIFY(darkYellow > 0);

        // The screen keeps the theme's colours.
        const QTextBlock second = TestSupport::activeDocument(w)->document()->findBlockByNumber(1);
        bool yellowOnScreen = false;
        for (const QTextLayout::FormatRange &range : second.layout()->formats())
            yellowOnScreen |= range.format.foreground().color() == QColor("#FFFF00");
        QVERIFY(yellowOnScreen);
    }

    void withoutLineNumbers()
    {
        QSettings settings;
        EditorSettings::setPrintLineNumbers(settings, false);
        MainWindow w;
        const QString pdf = printToPdf(w, QStringLiteral("plain.cpp"), sample(3));
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Only white space may stand before the comment, so a line number would break the match.
        // This also proves that text came out at all, without which the next check would pass on
        // an empty string.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\s*// 中文注释"), QRegularExpression::MultilineOption)
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        QVERIFY2(!QRegularExpression(QStringLiteral("^\\s*\\d+\\s+(//|int)"), QRegularExpression::MultilineOption)
                      .match(text)
                      .hasMatch(),
                 qPrintable(text));
    }

    // The preview has the check box, ticked by default; its state is kept.
    void previewKeepsLineNumbersChoice()
    {
        MainWindow w;
        TestSupport::writeFile(dir.filePath(QStringLiteral("p.cpp")), sample(3));
        TestSupport::dropFile(w, dir.filePath(QStringLiteral("p.cpp")));
        bool wasChecked = false;
        bool found = false;
        // The preview blocks until it is closed, so the handler has to be in place before the slot
        // is called.
        TestSupport::whenModal([&](QWidget *d) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
            QVERIFY(preview);
            for (QCheckBox *box : preview->findChildren<QCheckBox *>()) {
                if (box->text() == QStringLiteral("打印行号")) {
                    found = true;
                    // Read before the click, which turns the box over.
                    wasChecked = box->isChecked();
                    box->click();
                }
            }
            // The preview is cancelled and nothing is printed; the choice must be kept all the
            // same.
            preview->reject();
        });
        QVERIFY(QMetaObject::invokeMethod(&w, "on_action_printPreview_triggered"));
        QVERIFY(found);
        QVERIFY(wasChecked);
        QCOMPARE(EditorSettings::printLineNumbers(QSettings()), false);
    }
};

VARN_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
