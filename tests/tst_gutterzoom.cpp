// The zoom of a long text: the gutter keeps the view's width through the
// steps (a new width lays out every line again), and the font and the tab
// stops of a step are one new layout of the text.
#include "gutterzoom.h"
#include "linenumberarea.h"
#include "mdichild.h"
#include "testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextLayout>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

void wheelStep(MdiChild &child, int delta)
{
    QTest::keyPress(&child, Qt::Key_Control, Qt::ControlModifier);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(child.viewport(), &wheel);
    QTest::keyRelease(&child, Qt::Key_Control, Qt::NoModifier);
}

QFont sized(qreal points)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(points);
    return font;
}

QString lines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("\tline %1\n").arg(i);
    return text;
}

// Long lines that wrap, numbered so that the gutter needs five digits.
QString wrappedLines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1 ").arg(i) + QStringLiteral("word ").repeated(i % 7 ? 3 : 60) + QLatin1Char('\n');
    return text;
}

LineNumberArea *gutterOf(MdiChild &child)
{
    for (QWidget *widget : child.findChildren<QWidget *>()) {
        if (auto *gutter = dynamic_cast<LineNumberArea *>(widget))
            return gutter;
    }
    return nullptr;
}

QTextBlock firstShown(MdiChild &child)
{
    return child.cursorForPosition(QPoint(0, 0)).block();
}

// The width the shown text is laid out for (its lines' width and the
// margins either side).
qreal layoutWidth(MdiChild &child)
{
    const QTextBlock block = firstShown(child);
    child.document()->documentLayout()->blockBoundingRect(block);
    return block.layout()->lineAt(0).width() + 2 * child.document()->documentMargin();
}

// The columns of the gutter with something bright in them: the numbers,
// shown at the end, where they are longest.
QPair<int, int> numbersSpan(MdiChild &child)
{
    child.verticalScrollBar()->setValue(child.verticalScrollBar()->maximum());
    const QImage image = gutterOf(child)->grab().toImage();
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 100) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return {left, right};
}

// The text's lines are as wide as the view at most: wrapped at its width,
// nothing cut off at its right edge.
bool shownLinesFit(MdiChild &child)
{
    const int width = child.viewport()->width();
    const QTextBlock first = firstShown(child);
    for (QTextBlock block = first; block.isValid() && block.blockNumber() < first.blockNumber() + 40; block = block.next()) {
        child.document()->documentLayout()->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            if (layout->lineAt(i).x() + layout->lineAt(i).naturalTextWidth() > width)
                return false;
        }
    }
    return true;
}

} // namespace

class TestGutterZoom : public QObject
{
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }

    // Which font sets the gutter's width after the text's became `text`.
    void widthFont_data()
    {
        QTest::addColumn<QFont>("held");
        QTest::addColumn<QFont>("text");
        QTest::addColumn<QFont>("expected");
        QTest::newRow("the same") << sized(10) << sized(10) << sized(10);
        QTest::newRow("one smaller: kept") << sized(10) << sized(9) << sized(10);
        QTest::newRow("four smaller: kept") << sized(14) << sized(10) << sized(14);
        QTest::newRow("too wide: a little larger") << sized(20) << sized(10) << sized(12);
        QTest::newRow("larger: reserved ahead") << sized(10) << sized(11) << sized(13);
        QFont bold = sized(10);
        bold.setBold(true);
        QFont roomyBold = sized(12);
        roomyBold.setBold(true);
        QTest::newRow("another font: room for steps in") << sized(12) << bold << roomyBold;
        QFont pixels(QStringLiteral("DejaVu Sans Mono"));
        pixels.setPixelSize(14);
        QTest::newRow("in pixels") << sized(12) << pixels << pixels;
    }

    void widthFont()
    {
        QFETCH(QFont, held);
        QFETCH(QFont, text);
        QFETCH(QFont, expected);
        QCOMPARE(GutterZoom::widthFont(held, text, 642341), expected);
    }

    // Ctrl+wheel in and out: after the first step in, the view keeps its
    // width, and the numbers always fit; far out, the gutter comes back to
    // a few sizes of what they need once the steps stop.
    void zoomKeepsTheViewsWidth()
    {
        MdiChild child;
        child.resize(600, 400);
        child.setPlainText(lines(20000));
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        const int lineCount = child.blockCount();
        const int startWidth = child.lineNumberAreaWidth();
        wheelStep(child, 120);
        const int width = child.viewport()->width();
        for (int delta : {-120, 120, -120, -120, 120, 120}) {
            wheelStep(child, delta);
            QCOMPARE(child.viewport()->width(), width);
            const QFont text = static_cast<QWidget &>(child).font();
            QVERIFY(child.lineNumberAreaWidth() >= LineNumberArea::widthFor(text, lineCount));
            QCOMPARE(child.viewport()->geometry().left() - child.contentsRect().left(), child.gutterWidth());
        }
        for (int i = 0; i < 8; ++i)
            wheelStep(child, -120);
        QFont twoLarger = static_cast<QWidget &>(child).font();
        twoLarger.setPointSizeF(twoLarger.pointSizeF() + 2 * GutterZoom::spareSteps);
        // Once the steps stop.
        QTRY_VERIFY(child.lineNumberAreaWidth() < startWidth);
        QVERIFY(child.lineNumberAreaWidth() <= LineNumberArea::widthFor(twoLarger, lineCount));
        // 重置缩放 gives the gutter its own width again.
        child.resetZoom();
        QTRY_COMPARE(child.lineNumberAreaWidth(), startWidth);
    }

    // The first steps in from the size the text opened in: the gutter has
    // room for them, and neither it nor the view changes width (a new width
    // lays out every line again).
    void firstStepsInKeepTheViewsWidth()
    {
        MdiChild child;
        child.resize(600, 400);
        child.setPlainText(lines(20000));
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        const int gutter = child.lineNumberAreaWidth();
        const int width = child.viewport()->width();
        const qreal laidOutAt = layoutWidth(child);
        for (int step = 1; step <= GutterZoom::spareSteps; ++step) {
            wheelStep(child, 120);
            const QFont text = static_cast<QWidget &>(child).font();
            QVERIFY(child.lineNumberAreaWidth() >= LineNumberArea::widthFor(text, child.blockCount()));
            QCOMPARE(child.lineNumberAreaWidth(), gutter);
            QCOMPARE(child.viewport()->width(), width);
        }
        // Not after the steps either.
        QTest::qWait(2 * GutterZoom::settleMs);
        QCOMPARE(child.lineNumberAreaWidth(), gutter);
        QCOMPARE(child.viewport()->width(), width);
        QCOMPARE(layoutWidth(child), laidOutAt);
    }

    // Many steps in a row, either way, and 重置缩放 after them: the view
    // keeps its width through all of them, the numbers drawn smaller where
    // they would not fit; once the steps stop, the gutter fits the numbers
    // in the text's size and the lines wrap at the view's new width.
    void manyStepsHoldTheViewsWidth_data()
    {
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::addColumn<bool>("reset");
        QTest::newRow("ten in") << 10 << 0 << false;
        QTest::newRow("ten out") << 0 << 10 << false;
        QTest::newRow("ten in, ten out") << 10 << 10 << false;
        QTest::newRow("ten in, 重置缩放") << 10 << 0 << true;
        QTest::newRow("ten out, 重置缩放") << 0 << 10 << true;
    }

    void manyStepsHoldTheViewsWidth()
    {
        QFETCH(int, in);
        QFETCH(int, out);
        QFETCH(bool, reset);
        MdiChild child;
        child.resize(700, 400);
        child.setPlainText(wrappedLines(20000));
        child.setWordWrap(true);
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        const int startGutter = child.lineNumberAreaWidth();
        const int width = child.viewport()->width();
        for (int step = 0; step < in + out; ++step) {
            wheelStep(child, step < in ? 120 : -120);
            QApplication::processEvents();
            QCOMPARE(child.viewport()->width(), width);
            // The numbers stay within the gutter, clear of the text.
            const QPair<int, int> span = numbersSpan(child);
            QVERIFY2(span.first >= 1 && span.second <= child.lineNumberAreaWidth() - 5,
                     qPrintable(QStringLiteral("numbers from %1 to %2 in %3")
                                    .arg(span.first).arg(span.second).arg(child.lineNumberAreaWidth())));
        }
        if (reset) {
            child.resetZoom();
            QApplication::processEvents();
            QCOMPARE(child.viewport()->width(), width);
        }
        const QFont text = static_cast<QWidget &>(child).font();
        const int lineCount = child.blockCount();
        QFont twoLarger = text;
        twoLarger.setPointSizeF(text.pointSizeF() + 2 * GutterZoom::spareSteps);
        QTRY_VERIFY(child.lineNumberAreaWidth() >= LineNumberArea::widthFor(text, lineCount)
                    && child.lineNumberAreaWidth() <= LineNumberArea::widthFor(twoLarger, lineCount));
        if (reset || in == out)
            QCOMPARE(child.lineNumberAreaWidth(), startGutter);
        QCOMPARE(child.viewport()->geometry().left() - child.contentsRect().left(), child.gutterWidth());
        QCOMPARE(gutterOf(child)->width(), child.lineNumberAreaWidth());
        QCOMPARE(layoutWidth(child), qreal(child.viewport()->width()));
        QVERIFY(shownLinesFit(child));
        const QPair<int, int> span = numbersSpan(child);
        QVERIFY(span.first >= 1 && span.second <= child.lineNumberAreaWidth() - 5);
    }

    // What the gutter's numbers are drawn in, for a width it holds.
    void numbersFont_data()
    {
        QTest::addColumn<QFont>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("expected");
        const int tenPoints = LineNumberArea::widthFor(sized(10), 642341);
        QTest::newRow("fits") << sized(10) << tenPoints << 10.0;
        QTest::newRow("fits with room") << sized(10) << tenPoints + 20 << 10.0;
        QTest::newRow("too large") << sized(16) << tenPoints << 10.0;
        QTest::newRow("far too large") << sized(40) << LineNumberArea::widthFor(sized(12), 642341) << 12.0;
        QFont pixels(QStringLiteral("DejaVu Sans Mono"));
        pixels.setPixelSize(30);
        QTest::newRow("in pixels") << pixels << tenPoints << -1.0;
    }

    void numbersFont()
    {
        QFETCH(QFont, text);
        QFETCH(int, width);
        QFETCH(qreal, expected);
        const QFont numbers = GutterZoom::numbersFont(text, width, 642341);
        QCOMPARE(numbers.pointSizeF(), expected);
        QCOMPARE(numbers.family(), text.family());
        if (expected > 0)
            QVERIFY(LineNumberArea::widthFor(numbers, 642341) <= width);
    }

    // A step sets the new font and the tab stops that go with it, and the
    // text is laid out again once for both.
    void oneLayoutForFontAndTabs()
    {
        MdiChild child;
        child.resize(600, 400);
        child.setPlainText(lines(200));
        child.show();
        QVERIFY(QTest::qWaitForWindowExposed(&child));
        const int width = child.viewport()->width();
        QSignalSpy layouts(child.document()->documentLayout(), &QAbstractTextDocumentLayout::update);
        // A step out keeps the gutter, and the view, as wide as they were.
        wheelStep(child, -120);
        QCOMPARE(child.viewport()->width(), width);
        QCOMPARE(layouts.count(), 1);
        const QFont text = static_cast<QWidget &>(child).font();
        QCOMPARE(child.document()->defaultFont(), text);
        QCOMPARE(child.tabStopDistance(), child.tabWidth() * QFontMetricsF(text).horizontalAdvance(QLatin1Char(' ')));
        QCOMPARE(child.document()->defaultTextOption().tabStopDistance(), child.tabStopDistance());
    }

    // Two views of one text (拆分视图) take each other's zoom: the text is
    // laid out once for the step, not once for each view.
    void secondViewLaysOutNothingAgain()
    {
        MdiChild first;
        first.setPlainText(lines(200));
        MdiChild second(first.documentModel());
        first.resize(600, 400);
        second.resize(600, 400);
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QFont larger = static_cast<QWidget &>(first).font();
        larger.setPointSizeF(larger.pointSizeF() + 1);
        first.setFont(larger);
        QSignalSpy layouts(first.document()->documentLayout(), &QAbstractTextDocumentLayout::update);
        second.setFont(static_cast<QWidget &>(first).font());
        QCOMPARE(layouts.count(), 0);
        QCOMPARE(second.document()->defaultFont(), static_cast<QWidget &>(second).font());
        QCOMPARE(second.tabStopDistance(),
                 second.tabWidth() * QFontMetricsF(larger).horizontalAdvance(QLatin1Char(' ')));
        QCOMPARE(second.lineNumberAreaWidth(), first.lineNumberAreaWidth());
    }
};

VARN_TEST_MAIN(TestGutterZoom)
#include "tst_gutterzoom.moc"
