// Which encoding a file that is not plain UTF-8 is read in: the generated
// samples that are easy to guess wrong, the rules that weigh uchardet's
// answer, and what the status bar shows where the encoding is a guess.
#include "encodingguess.h"
#include "encodingprobe.h"
#include "encodingsamples.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "testsupport.h"
#include "textfile.h"
#include "ui_mainwindow.h"
#include "wordlook.h"

#include <QLabel>
#include <QMenu>
#include <QTextCodec>

namespace {

// Only labels placed directly in the status bar count, in the order of its child list, so a label
// nested inside another widget does not shift the index. at() asserts when the index is past the
// end.
QLabel *statusLabel(MainWindow &w, int index)
{
    return w.ui->statusBar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).at(index);
}

// Index 2 means the third of those labels. A label put into the bar ahead of it would move the
// encoding to another index, and the window tests below would read the wrong label.
QLabel *encodingLabel(MainWindow &w) { return statusLabel(w, 2); }

// A reading for decide(): "clean words text", "clean text" or "unclean".
EncodingGuess::Reading reading(const QString &how)
{
    // contains() on a string list compares whole entries, so "unclean" does not count as "clean".
    // The last entry becomes the text, which must therefore be a single word: "clean words a" sets
    // both flags and the text "a", while "unclean -" sets neither flag and the text "-".
    EncodingGuess::Reading r;
    const QStringList parts = how.split(' ');
    r.clean = parts.contains("clean");
    r.words = parts.contains("words");
    r.text = parts.last();
    return r;
}

} // namespace

// A slot with a _data() partner runs once per row of the table that partner fills, with init() and
// cleanup() around each run. The earlier tests call the guessing functions directly on bytes or
// text; the last three open a file in a MainWindow and read the status bar and the document.
class TestEncodings : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    // The argument list holds a program name and no file, so a window built by a test starts
    // without a document from the command line.
    void init() { TestSupport::setArguments({QStringLiteral("varnedit")}); }
    void cleanup()
    {
        // QtTest calls cleanup() after a failed check too. Without it an unused answer, or the
        // Chinese default locale set by statusBarShowsTheGuess(), would reach the tests that run
        // later.
        TestSupport::clearAnswers();
        QLocale::setDefault(QLocale::system());
    }

    // Each sample through `file`, uchardet and the rules: the right codec,
    // the right text, the mark where there is one.
    void generatedSamples_data()
    {
        // The table carries only an index. generatedSamples() calls all() again and picks the
        // sample by it, so all() has to return the same samples in the same order on every call.
        QTest::addColumn<int>("index");
        const QList<EncodingSamples::Sample> samples = EncodingSamples::all();
        for (int i = 0; i < samples.size(); ++i)
            QTest::newRow(samples.at(i).name) << i;
    }

    void generatedSamples()
    {
        QFETCH(int, index);
        const EncodingSamples::Sample sample = EncodingSamples::all().at(index);
        // The probe wants a path as well as the bytes, so the sample is also written to disk.
        const QString path = makeFile("sample.txt", sample.bytes);
        // The sample brings its own locale, so the expected codec does not hang on the locale of
        // the machine that runs the test.
        const EncodingProbe::Choice choice
            = EncodingProbe::choose(EncodingProbe::probe(path, sample.bytes), sample.bytes, sample.locale);
        // Stop here when no codec was chosen: the decoding below needs one.
        QVERIFY(choice.codec);
        const TextFile::Decoded decoded = TextFile::decode(sample.bytes, choice.codec);
        // One codec answers to several names and spellings, so both names are looked up and the
        // names Qt gives back are compared. "windows-1250" and "WINDOWS-1250" come out equal this
        // way, where a direct comparison would fail.
        QCOMPARE(QString::fromLatin1(QTextCodec::codecForName(decoded.format.codec)->name()),
                 QString::fromLatin1(QTextCodec::codecForName(sample.codec)->name()));
        QCOMPARE(decoded.text, sample.text);
        QCOMPARE(decoded.format.byteOrderMark, sample.byteOrderMark);
        // Only the bad UTF-8 is lost, and only its bytes.
        QCOMPARE(decoded.lost, sample.text.count(QChar::ReplacementCharacter));
        // The way back is checked only where nothing was lost, since a replacement character does
        // not tell which bytes it stood for. The flag starts as false, so encode() has to set it
        // for the check to pass.
        if (decoded.lost == 0) {
            bool lossless = false;
            QCOMPARE(TextFile::encode(decoded.text, decoded.format, &lossless), sample.bytes);
            QVERIFY(lossless);
        }
    }

    // An empty codec is the expected answer for bytes that must not be taken for UTF-16 or UTF-32.
    // None of the rows starts with a byte order mark.
    void unmarkedUnicode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codec");
        // ASCII and Chinese are mixed on purpose. In UTF-16 the seven ASCII characters, the line
        // break included, each have a NUL byte and the two Chinese ones have none, so NULs fill
        // only part of the high bytes.
        const QString text = QStringLiteral("Hello 中文\n");
        using EncodingSamples::in;
        QTest::newRow("UTF-16LE") << in("UTF-16LE", text) << QByteArray("UTF-16LE");
        QTest::newRow("UTF-16BE") << in("UTF-16BE", text) << QByteArray("UTF-16BE");
        QTest::newRow("UTF-32LE") << in("UTF-32LE", text) << QByteArray("UTF-32LE");
        QTest::newRow("UTF-32BE") << in("UTF-32BE", text) << QByteArray("UTF-32BE");
        // 一 is U+4E00: a NUL in the low byte, among line breaks' high NULs.
        QTest::newRow("UTF-16BE with U+4E00") << in("UTF-16BE", QStringLiteral("一二三\n四五\n")) << QByteArray("UTF-16BE");
        // The emoji is U+1F600, the pair D83D DE00. In little endian the second half is 00 DE,
        // which puts a NUL in a low byte although the order is right. Both halves are there,
        // unlike in the lone surrogate row.
        QTest::newRow("UTF-16LE emoji") << in("UTF-16LE", QStringLiteral("a😀b\n")) << QByteArray("UTF-16LE");
        QTest::newRow("no NUL") << QByteArray("plain text\n") << QByteArray();
        // The 18 bytes of the text plus one make 19, which is no whole number of two-byte units.
        QTest::newRow("odd size") << in("UTF-16LE", text) + 'x' << QByteArray();
        // The size 16 is given because the literal holds NULs, at which a plain C string would
        // end. The literal is split after \x7f because the E that follows is a hex digit and would
        // be read as part of the escape.
        QTest::newRow("ELF header") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16) << QByteArray();
        // The bytes are 61 00 62 00 00 00: an even size and the right pattern, but the third
        // character is U+0000, which rules the bytes out as text.
        QTest::newRow("NUL characters") << in("UTF-16LE", QStringLiteral("ab")) + QByteArray(2, '\0') << QByteArray();
        // Split so that the b is not swallowed by the \x02 escape. Two control characters among
        // four are enough for a refusal.
        QTest::newRow("controls") << in("UTF-16LE", QStringLiteral("a\x01\x02" "b")) << QByteArray();
        // 00 D8 is the high surrogate D800 in little endian, with no low half after it.
        QTest::newRow("lone surrogate") << in("UTF-16LE", QStringLiteral("ab")) + QByteArray("\x00\xd8", 2) << QByteArray();
    }

    void unmarkedUnicode()
    {
        // QTEST compares its first argument with the column of that name in the current row, so
        // the expected value needs no QFETCH.
        QFETCH(QByteArray, bytes);
        QTEST(EncodingGuess::unmarkedUnicode(bytes), "codec");
    }

    // The answer is true only for bytes that are broken UTF-8 yet hold clearly more good sequences
    // than bad ones. Bytes without any fault give false, because there is nothing to excuse in
    // them.
    void mostlyUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("mostly");
        const QByteArray chinese = QStringLiteral("中文测试").toUtf8();
        // ED A0 80 is the surrogate D800 written as three bytes, a form UTF-8 forbids. Eight good
        // characters surround it.
        QTest::newRow("lone surrogate") << chinese + "\xed\xa0\x80" + chinese << true;
        // This is U+1F600 written as its two surrogates, three bytes each: ED A0 BD for D83D and
        // ED B8 80 for DE00.
        QTest::newRow("CESU pair") << chinese + "\xed\xa0\xbd\xed\xb8\x80" << true;
        // C0 AF spells "/" (2F) in two bytes where UTF-8 demands one. The three accented letters
        // before it are the good sequences.
        QTest::newRow("overlong") << QStringLiteral("Résumé, café: ").toUtf8() + "\xc0\xaf" << true;
        QTest::newRow("valid UTF-8") << chinese << false;
        // Each accented letter is a lead byte followed by an ASCII character, so not one good
        // sequence is found.
        QTest::newRow("Latin-1") << QByteArray("caf\xe9 cr\xe8me br\xfbl\xe9\x65\n") << false;
        QTest::newRow("one of each") << QByteArray("\xc3\xa9 \xe9") << false;
        // This row and the next fix the border: three good sequences outweigh one bad byte, two do
        // not. FF cannot occur in UTF-8 at all.
        QTest::newRow("three good, one bad") << QByteArray("\xc3\xa9\xc3\xa9\xc3\xa9 \xff") << true;
        QTest::newRow("two good, one bad") << QByteArray("\xc3\xa9\xc3\xa9 \xff") << false;
        // The NUL is added as a QByteArray of size one, since appending it as a C string would add
        // nothing.
        QTest::newRow("with NUL") << chinese + "\xed\xa0\x80" + QByteArray(1, '\0') << false;
    }

    void mostlyUtf8()
    {
        QFETCH(QByteArray, bytes);
        QTEST(EncodingGuess::mostlyUtf8(bytes), "mostly");
    }

    // The first rows are ordinary text, where the count must stay 0. The later ones are mostly
    // what a wrong code page makes of ordinary text, and show what counts as one oddity.
    void oddPlaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("odd");
        QTest::newRow("Czech") << QStringLiteral("Příliš žluťoučký kůň, příští týden") << 0;
        QTest::newRow("Polish") << QStringLiteral("Zażółć gęślą jaźń") << 0;
        // The euro sign is fine after a blank and also directly after a digit.
        QTest::newRow("French with euro") << QStringLiteral("Le cœur coûte 5 € ; 5€ le kilo") << 0;
        QTest::newRow("degrees and squares") << QStringLiteral("25°C, 3 m², Qt®") << 0;
        // Chinese may touch Latin letters on one side, as around "Vim". The row "CJK between ASCII
        // letters" has them on both sides of one character and counts.
        QTest::newRow("Chinese with punctuation") << QStringLiteral("中文，测试。用Vim编辑①安装") << 0;
        QTest::newRow("Japanese") << QStringLiteral("日本語のテキスト") << 0;
        QTest::newRow("Russian with English") << QStringLiteral("Привет, world") << 0;
        // "cœur" in ISO-8859-15 has the byte BD, which Latin-1 reads as ½.
        QTest::newRow("half in fraction") << QStringLiteral("c½ur") << 1;
        // "že to" in ISO-8859-2 has the byte BE, which Latin-1 reads as ¾.
        QTest::newRow("three quarters before a letter") << QStringLiteral("¾e to") << 1;
        QTest::newRow("currency sign") << QStringLiteral("5 ¤") << 1;
        // "źdźbło" in ISO-8859-2, read as windows-1250. The first Ľ starts the word and is no
        // oddity; the second follows a small d, which gives 1.
        QTest::newRow("capital after small") << QStringLiteral("ĽdĽbło") << 1;
        // "café" in Latin-1 ends in E9, which is И in KOI8-R.
        QTest::newRow("Latin beside Cyrillic") << QStringLiteral("cafИ") << 1;
        // The run counts once, not per letter: these eight letters are the Russian "командой" in
        // KOI8-R read as Latin-1, and they give 1.
        QTest::newRow("five accented in a row") << QStringLiteral("ËÏÍÁÎÄÏÊ") << 1;
        QTest::newRow("CJK between ASCII letters") << QStringLiteral("c鋃r") << 1;
        QTest::newRow("box drawing") << QStringLiteral("p═a") << 1;
        QTest::newRow("C1 control") << QStringLiteral("a\u009ab") << 1;
        QTest::newRow("private use") << QStringLiteral("a\ue000") << 1;
        // Here each character counts by itself, so four of them give 4.
        QTest::newRow("half-width katakana") << QStringLiteral("ﾖﾐﾎﾄ") << 4;
        // A superscript after a letter is fine at the end of a word, as in "m²" above, but not
        // with another letter behind it.
        QTest::newRow("superscript inside a word") << QStringLiteral("s¹a") << 1;
    }

    void oddPlaces()
    {
        QFETCH(QString, text);
        QTEST(WordLook::oddPlaces(text), "odd");
    }

    // A rare code page passes only with words of its own script.
    void looksLikeWords_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("words");
        using EncodingSamples::in;
        const QByteArray czech = in("windows-1250", EncodingSamples::czech());
        const QByteArray russian = in("KOI8-R", QStringLiteral("Привет, как дела? Всё хорошо.\n"));
        const QByteArray gbk = in("GB18030", QStringLiteral("中文"));
        QTest::newRow("KOI8-R Russian") << QByteArray("KOI8-R") << QTextCodec::codecForName("KOI8-R")->toUnicode(russian) << true;
        QTest::newRow("windows-1250 Czech in IBM852") << QByteArray("IBM852") << QTextCodec::codecForName("IBM852")->toUnicode(czech) << false;
        // The bytes D6 D0 CE C4 read as "жпнд", small Cyrillic letters throughout, so this wrong
        // reading passes. The look of the words alone cannot settle short text, which is why
        // decide() also weighs the locale's family.
        QTest::newRow("GBK in KOI8-R") << QByteArray("KOI8-R") << QTextCodec::codecForName("KOI8-R")->toUnicode(gbk) << true;
        // E9 and EA turn into Cyrillic letters in the middle of Latin words, as in "cafй".
        QTest::newRow("Latin-1 French in Mac Cyrillic") << QByteArray("MAC-CYRILLIC")
                                                        << QTextCodec::codecForName("MAC-CYRILLIC")->toUnicode("Le caf\xe9 est pr\xeat et chaud.")
                                                        << false;
        QTest::newRow("windows-1250 Czech") << QByteArray("WINDOWS-1250") << EncodingSamples::czech() << true;
    }

    void looksLikeWords()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QString, text);
        // The raw bytes are left empty here; the judgement by GB18030's codes, which needs them,
        // is tested in big5IsNoGb18030().
        QTEST(WordLook::looksLikeWords(text, codec, QByteArray()), "words");
    }

    // Big5 text read as GB18030 keeps to few of its common codes.
    void big5IsNoGb18030()
    {
        using EncodingSamples::in;
        // The two sentences say the same in traditional and simplified characters, so the encoding
        // makes the difference. Big5's byte pairs largely fall inside GB18030's ranges, which
        // means a clean decoding proves little.
        const QString traditional = QStringLiteral("繁體中文測試，這是一段用於檢測的文字。我們希望它被正確識別。\n");
        const QString simplified = QStringLiteral("简体中文测试，这是一段用于检测的文字。我们希望它被正确识别。\n");
        const QByteArray big5 = in("Big5", traditional);
        const QByteArray gbk = in("GB18030", simplified);
        QTextCodec *gb = QTextCodec::codecForName("GB18030");
        QVERIFY(!WordLook::looksLikeWords(gb->toUnicode(big5), "GB18030", big5));
        QVERIFY(WordLook::looksLikeWords(gb->toUnicode(gbk), "GB18030", gbk));
    }

    // The order matters, because decide() prefers earlier members. The locale's own encodings come
    // first and the two Western ones last; for zh_CN, zh_TW and zh_HK the same three Chinese
    // encodings change places.
    void localeFamily_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("family");
        QTest::newRow("C") << QLocale::c() << "WINDOWS-1252 ISO-8859-15";
        QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China) << "GB18030 BIG5 BIG5-HKSCS WINDOWS-1252 ISO-8859-15";
        QTest::newRow("zh_TW") << QLocale(QLocale::Chinese, QLocale::Taiwan) << "BIG5 BIG5-HKSCS GB18030 WINDOWS-1252 ISO-8859-15";
        QTest::newRow("zh_HK") << QLocale(QLocale::Chinese, QLocale::HongKong) << "BIG5-HKSCS BIG5 GB18030 WINDOWS-1252 ISO-8859-15";
        QTest::newRow("ja") << QLocale(QLocale::Japanese) << "SHIFT_JIS EUC-JP WINDOWS-1252 ISO-8859-15";
        QTest::newRow("cs") << QLocale(QLocale::Czech) << "WINDOWS-1250 ISO-8859-2 WINDOWS-1252 ISO-8859-15";
        QTest::newRow("ru") << QLocale(QLocale::Russian) << "WINDOWS-1251 KOI8-R WINDOWS-1252 ISO-8859-15";
        // The Western pair is already the tail of each list, so German adds nothing and gets the
        // same list as C.
        QTest::newRow("de") << QLocale(QLocale::German) << "WINDOWS-1252 ISO-8859-15";
    }

    void localeFamily()
    {
        QFETCH(QLocale, locale);
        QTEST(QString::fromLatin1(EncodingGuess::localeFamily(locale).join(' ')), "family");
    }

    // The rules alone, with made-up readings: "codec=clean words text"...
    void decide_data()
    {
        QTest::addColumn<QByteArray>("detected");
        QTest::addColumn<QByteArray>("repeated");
        QTest::addColumn<bool>("shortText");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("readings"); // others are unclean
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("others");
        const QString c = "WINDOWS-1252 ISO-8859-15";
        const QString china = "GB18030 BIG5 BIG5-HKSCS " + c;
        QTest::newRow("long, detector reads as words")
            << QByteArray("WINDOWS-1250") << QByteArray() << false << c
            << QStringList{"WINDOWS-1250=clean words a", "WINDOWS-1252=clean words b"} << QByteArray("WINDOWS-1250") << "";
        // IBM852 decodes cleanly but not into words. WINDOWS-1250 is not in the family of this
        // row, so it can only come in as a relation of the detected page. Unlike in the row above,
        // the other wordy reading is offered too.
        QTest::newRow("long, rare page not words: its relations")
            << QByteArray("IBM852") << QByteArray() << false << c
            << QStringList{"IBM852=clean a", "WINDOWS-1250=clean words b", "WINDOWS-1252=clean words c"}
            << QByteArray("WINDOWS-1250") << "WINDOWS-1252";
        QTest::newRow("long, rare page as words")
            << QByteArray("KOI8-R") << QByteArray() << false << c
            << QStringList{"KOI8-R=clean words a", "WINDOWS-1252=clean b"} << QByteArray("KOI8-R") << "";
        // With no words anywhere a rare page is dropped and the codec stays empty. The next row
        // has the same readings for WINDOWS-1251, which is kept.
        QTest::newRow("long, rare page, nothing reads as words: none")
            << QByteArray("MAC-CYRILLIC") << QByteArray() << false << c
            << QStringList{"MAC-CYRILLIC=clean a", "WINDOWS-1252=clean b"} << QByteArray() << "";
        QTest::newRow("long, nothing reads as words: the detector's clean answer")
            << QByteArray("WINDOWS-1251") << QByteArray() << false << c
            << QStringList{"WINDOWS-1251=clean a", "WINDOWS-1252=clean b"} << QByteArray("WINDOWS-1251") << "";
        // GB18030 stands first in the family and is clean, but is passed over because BIG5-HKSCS
        // also reads as words.
        QTest::newRow("long, detector unclean: the family")
            << QByteArray("BIG5") << QByteArray() << false << china
            << QStringList{"BIG5=unclean a", "BIG5-HKSCS=clean words b", "GB18030=clean c"}
            << QByteArray("BIG5-HKSCS") << "";
        // SHIFT_JIS is not in the Chinese family, yet the answer for the repeated text puts it
        // ahead of GB18030.
        QTest::newRow("short: East Asian answer for the text repeated first")
            << QByteArray("WINDOWS-1252") << QByteArray("SHIFT_JIS") << true << china
            << QStringList{"SHIFT_JIS=clean words a", "GB18030=clean words b", "WINDOWS-1252=clean words c"}
            << QByteArray("SHIFT_JIS") << "GB18030 WINDOWS-1252";
        // Both detector answers agree on KOI8-R and still lose to GB18030, the case that the row
        // "GBK in KOI8-R" above makes possible.
        QTest::newRow("short: the family before the detector")
            << QByteArray("KOI8-R") << QByteArray("KOI8-R") << true << china
            << QStringList{"KOI8-R=clean words a", "GB18030=clean words b"} << QByteArray("GB18030") << "KOI8-R";
        QTest::newRow("short: a confirmed answer first")
            << QByteArray("WINDOWS-1250") << QByteArray("WINDOWS-1250") << true << c
            << QStringList{"WINDOWS-1250=clean words a", "WINDOWS-1252=clean words b"} << QByteArray("WINDOWS-1250") << "";
        // Agreement is judged by the text, not by the name: ISO-8859-1 and WINDOWS-1252 both give
        // "a", so the family's name is used and the other is not offered.
        QTest::newRow("short: the family agrees with the detector")
            << QByteArray("ISO-8859-1") << QByteArray() << true << c
            << QStringList{"ISO-8859-1=clean words a", "WINDOWS-1252=clean words a", "WINDOWS-1250=clean words b"}
            << QByteArray("WINDOWS-1252") << "";
        // Without a confirming second answer the family's WINDOWS-1252 wins over the detector.
        // ISO-8859-15 gives the same "b" and drops out, which leaves WINDOWS-1250 with its "a".
        QTest::newRow("short: same texts are not offered")
            << QByteArray("WINDOWS-1250") << QByteArray() << true << c
            << QStringList{"WINDOWS-1250=clean words a", "WINDOWS-1252=clean words b", "ISO-8859-15=clean words b"}
            << QByteArray("WINDOWS-1252") << "WINDOWS-1250";
        QTest::newRow("escapes leave no doubt")
            << QByteArray("ISO-2022-JP") << QByteArray("ISO-2022-JP") << true << c
            << QStringList{"ISO-2022-JP=clean a", "WINDOWS-1252=clean words b"} << QByteArray("ISO-2022-JP") << "";
    }

    void decide()
    {
        QFETCH(QByteArray, detected);
        QFETCH(QByteArray, repeated);
        QFETCH(bool, shortText);
        QFETCH(QString, family);
        QFETCH(QStringList, readings);
        EncodingGuess::Evidence evidence;
        evidence.detected = detected;
        evidence.repeated = repeated;
        evidence.shortText = shortText;
        for (const QString &codec : family.split(' '))
            evidence.family << codec.toLatin1();
        // "WINDOWS-1250=clean words a" is stored as the key WINDOWS-1250 with the rest after the
        // equals sign as its value.
        QHash<QByteArray, QString> made;
        for (const QString &r : readings)
            made.insert(r.section('=', 0, 0).toLatin1(), r.section('=', 1));
        // decide() sees readings only through this callback, so no real bytes are needed. A codec
        // the row does not name reads as "unclean -", which lets a row list just the ones that
        // matter.
        const EncodingGuess::Verdict verdict = EncodingGuess::decide(
            evidence, [&made](const QByteArray &codec) { return reading(made.value(codec, "unclean -")); });
        QTEST(verdict.codec, "codec");
        QTEST(QString::fromLatin1(verdict.others.join(' ')), "others");
    }

    // A guess says so in the status bar; its tool tip names the others,
    // and a click offers them.
    void statusBarShowsTheGuess()
    {
        // Set before the window exists and the file is opened, so that both see a Chinese locale
        // while the text is Japanese. That leaves the guess in doubt.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        const QByteArray bytes = EncodingSamples::in("Shift_JIS", QStringLiteral("日本語"));
        const QString path = makeFile("short.txt", bytes);
        MainWindow w;
        w.show();
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        QVERIFY(child);
        QCOMPARE(TextFile::fromRawText(child->document()->toRawText()), QStringLiteral("日本語"));
        QLabel *label = encodingLabel(w);
        QCOMPARE(label->text(), QStringLiteral("SHIFT_JIS? · LF"));
        QVERIFY(!child->encodingGuesses().isEmpty());
        QVERIFY2(label->toolTip().startsWith("编码是猜测的，也可能是："), qPrintable(label->toolTip()));
        // A copy, taken before the click: the document is reopened below and its own list of
        // guesses may change, while the checks still need this one.
        const QList<QByteArray> others = child->encodingGuesses();
        for (const QByteArray &codec : others)
            QVERIFY2(label->toolTip().contains(QString::fromLatin1(codec).toUpper()), qPrintable(label->toolTip()));

        QTest::mouseClick(label, Qt::LeftButton);
        auto *menu = label->findChild<QMenu *>("menu_encodingGuesses");
        QVERIFY(menu);
        // The menu may show only after the click has returned, so the check waits for it.
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), others.size());
        const QString first = QString::fromLatin1(others.first()).toUpper();
        QAction *entry = menu->actions().first();
        QCOMPARE(entry->text(), "以 " + first + " 重新打开");
        entry->trigger();
        // Triggering the action from code does not close the popup as a real click on it would.
        menu->hide();
        // Chosen by the user: no guess any more.
        QCOMPARE(child->scodec, first);
        QCOMPARE(label->text(), first + " · LF");
        QVERIFY(label->toolTip().isEmpty());
        // The expected text comes from decoding the same bytes with the chosen codec, whatever
        // that makes of them.
        QCOMPARE(TextFile::fromRawText(child->document()->toRawText()),
                 QTextCodec::codecForName(others.first())->toUnicode(bytes));
    }

    // What is sure shows no question mark, and a click does nothing.
    void noGuessNoMark()
    {
        const QString path = makeFile("czech.txt", EncodingSamples::in("windows-1250", EncodingSamples::czech()));
        MainWindow w;
        w.show();
        TestSupport::dropFile(w, path);
        QLabel *label = encodingLabel(w);
        QCOMPARE(label->text(), QStringLiteral("WINDOWS-1250 · LF"));
        QVERIFY(label->toolTip().isEmpty());
        QTest::mouseClick(label, Qt::LeftButton);
        auto *menu = label->findChild<QMenu *>("menu_encodingGuesses");
        // Both outcomes are fine: the menu was not created at all, or it exists and stays hidden.
        QVERIFY(!menu || !menu->isVisible());
    }

    // Files in the window as a user opens them: what shows, whether it is
    // read-only, and that a save of the unchanged text writes its bytes.
    void openAndSave_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("warning"); // empty: editable, no box
        using EncodingSamples::in;
        const QString mixed = QStringLiteral("Hello 中文\nÜber\n");
        // The size is given because of the two NULs. This mark begins with FF FE, the mark of
        // UTF-16LE, so the longer one has to be tried first.
        QTest::newRow("UTF-32LE with a mark") << QByteArray("\xff\xfe\0\0", 4) + in("UTF-32LE", mixed) << mixed
                                              << "UTF-32LE BOM · LF" << "";
        QTest::newRow("UTF-32BE with a mark") << QByteArray("\0\0\xfe\xff", 4) + in("UTF-32BE", mixed) << mixed
                                              << "UTF-32BE BOM · LF" << "";
        QTest::newRow("UTF-16LE without a mark") << in("UTF-16LE", mixed) << mixed << "UTF-16LE · LF" << "";
        QTest::newRow("UTF-32BE without a mark") << in("UTF-32BE", mixed) << mixed << "UTF-32BE · LF" << "";
        // utf8Around() returns the text to expect and fills the bytes through its last argument.
        // The warning counts each of the three bytes of the surrogate.
        QByteArray bad;
        const QString badText = EncodingSamples::utf8Around(QStringLiteral("中文 "), "\xed\xa0\x80", 3,
                                                            QStringLiteral(" 结束\n"), &bad);
        QTest::newRow("UTF-8 with a lone surrogate") << bad << badText << "UTF-8 · LF"
                                                     << "有 3 处字节不是有效的 UTF-8 编码";
    }

    void openAndSave()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QString, warning);
        const QString path = makeFile("file.txt", bytes);
        MainWindow w;
        QStringList seen;
        // Installed before the file is dropped, because a modal box blocks inside that call until
        // something answers it.
        TestSupport::whenModal([&seen](QWidget *box) {
            seen << TestSupport::messageText(box);
            TestSupport::pressButton(box, "OK");
        });
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        QVERIFY(child);
        QCOMPARE(TextFile::fromRawText(child->document()->toRawText()), text);
        QCOMPARE(encodingLabel(w)->text(), label);
        // A file with bad bytes ends here: one box, a read-only document and no save.
        if (!warning.isEmpty()) {
            QCOMPARE(seen.size(), 1);
            QVERIFY2(seen.at(0).contains(warning), qPrintable(seen.at(0)));
            QVERIFY(child->isReadOnly());
            return;
        }
        // No box came, so the handler is still waiting. It is removed before the save, where it
        // would otherwise press OK on an unexpected box and hide it.
        TestSupport::clearAnswers();
        QVERIFY(seen.isEmpty());
        QVERIFY(!child->isReadOnly());
        // A change and its undo: the save writes the text again.
        child->insertPlainText("x");
        // The undo brings the text back and with it the unmodified state, so the flag is set by
        // hand to make the save a real one.
        child->undo();
        child->document()->setModified(true);
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(path).toHex(), bytes.toHex());
    }
};

VARN_TEST_MAIN(TestEncodings)
#include "tst_encodings.moc"
