// The zoom of a long text: the gutter keeps the view's width through the
// steps (a new width lays out every line again), and the font and the tab
// stops of a step are one new layout of the text.
#include "gutterzoom.h"
#include "linenumberarea.h"
#include "mdichild.h"
#include "testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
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
        QTest::newRow("another font") << sized(12) << bold << bold;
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
    // a few sizes of what they need.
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
        QVERIFY(child.lineNumberAreaWidth() < startWidth);
        QVERIFY(child.lineNumberAreaWidth() <= LineNumberArea::widthFor(twoLarger, lineCount));
        // 重置缩放 gives the gutter its own width again.
        child.resetZoom();
        QCOMPARE(child.lineNumberAreaWidth(), startWidth);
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
