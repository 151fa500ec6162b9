// The colours of the large-file view: the shown pieces coloured in the
// file's language with the state carried down from the piece above, and
// none for plain text; through the view, on a file past the large size.
#include "editortheme.h"
#include "largecolours.h"
#include "largeeditor.h"
#include "languages.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>

using LargeLayout::Bytes;

namespace {

QVector<LargeLayout::Piece> pieces(const QStringList &lines)
{
    QVector<LargeLayout::Piece> out;
    for (const QString &line : lines)
        out.append(LargeLayout::layout(line.toUtf8(), QString(), Bytes::Utf8, 4, 200));
    return out;
}

// The format of glyph `g` of piece `p`.
QTextCharFormat formatAt(LargeColours &colours, const QVector<QVector<int>> &marks, int p, int g)
{
    return colours.formats().at(marks.at(p).at(g));
}

bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

class TestLargeColours : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    void keywordAndCarriedComment()
    {
        LargeColours colours;
        colours.setLanguage(Languages::cpp);
        QVERIFY(colours.isActive());
        const QVector<LargeLayout::Piece> shown = pieces({"int x; /* open", "still int */ long y;", "中 int"});
        const QVector<QVector<int>> marks = colours.colour(shown);
        QCOMPARE(marks.size(), 3);
        const QColor keyword = EditorTheme::keyword().foreground().color();
        const QColor comment = EditorTheme::multiLineComment().foreground().color();
        QCOMPARE(formatAt(colours, marks, 0, 0).foreground().color(), keyword);
        QCOMPARE(formatAt(colours, marks, 0, 3).foreground().color(), QTextCharFormat().foreground().color());
        // The comment goes on in the next line, over its keyword.
        QCOMPARE(formatAt(colours, marks, 1, 6).foreground().color(), comment);
        QCOMPARE(formatAt(colours, marks, 1, 13).foreground().color(), keyword);
        // A wide character before: glyphs, not characters, are counted.
        QCOMPARE(formatAt(colours, marks, 2, 2).foreground().color(), keyword);
        QCOMPARE(marks.at(2).at(0), 0);
    }

    void plainTextHasNone_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("plain") << Languages::plainText;
        QTest::newRow("unknown name") << QString();
    }
    void plainTextHasNone()
    {
        QFETCH(QString, language);
        LargeColours colours;
        colours.setLanguage(language);
        QVERIFY(!colours.isActive());
        const QVector<QVector<int>> marks = colours.colour(pieces({"int x;", "/* long */"}));
        QCOMPARE(marks.size(), 2);
        for (const QVector<int> &line : marks)
            for (int m : line)
                QCOMPARE(m, 0);
    }

    void definitionLanguage()
    {
        LargeColours colours;
        colours.setLanguage(QStringLiteral("Python"));
        QVERIFY(colours.isActive());
        const QVector<QVector<int>> marks = colours.colour(pieces({"def f():", "    return 1"}));
        QVERIFY(marks.at(0).at(0) != 0);
        QVERIFY(marks.at(1).at(4) != 0);
        QCOMPARE(marks.at(1).at(0), 0);
    }

    // A sparse file past the large size: the keyword on the first line is
    // drawn in the keyword colour for a C file, not for a text file.
    void bigFileInView_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("c") << "big.c" << true;
        QTest::newRow("txt") << "big.txt" << false;
    }
    void bigFileInView()
    {
        QFETCH(QString, name);
        QFETCH(bool, coloured);
        const QString path = makeFile(name, "int main(void)\n{\n    return 0;\n}\n");
        QFile f(path);
        QVERIFY(f.resize(qint64(70) << 20));
        LargeEditor editor;
        QString error;
        QVERIFY2(editor.openFile(path, &error), qPrintable(error));
        editor.resize(600, 300);
        const QImage image = editor.viewport()->grab().toImage();
        QCOMPARE(hasColour(image, EditorTheme::keyword().foreground().color()), coloured);
    }
};

VARN_TEST_MAIN(TestLargeColours)
#include "tst_largecolours.moc"
