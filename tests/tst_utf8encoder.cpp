// The save's own UTF-8 encoder gives the bytes Qt's codec gives the text
// with its line breaks replaced first, and tells the same losses.
#include "testsupport.h"
#include "textfile.h"
#include "utf8encoder.h"

#include <QTextCodec>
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
};

VARN_TEST_MAIN(TestUtf8Encoder)
#include "tst_utf8encoder.moc"
