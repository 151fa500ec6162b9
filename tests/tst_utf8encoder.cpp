// The save's own UTF-8 encoder gives the bytes Qt's codec gives the text
// with its line breaks replaced first, and tells the same losses.
#include "testsupport.h"
#include "textfile.h"
#include "utf8encoder.h"

#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// What a save wrote before the encoder of its own: the breaks replaced in
// the text, then Qt's codec.
QByteArray byQt(QString text, const QByteArray &lineBreak, bool separators, const QByteArray &head, bool *lossless)
{
    const QString written = QString::fromLatin1(lineBreak);
    if (separators)
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), written);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray bytes = QTextCodec::codecForName("UTF-8")->fromUnicode(text.constData(), text.size(), &state);
    *lossless = state.invalidChars == 0 && state.remainingChars == 0;
    return head + bytes;
}

QString units(std::initializer_list<ushort> list)
{
    QString s;
    for (const ushort u : list)
        s.append(QChar(u));
    return s;
}

} // namespace

class TestUtf8Encoder : public QObject
{
    Q_OBJECT

private slots:
    // Each piece at every place of an ASCII text around the encoder's
    // blocks of sixteen units, and at its start and end, with each line
    // ending, as raw text or not, with a mark before it or not.
    void sameAsQtsCodec_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::newRow("LF") << QStringLiteral("\n");
        QTest::newRow("block separator") << units({0x2029});
        QTest::newRow("two separators") << units({0x2029, 0x2029});
        QTest::newRow("CR kept") << QStringLiteral("\r");
        QTest::newRow("line separator U+2028") << units({0x2028});
        QTest::newRow("NBSP") << units({0x00A0});
        QTest::newRow("NUL and DEL") << units({0x0000, 0x007F});
        QTest::newRow("two-byte edges") << units({0x0080, 0x07FF});
        QTest::newRow("three-byte edges") << units({0x0800, 0xFFFF, 0xFFFD});
        QTest::newRow("CJK run") << QStringLiteral("中文字符，測試");
        QTest::newRow("CJK and separator") << QStringLiteral("中") + units({0x2029}) + QStringLiteral("文");
        QTest::newRow("surrogate pair") << units({0xD83D, 0xDE00});
        QTest::newRow("last pair U+10FFFF") << units({0xDBFF, 0xDFFF});
        QTest::newRow("lone high") << units({0xD800});
        QTest::newRow("lone low") << units({0xDC00});
        QTest::newRow("high before separator") << units({0xD83D, 0x2029});
        QTest::newRow("high before LF") << units({0xD83D, '\n'});
        QTest::newRow("low then high") << units({0xDE00, 0xD83D});
        QTest::newRow("two highs then low") << units({0xD83D, 0xD83D, 0xDE00});
    }
    void sameAsQtsCodec()
    {
        QFETCH(QString, piece);
        const QString ascii = QStringLiteral("int main() { return 0; } // a line of forty-eight.");
        const QList<QByteArray> breaks = {"\n", "\r\n", "\r"};
        const QList<QByteArray> heads = {QByteArray(), QByteArray("\xEF\xBB\xBF")};
        for (int place = 0; place <= 40; ++place) {
            for (int length : {place, place + 1, place + 17, 48}) {
                const QString text = ascii.left(place) + piece + ascii.mid(place, length - place);
                for (const QByteArray &lineBreak : breaks) {
                    for (const bool separators : {false, true}) {
                        for (const QByteArray &head : heads) {
                            bool expectedLossless = false;
                            const QByteArray expected = byQt(text, lineBreak, separators, head, &expectedLossless);
                            bool lossless = !expectedLossless;
                            const QByteArray bytes = Utf8Encoder::encode(text, lineBreak, separators, head, &lossless);
                            const QByteArray where = QByteArray::number(place) + "/" + QByteArray::number(length)
                                                     + " break " + lineBreak.toHex() + (separators ? " raw" : "");
                            QVERIFY2(bytes == expected, (where + ": " + bytes.toHex() + " != " + expected.toHex()).constData());
                            QVERIFY2(lossless == expectedLossless, where.constData());
                        }
                    }
                }
            }
        }
    }

    // Whole texts as a document holds them: lines of mixed scripts, long
    // ASCII runs, a lone surrogate at the start, in the middle or at the end.
    void wholeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lossless");
        const QString sep = units({0x2029});
        QString mixed;
        for (int i = 0; i < 300; ++i)
            mixed += QStringLiteral("line %1 ").arg(i) + QString(i % 7, QChar(0x4E2D)) + units({0xD83D, 0xDE00})
                     + QString(i % 23, QLatin1Char('x')) + units({0x00A0, 0x2028}) + sep;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("mixed lines") << mixed << true;
        QTest::newRow("long ASCII") << QString(5000, QLatin1Char('a')) + sep + QString(333, QLatin1Char('b')) << true;
        QTest::newRow("lone high at start") << units({0xD800}) + mixed << false;
        QTest::newRow("lone low in the middle") << mixed.left(777) + units({0xDC00}) + mixed.mid(777) << false;
        QTest::newRow("lone high at the end") << mixed + units({0xD83D}) << false;
        QTest::newRow("only a lone high") << units({0xD83D}) << false;
    }
    void wholeTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, lossless);
        for (const QByteArray &lineBreak : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
            bool expectedLossless = false;
            const QByteArray expected = byQt(text, lineBreak, true, QByteArray(), &expectedLossless);
            bool got = !lossless;
            QCOMPARE(Utf8Encoder::encode(text, lineBreak, true, QByteArray(), &got), expected);
            QCOMPARE(got, lossless);
            QCOMPARE(expectedLossless, lossless);
        }
    }

    // A save in UTF-8 goes through it, and keeps the mark and line ending.
    void saveFormats_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("LF") << int(TextFile::LineEnding::LF) << false << QByteArray("a\xC2\xA0\n\xE2\x80\xA8\n");
        QTest::newRow("CRLF with mark") << int(TextFile::LineEnding::CRLF) << true
                                        << QByteArray("\xEF\xBB\xBF" "a\xC2\xA0\r\n\xE2\x80\xA8\r\n");
        QTest::newRow("CR") << int(TextFile::LineEnding::CR) << false << QByteArray("a\xC2\xA0\r\xE2\x80\xA8\r");
    }
    void saveFormats()
    {
        QFETCH(int, ending);
        QFETCH(bool, mark);
        QFETCH(QByteArray, expected);
        TextFile::Format format;
        format.codec = "UTF-8";
        format.byteOrderMark = mark;
        format.lineEnding = TextFile::LineEnding(ending);
        bool lossless = false;
        const QString raw = QStringLiteral("a") + units({0x00A0, 0x2029, 0x2028}) + QStringLiteral("\n");
        QCOMPARE(TextFile::encodeRawText(raw, format, &lossless), expected);
        QVERIFY(lossless);
        QCOMPARE(TextFile::encode(TextFile::fromRawText(raw), format), expected);
        TextFile::encodeRawText(raw + units({0xD800}), format, &lossless);
        QVERIFY(!lossless);
    }

    // A text given in pieces, cut in two and in three at every place
    // (between the halves of a pair as well), gives the bytes and the
    // losses of the text encoded whole; a "\n" is a break as U+2029 is.
    void piecesSameAsWhole_data()
    {
        QTest::addColumn<QString>("text");
        const QString sep = units({0x2029});
        QTest::newRow("lines") << QStringLiteral("int a;") + sep + QStringLiteral("\n") + sep + QStringLiteral("b\nc");
        QTest::newRow("pairs") << units({0xD83D, 0xDE00, 'x', 0xD83D, 0xDE01, 0x2029, 0xDBFF, 0xDFFF});
        QTest::newRow("lone halves") << units({'a', 0xD83D, 'b', 0xDE00, 0x2029, 0xDE00, 0xD83D, 0xD83D, 0xDE00});
        QTest::newRow("lone high at the end") << QStringLiteral("abc") + units({0xD83D});
        QTest::newRow("lone low at the end") << QStringLiteral("abc") + units({0xDE00});
        QTest::newRow("long ASCII and CJK") << QString(40, QLatin1Char('q')) + QStringLiteral("中文\n") + QString(20, QLatin1Char('r'));
    }
    void piecesSameAsWhole()
    {
        QFETCH(QString, text);
        const QByteArray head("\xEF\xBB\xBF");
        for (const QByteArray &lineBreak : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
            bool wholeLossless = false;
            const QByteArray whole = Utf8Encoder::encode(text, lineBreak, true, head, &wholeLossless);
            for (int cut = 0; cut <= text.size(); ++cut) {
                for (int second = cut; second <= text.size(); ++second) {
                    Utf8Encoder::Pieces pieces(lineBreak, head, 1);
                    pieces.add(text.constData(), cut);
                    pieces.add(text.constData() + cut, second - cut);
                    pieces.add(text.constData() + second, text.size() - second);
                    bool lossless = !wholeLossless;
                    const QByteArray where = QByteArray::number(cut) + "/" + QByteArray::number(second) + " break "
                                             + lineBreak.toHex();
                    const QByteArray bytes = pieces.take(&lossless);
                    QVERIFY2(bytes == whole, (where + ": " + bytes.toHex() + " != " + whole.toHex()).constData());
                    QVERIFY2(lossless == wholeLossless, where.constData());
                }
            }
        }
    }

    // A save encodes the document from its own pieces: the bytes and the
    // losses are those of its raw text encoded whole, for a text loaded,
    // typed, pasted with every kind of line break, edited in the middle,
    // cut and put back by undo; a pair put in half by half; in every line
    // ending and mark, and in encodings other than UTF-8 as well.
    void documentSameAsRawText_data()
    {
        QTest::addColumn<int>("history");
        QTest::newRow("loaded") << 0;
        QTest::newRow("typed line by line") << 1;
        QTest::newRow("pasted breaks of every kind") << 2;
        QTest::newRow("edited in the middle, cut, undone") << 3;
        QTest::newRow("a pair put in half by half") << 4;
        QTest::newRow("empty") << 5;
        QTest::newRow("lone halves at the ends") << 6;
    }
    void documentSameAsRawText()
    {
        QFETCH(int, history);
        QString mixed;
        for (int i = 0; i < 200; ++i)
            mixed += QStringLiteral("line %1 ").arg(i) + QString(i % 5, QChar(0x6587)) + units({0xD83D, 0xDE00})
                     + QString(i % 37, QLatin1Char('y')) + units({0x00A0, 0x2028}) + QStringLiteral("\n");
        QTextDocument document;
        QTextCursor cursor(&document);
        switch (history) {
        case 0:
            document.setPlainText(mixed);
            break;
        case 1:
            for (const QString &line : mixed.split(QLatin1Char('\n'))) {
                cursor.insertText(line);
                cursor.insertBlock();
            }
            break;
        case 2:
            cursor.insertText(QStringLiteral("a\r\nb\rc\nd") + units({0x2029}) + QStringLiteral("e\n\nf\r\n"));
            cursor.insertText(mixed);
            break;
        case 3:
            document.setPlainText(mixed);
            cursor.setPosition(500);
            cursor.insertText(QStringLiteral("new\nlines\n"));
            cursor.setPosition(100);
            cursor.setPosition(900, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            cursor.setPosition(2000);
            cursor.insertText(QStringLiteral("x"));
            document.undo();
            document.undo();
            break;
        case 4:
            cursor.insertText(QStringLiteral("ab\ncd"));
            cursor.setPosition(1);
            cursor.insertText(units({0xD83D}));
            cursor.setPosition(2);
            cursor.insertText(units({0xDE00}));
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(units({0xD83D}));
            cursor.insertText(units({0xDE00}));
            break;
        case 5:
            break;
        case 6:
            document.setPlainText(units({0xDE00}) + mixed);
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(units({0xD83D}));
            break;
        }
        struct Case {
            QByteArray codec;
            bool mark;
            TextFile::LineEnding ending;
        };
        const QList<Case> cases = {{"UTF-8", false, TextFile::LineEnding::LF},
                                   {"UTF-8", true, TextFile::LineEnding::CRLF},
                                   {"UTF-8", false, TextFile::LineEnding::CR},
                                   {"UTF-16LE", true, TextFile::LineEnding::CRLF},
                                   {"ISO-8859-1", false, TextFile::LineEnding::LF}};
        for (const Case &c : cases) {
            TextFile::Format format;
            format.codec = c.codec;
            format.byteOrderMark = c.mark;
            format.lineEnding = c.ending;
            bool wholeLossless = false;
            const QByteArray whole = TextFile::encodeRawText(document.toRawText(), format, &wholeLossless);
            bool lossless = !wholeLossless;
            QCOMPARE(TextFile::encodeDocument(document, format, &lossless), whole);
            QCOMPARE(lossless, wholeLossless);
        }
    }
};

VARN_TEST_MAIN(TestUtf8Encoder)
#include "tst_utf8encoder.moc"
