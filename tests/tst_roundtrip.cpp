// Files come back as they were: opened and saved without edits they are
// byte for byte the same, or the user was warned. Also what happens around
// a save: lossy encodings, changes on disk, permissions, failed save-as,
// large files and things that are no files.
#include "encodingprobe.h"
#include "largedocument.h"
#include "largeeditor.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "testsupport.h"
#include "textfile.h"
#include "ui_mainwindow.h"

#include <QFileDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextBlock>

#include <QScrollBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const char *codec, const QString &text)
{
    QTextCodec::ConverterState noMark(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForName(codec)->fromUnicode(text.constData(), text.size(), &noMark);
}

// Real bytes, taken from files in these encodings (the vim tutor's
// translations), not made by the codecs under test. The Big5, Shift_JIS and
// EUC-JP lines are followed by codes that their codecs read but write back
// as other bytes: Big5 A2A4 A2A5 (box drawing), Shift_JIS 8790 and EUC-JP
// ADF0 (both NEC's row 13 "≒").
const char koi8r[] =
    "     Vim -- \xdc\xd4\xcf \xcf\xde\xc5\xce\xd8 \xcd\xcf\xdd\xce\xd9\xca \xd2\xc5\xc4\xc1\xcb\xd4"
    "\xcf\xd2, \xc9\xcd\xc5\xc0\xdd\xc9\xca \xcd\xce\xcf\xd6\xc5\xd3\xd4\xd7\xcf \xcb\xcf\xcd\xc1\xce"
    "\xc4, \xd3\xcc\xc9\xdb\xcb\xcf\xcd \xcd\xce\xcf\xc7\xcf\n"
    "     \xc4\xcc\xd1 \xd4\xcf\xc7\xcf, \xde\xd4\xcf\xc2\xd9 \xc9\xc8 \xd7\xd3\xc5 \xcd\xcf\xd6\xce"
    "\xcf \xc2\xd9\xcc\xcf \xcf\xd0\xc9\xd3\xc1\xd4\xd8 \xd7 \xd4\xc1\xcb\xcf\xcd \xd5\xde\xc5\xc2"
    "\xce\xc9\xcb\xc5, \xcb\xc1\xcb \xdc\xd4\xcf\xd4.\n";
const char windows1250[] =
    "     Vim je velmi v\xfdkonn\xfd editor, kter\xfd m\xe1 p\xf8\xedli\x9a mnoho p\xf8\xedkaz"
    "\xf9 na to, aby\n"
    "     mohly b\xfdt v\x9a" "echny vysv\xectlen\xe9 ve v\xfduce jako tato. Tato v\xfduka obsahuje\n";
const char eucKr[] =
    "     \xba\xf6(Vim)\xc0\xba \xc0\xcc \xb1\xe6\xc0\xe2\xc0\xcc\xbf\xa1\xbc\xad \xb4\xd9 \xbc\xb3"
    "\xb8\xed\xc7\xd2 \xbc\xf6 \xbe\xf8\xc0\xbb \xb8\xb8\xc5\xad \xb8\xb9\xc0\xba \xb8\xed\xb7\xc9"
    "\xc0\xbb \xb0\xa1\xc1\xf8\n"
    "     \xb8\xc5\xbf\xec \xb0\xad\xb7\xc2\xc7\xd1 \xc6\xed\xc1\xfd\xb1\xe2\xc0\xd4\xb4\xcf\xb4"
    "\xd9. \xc0\xcc \xb1\xe6\xc0\xe2\xc0\xcc\xb4\xc2 \xba\xf6\xc0\xbb \xbd\xb1\xb0\xd4 \xc0\xfc\xc3"
    "\xb5\xc8\xc4 \xc6\xed\xc1\xfd\xb1\xe2\xb7\xce \xbb\xe7\xbf\xeb\xc7\xd2\n";
const char big5[] =
    "     vim \xacO\xa4@\xad\xd3\xa8\xe3\xa6\xb3\xab\xdc\xa6h\xa9R\xa5O\xaa\xba\xa5\x5c\xaf\xe0"
    "\xab" "D\xb1`\xb1j\xa4j\xaa\xba\xbds\xbf\xe8\xbe\xb9\xa1" "C\xad\xad\xa4_\xbdg\xb4T\xa1" "A"
    "\xa6" "b\xa5\xbb\xb1\xd0\xb5{\xb7\xed\xa4\xa4\xa2\xa4\xa2\xa5\n"
    "     \xa4\xa3\xb4N\xb8\xd4\xb2\xd3\xa4\xb6\xb2\xd0\xa4" "F\xa1" "C\xa5\xbb\xb1\xd0\xb5{\xaa\xba"
    "\xb3]\xadp\xa5\xd8\xbc\xd0\xacO\xc1\xbf\xadz\xa4@\xa8\xc7\xa5\xb2\xadn\xaa\xba\xb0\xf2\xa5\xbb"
    "\xa9R\xa5O\xa1" "A\xa6\xd3\xb4x\xb4\xa4\xa6n\xb3o\n";
const char shiftJis[] =
    "     Vim \x82\xcd\x81" "A\x82\xb1\x82\xcc\x83`\x83\x85\x81[\x83g\x83\x8a\x83" "A\x83\x8b\x82\xc5"
    "\x90\xe0\x96\xbe\x82\xb7\x82\xe9\x82\xc9\x82\xcd\x91\xbd\x82\xb7\x82\xac\x82\xe9\x92\xf6\x82\xcc"
    "\x83R\x83}\x83\x93\x83h\x82\xf0\x94\xf5\x82\xa6\x82\xbd\x94\xf1\x8f\xed\x87\x90\n"
    "     \x82\xc9\x8b\xad\x97\xcd\x82\xc8\x83G\x83" "f\x83" "B\x83^\x81[\x82\xc5\x82\xb7\x81" "B\x82"
    "\xb1\x82\xcc\x83`\x83\x85\x81[\x83g\x83\x8a\x83" "A\x83\x8b\x82\xcd\x81" "A\x82\xa0\x82\xc8\x82"
    "\xbd\x82\xaa Vim \x82\xf0\x96\x9c\x94\x5c\x83G\x83" "f\x83" "B\n";
const char eucJp[] =
    "     Vim \xa4\xcf\xa1\xa2\xa4\xb3\xa4\xce\xa5\xc1\xa5\xe5\xa1\xbc\xa5\xc8\xa5\xea\xa5\xa2\xa5"
    "\xeb\xa4\xc7\xc0\xe2\xcc\xc0\xa4\xb9\xa4\xeb\xa4\xcb\xa4\xcf\xc2\xbf\xa4\xb9\xa4\xae\xa4\xeb\xc4"
    "\xf8\xa4\xce\xa5\xb3\xa5\xde\xa5\xf3\xa5\xc9\xa4\xf2\xc8\xf7\xa4\xa8\xa4\xbf\xc8\xf3\xbe\xef\xad"
    "\xf0\n"
    "     \xa4\xcb\xb6\xaf\xce\xcf\xa4\xca\xa5\xa8\xa5\xc7\xa5\xa3\xa5\xbf\xa1\xbc\xa4\xc7\xa4\xb9"
    "\xa1\xa3\xa4\xb3\xa4\xce\xa5\xc1\xa5\xe5\xa1\xbc\xa5\xc8\xa5\xea\xa5\xa2\xa5\xeb\xa4\xcf\xa1\xa2"
    "\xa4\xa2\xa4\xca\xa4\xbf\xa4\xac Vim \xa4\xf2\xcb\xfc\xc7\xbd\xa5\xa8\xa5\xc7\xa5\xa3\n";

// Records every message box that comes up and presses `button` in it.
struct Boxes
{
    QStringList seen;
    void answer(const QString &button, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            TestSupport::whenModal([this, button](QWidget *box) {
                seen << box->windowTitle() + '|' + TestSupport::messageText(box);
                TestSupport::pressButton(box, button);
            });
    }
};

} // namespace

class TestRoundTrip : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    void init()
    {
        // Without the session the files of the test before left.
        QSettings().clear();
        TestSupport::setArguments({QStringLiteral("varnedit")});
    }
    void cleanup() { TestSupport::clearAnswers(); }

    void corpus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // "same", or "warned": read-only with the warning, which names what
        // follows a "|"
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("encoding");
        const QString chinese = QStringLiteral("中文编码测试，这是一段用于检测的简体中文文本。我们希望它被正确识别。\n");
        const QString traditional = QStringLiteral("繁體中文測試，這是一段用於檢測的文字。我們希望它被正確識別。\n");
        const QByteArray ascii70k(70 * 1024, 'a');
        QByteArray shortLines;
        for (int i = 0; i < 1000000; ++i)
            shortLines += "ab\n";

        QTest::newRow("empty") << "empty.txt" << QByteArray() << "same" << "";
        QTest::newRow("one byte") << "one.txt" << QByteArray("x") << "same" << "";
        QTest::newRow("binary with NULs") << "bin.dat" << QByteArray("\x7f" "ELF\0\0\1\2\xff\xfe", 10) << "warned" << "";
        // `file` calls it ISO-8859-1, in which every byte is valid.
        QTest::newRow("invalid UTF-8") << "bad.txt" << QByteArray("ok \xc3\x28 \xff end\n") << "same"
                                       << "ISO-8859-1";
        QTest::newRow("ASCII then UTF-8") << "late.txt" << ascii70k + QStringLiteral("\n中文 ü\n").toUtf8() << "same"
                                          << "UTF-8";
        QTest::newRow("ASCII then invalid") << "lateBad.txt" << ascii70k + "\n\xff\xfe\xfd\n" << "warned" << "";
        QTest::newRow("GBK") << "gbk.txt" << encoded("GBK", chinese.repeated(3)) << "same" << "GB18030";
        QTest::newRow("Big5") << "big5.txt" << encoded("Big5", traditional.repeated(3)) << "same" << "BIG5";
        QTest::newRow("ISO-8859-1") << "l1.txt" << QByteArray("caf\xe9 cr\xe8me br\xfbl\xe9\x65\n") << "same"
                                    << "ISO-8859-1";
        QTest::newRow("UTF-16LE with mark") << "u16le.txt" << "\xff\xfe" + encoded("UTF-16LE", chinese) << "same"
                                            << "UTF-16LE";
        QTest::newRow("UTF-16BE with mark") << "u16be.txt" << "\xfe\xff" + encoded("UTF-16BE", chinese) << "same"
                                            << "UTF-16BE";
        QTest::newRow("UTF-8 with mark") << "u8bom.txt" << "\xef\xbb\xbf" + chinese.toUtf8() << "same" << "UTF-8";
        QTest::newRow("CRLF") << "crlf.txt" << QByteArray("one\r\ntwo\r\n\r\nend") << "same" << "";
        QTest::newRow("lone CR") << "cr.txt" << QByteArray("one\rtwo\r") << "same" << "";
        QTest::newRow("10 MB single line") << "long.txt" << QByteArray(10 * 1024 * 1024, 'x') << "same" << "";
        QTest::newRow("1,000,000 short lines") << "lines.txt" << shortLines << "same" << "";
        QTest::newRow("blanks in the name") << "a b  c.txt" << QByteArray("x\n") << "same" << "";
        QTest::newRow("colon blank in the name") << "x: y.txt" << QByteArray("x\n") << "same" << "";
        QTest::newRow("leading dash") << "-n.txt" << QByteArray("x\n") << "same" << "";
        QTest::newRow("hash") << "#1.txt" << QByteArray("x\n") << "same" << "";
        QTest::newRow("percent 20") << "a%20b.txt" << QByteArray("x\n") << "same" << "";
        // Characters the plain text of the editor's document would change,
        // and those its text widget cannot hold at all.
        QTest::newRow("no-break spaces") << "nbsp.txt" << QByteArray("Prix\xc2\xa0: 10\xc2\xa0\xe2\x82\xac\n")
                                         << "same" << "UTF-8";
        QTest::newRow("Latin-1 no-break space") << "nbsp1.txt" << QByteArray("Prix\xa0: 10\xa0" "francs\n") << "same"
                                                << "ISO-8859-1";
        QTest::newRow("U+2028 line separator") << "ls.txt" << QByteArray("a\xe2\x80\xa8" "b\n") << "same" << "UTF-8";
        QTest::newRow("U+2029 paragraph separator") << "ps.txt" << QByteArray("a\xe2\x80\xa9" "b\n")
                                                    << "warned|有 1 个字符（如 U+2029 段落分隔符）在编辑器中会变成换行"
                                                    << "UTF-8";
        QTest::newRow("U+FDD0") << "fdd0.txt" << QByteArray("a\xef\xb7\x90" "b\n") << "warned|有 1 个字符" << "UTF-8";
        QTest::newRow("U+FDD1") << "fdd1.txt" << QByteArray("a\xef\xb7\x91" "b\n") << "warned|有 1 个字符" << "UTF-8";
        // Codes the codec reads but writes back otherwise.
        QTest::newRow("Big5 box drawing") << "big5box.txt" << QByteArray(big5)
                                          << "warned|有 2 处 BIG5 编码保存时会写成别的字节" << "BIG5";
        QTest::newRow("Shift_JIS NEC row 13") << "sjis.txt" << QByteArray(shiftJis)
                                              << "warned|有 1 处 SHIFT_JIS 编码保存时会写成别的字节" << "SHIFT_JIS";
        QTest::newRow("EUC-JP NEC row 13") << "eucjp.txt" << QByteArray(eucJp)
                                           << "warned|有 1 处 EUC-JP 编码保存时会写成别的字节" << "EUC-JP";
        // What `file` calls ISO-8859-1 or unknown-8bit, uchardet names.
        QTest::newRow("EUC-KR (uchardet says UHC)") << "euckr.txt" << QByteArray(eucKr) << "same" << "EUC-KR";
        QTest::newRow("KOI8-R") << "koi8.txt" << QByteArray(koi8r) << "same" << "KOI8-R";
        QTest::newRow("Windows-1250") << "cp1250.txt" << QByteArray(windows1250) << "same" << "WINDOWS-1250";
    }

    void corpus()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outcome);
        QFETCH(QString, encoding);
        const QString mention = outcome.section('|', 1);
        outcome = outcome.section('|', 0, 0);
        const QString path = makeFile(name, bytes);
        MainWindow w;
        Boxes boxes;
        // Answered whatever the outcome: an unexpected box fails the row
        // below instead of waiting for an answer.
        boxes.answer("OK");
        TestSupport::dropFile(w, path);
        TestSupport::clearAnswers();
        // A line of a million characters or more goes to the large-file
        // view, which writes the bytes back as they were read too.
        if (auto *large = qobject_cast<LargeEditor *>(w.ui->mdiArea->currentSubWindow()->widget())) {
            QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join('\n')));
            QTest::keyClick(large, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(large, "X");
            QTest::keyClick(large, Qt::Key_Backspace);
            large->document()->setModified(true);
            w.ui->action_save->trigger();
            QTRY_VERIFY(!large->document()->isBusy());
            QVERIFY(TestSupport::readFile(path) == bytes);
            return;
        }
        MdiChild *child = TestSupport::activeDocument(w);
        QVERIFY(child);
        if (!encoding.isEmpty())
            QCOMPARE(child->scodec, encoding);
        if (outcome == "warned") {
            QCOMPARE(boxes.seen.size(), 1);
            QVERIFY2(boxes.seen.at(0).startsWith("警告|"), qPrintable(boxes.seen.at(0)));
            QVERIFY(boxes.seen.at(0).contains("只读"));
            QVERIFY2(boxes.seen.at(0).contains(mention), qPrintable(boxes.seen.at(0)));
            QVERIFY(child->isReadOnly());
            QAction *readOnly = TestSupport::menuEntry(w.ui->mdiArea->currentSubWindow()->systemMenu(), "只读");
            QVERIFY(readOnly && readOnly->isChecked());
            return;
        }
        QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join('\n')));
        QVERIFY(!child->isReadOnly());
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QVERIFY(boxes.seen.isEmpty());
        const QByteArray after = TestSupport::readFile(path);
        QCOMPARE(after.size(), bytes.size());
        QVERIFY(after == bytes);
    }

    void editedFilesKeepTheirForm_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QByteArray("Xa\r\nb\r\n");
        QTest::newRow("mixed: the most frequent break wins") << QByteArray("a\nb\r\nc\r\nd") << QByteArray("Xa\r\nb\r\nc\r\nd");
        QTest::newRow("mixed: a tie goes to LF") << QByteArray("a\r\nb\nc") << QByteArray("Xa\nb\nc");
        // A stray CR before a CRLF is a lone CR and a CRLF: the file stays LF.
        QTest::newRow("stray CR before CRLF") << QByteArray("a\r\r\nb\n") << QByteArray("Xa\n\nb\n");
        QTest::newRow("Latin-1") << QByteArray("caf\xe9\n") << QByteArray("Xcaf\xe9\n");
        QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbf\xc3\xa9") << QByteArray("\xef\xbb\xbfX\xc3\xa9");
    }

    void editedFilesKeepTheirForm()
    {
        QFETCH(QByteArray, bytes);
        const QString path = makeFile("form.txt", bytes);
        MainWindow w;
        TestSupport::dropFile(w, path);
        TestSupport::activeDocument(w)->moveCursor(QTextCursor::Start);
        TestSupport::activeDocument(w)->insertPlainText("X");
        w.ui->action_save->trigger();
        QTEST(TestSupport::readFile(path), "expected");
    }

    void lossyEncodeAsksFirst()
    {
        const QString path = makeFile("latin.txt", "caf\xe9\n");
        MainWindow w;
        TestSupport::dropFile(w, path);
        TestSupport::activeDocument(w)->insertPlainText(QStringLiteral("中"));
        Boxes boxes;
        boxes.answer("否");
        w.ui->action_save->trigger();
        QCOMPARE(boxes.seen, QStringList{"提示|保存将丢失无法编码的字符，仍要保存吗？"});
        QCOMPARE(TestSupport::readFile(path), QByteArray("caf\xe9\n"));
        QVERIFY(TestSupport::activeDocument(w)->isWindowModified());
        boxes.answer("是");
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(path), QByteArray("?caf\xe9\n"));
    }

    // A lone high surrogate at the very end waits for a pair that never
    // comes: the codecs leave it out, and a save asks as for any loss.
    void loneSurrogateAtTheEndAsksFirst()
    {
        const QString path = makeFile("surrogate.txt", "ab");
        const QString text = QStringLiteral("ab") + QChar(0xD800);
        QVERIFY(!TextFile::canEncode(text, TextFile::Format()));
        QVERIFY(TextFile::canEncode(text + QLatin1Char('c'), TextFile::Format{"UTF-16LE", false, {}}));
        MainWindow w;
        TestSupport::dropFile(w, path);
        TestSupport::activeDocument(w)->moveCursor(QTextCursor::End);
        TestSupport::activeDocument(w)->insertPlainText(QString(QChar(0xD800)));
        Boxes boxes;
        boxes.answer("否");
        w.ui->action_save->trigger();
        QCOMPARE(boxes.seen, QStringList{"提示|保存将丢失无法编码的字符，仍要保存吗？"});
        QCOMPARE(TestSupport::readFile(path), QByteArray("ab"));
        QVERIFY(TestSupport::activeDocument(w)->isWindowModified());
    }

    // 保存编码 and 换行符 choose what the saves write from then on, from the
    // 文件 menu or the tab's menu; the status bar follows the choice.
    void saveFormatChoices_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("label");
        const QByteArray text = QStringLiteral("é中\nb\n").toUtf8();
        QTest::newRow("UTF-8 to GB18030") << text << "GB18030" << QString() << QByteArray("\xa8\xa6\xd6\xd0\nb\n")
                                          << "GB18030 · LF";
        QTest::newRow("UTF-8 with a mark") << text << "UTF-8（带 BOM）" << QString() << "\xef\xbb\xbf" + text
                                           << "UTF-8 BOM · LF";
        QTest::newRow("UTF-16LE with a mark") << QByteArray("a\n") << "UTF-16LE（带 BOM）" << QString()
                                              << QByteArray("\xff\xfe" "a\0\n\0", 6) << "UTF-16LE BOM · LF";
        QTest::newRow("UTF-16BE with a mark") << QByteArray("a\n") << "UTF-16BE（带 BOM）" << QString()
                                              << QByteArray("\xfe\xff\0a\0\n", 6) << "UTF-16BE BOM · LF";
        QTest::newRow("mark taken off") << "\xef\xbb\xbf" + text << "UTF-8" << QString() << text << "UTF-8 · LF";
        QTest::newRow("Big5") << QStringLiteral("中文\n").toUtf8() << "Big5" << QString()
                              << QByteArray("\xa4\xa4\xa4\xe5\n") << "BIG5 · LF";
        QTest::newRow("Shift_JIS") << QStringLiteral("日本\n").toUtf8() << "Shift_JIS" << QString()
                                   << QByteArray("\x93\xfa\x96\x7b\n") << "SHIFT_JIS · LF";
        QTest::newRow("EUC-KR") << QStringLiteral("한\n").toUtf8() << "EUC-KR" << QString()
                                << QByteArray("\xc7\xd1\n") << "EUC-KR · LF";
        QTest::newRow("Latin-1 from the others") << QStringLiteral("café\n").toUtf8() << "Windows-1252" << QString()
                                                 << QByteArray("caf\xe9\n") << "WINDOWS-1252 · LF";
        QTest::newRow("LF to CRLF") << QByteArray("a\nb\n") << QString() << "CRLF（Windows）"
                                    << QByteArray("a\r\nb\r\n") << "UTF-8 · CRLF";
        QTest::newRow("CRLF to LF") << QByteArray("a\r\nb\r\n") << QString() << "LF（Unix、Linux）"
                                    << QByteArray("a\nb\n") << "UTF-8 · LF";
        QTest::newRow("mixed to CR") << QByteArray("a\r\nb\nc") << QString() << "CR（旧版 Mac）"
                                     << QByteArray("a\rb\rc") << "UTF-8 · CR";
        QTest::newRow("both") << text << "UTF-16BE（带 BOM）" << "CRLF（Windows）"
                              << QByteArray("\xfe\xff\0\xe9\x4e\x2d\0\r\0\n\0b\0\r\0\n", 16) << "UTF-16BE BOM · CRLF";
    }

    void saveFormatChoices()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, ending);
        const QString path = makeFile("choice.txt", bytes);
        MainWindow w;
        w.show();
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        QMenu *system = w.ui->mdiArea->currentSubWindow()->systemMenu();
        auto choose = [](QMenu *menu, const QString &title, const QString &entry) {
            QMenu *sub = TestSupport::menuEntry(menu, title)->menu();
            QAction *action = TestSupport::menuEntry(sub, entry);
            QVERIFY2(action, qPrintable(entry));
            action->trigger();
            // The menu checks the document's own entry as it opens.
            QMetaObject::invokeMethod(sub, "aboutToShow");
            QVERIFY(action->isChecked());
        };
        if (!encoding.isEmpty())
            choose(w.ui->menu, QStringLiteral("保存编码"), encoding);
        if (!ending.isEmpty())
            choose(system, QStringLiteral("换行符"), ending);
        // A choice is a change to save.
        QVERIFY(child->isWindowModified());
        QTEST(child->encodingLabel(), "label");
        QTEST(w.ui->statusBar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).at(2)->text(), "label");
        w.ui->action_save->trigger();
        QTEST(TestSupport::readFile(path), "expected");
        // Kept for the saves after.
        child->moveCursor(QTextCursor::End);
        child->insertPlainText("z");
        w.ui->action_save->trigger();
        QFETCH(QByteArray, expected);
        const QByteArray again = TestSupport::readFile(path);
        QVERIFY(again.size() > expected.size() && again.startsWith(expected));
        QTEST(child->encodingLabel(), "label");
    }

    // An encoding that cannot write the text is taken only after asking;
    // once taken, the save does not ask again for the same text.
    void lossySaveEncodingAsksFirst()
    {
        const QString path = makeFile("lossy-choice.txt", QStringLiteral("中\n").toUtf8());
        MainWindow w;
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        QMenu *saveEncoding = TestSupport::menuEntry(w.ui->menu, QStringLiteral("保存编码"))->menu();
        Boxes boxes;
        boxes.answer("否");
        TestSupport::menuEntry(saveEncoding, "ISO-8859-1")->trigger();
        QCOMPARE(boxes.seen, QStringList{"提示|保存将丢失无法编码的字符，仍要保存吗？"});
        QCOMPARE(child->saveFormat().codec, QByteArray("UTF-8"));
        QVERIFY(!child->isWindowModified());
        boxes.answer("是");
        TestSupport::menuEntry(saveEncoding, "ISO-8859-1")->trigger();
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(child->encodingLabel(), QStringLiteral("ISO-8859-1 · LF"));
        w.ui->action_save->trigger();
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(TestSupport::readFile(path), QByteArray("?\n"));
        // A new edit that cannot be written asks again.
        child->insertPlainText(QStringLiteral("文"));
        boxes.answer("否");
        w.ui->action_save->trigger();
        QCOMPARE(boxes.seen.size(), 3);
        QCOMPARE(TestSupport::readFile(path), QByteArray("?\n"));
    }

    void reopenInAnotherEncoding()
    {
        const QString path = makeFile("reopen.txt", QStringLiteral("é中\n").toUtf8());
        MainWindow w;
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        QCOMPARE(child->toPlainText(), QStringLiteral("é中\n"));
        QMenu *system = w.ui->mdiArea->currentSubWindow()->systemMenu();
        QAction *latin1 = TestSupport::menuEntry(system, "ISO-8859-1");
        QVERIFY(latin1);
        latin1->trigger();
        QCOMPARE(child->scodec, QStringLiteral("ISO-8859-1"));
        QCOMPARE(child->toPlainText(), QString::fromLatin1("\xc3\xa9\xe4\xb8\xad\n"));
        // With unsaved changes it asks first; "否" keeps them.
        child->insertPlainText("x");
        Boxes boxes;
        boxes.answer("否");
        TestSupport::menuEntry(w.ui->menu, "UTF-8")->trigger();
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(child->toPlainText().startsWith("x"));
        boxes.answer("是");
        TestSupport::menuEntry(w.ui->menu, "UTF-16LE")->trigger();
        QCOMPARE(child->scodec, QStringLiteral("UTF-16LE"));
        // Later saves use the chosen encoding.
        boxes.answer("OK"); // the odd byte count cannot be read losslessly as UTF-16
        TestSupport::menuEntry(system, "GB18030")->trigger();
        child->selectAll();
        child->insertPlainText(QStringLiteral("中"));
        // The bytes did not read cleanly in GB18030 either: the document is
        // read-only until the user lifts it, and only then is it saved.
        QVERIFY(child->isReadOnly());
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(path), QStringLiteral("é中\n").toUtf8());
        TestSupport::menuEntry(system, "只读")->trigger();
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(path), QByteArray("\xd6\xd0"));
    }

    void changesOnDiskAreNoticed()
    {
        const QString path = makeFile("watched.txt", "one\ntwo\nthree\n");
        MainWindow w;
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        child->setTextCursor(QTextCursor(child->document()->findBlockByNumber(2)));

        // No local changes: read again quietly, on the same line.
        QTest::qWait(20);
        TestSupport::writeFile(path, "ONE\nTWO\nTHREE\nFOUR\n");
        QTRY_COMPARE(child->toPlainText(), QStringLiteral("ONE\nTWO\nTHREE\nFOUR\n"));
        QCOMPARE(child->textCursor().blockNumber(), 2);
        QVERIFY(!child->isWindowModified());

        // Local changes: the user decides.
        child->insertPlainText("mine ");
        Boxes boxes;
        boxes.answer("保留我的修改");
        TestSupport::writeFile(path, "theirs\n");
        QTRY_COMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.at(0), QStringLiteral("提示|“watched.txt”已在磁盘上被修改，是否重新载入？"));
        QVERIFY(child->toPlainText().contains("mine"));

        // Saving over the other program's version asks first.
        boxes.answer("否");
        w.ui->action_save->trigger();
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(TestSupport::readFile(path), QByteArray("theirs\n"));
        boxes.answer("是");
        w.ui->action_save->trigger();
        QVERIFY(TestSupport::readFile(path).contains("mine"));

        // Our own save is no change on disk.
        QTest::qWait(200);
        QCOMPARE(boxes.seen.size(), 3);
        QVERIFY(!child->isWindowModified());

        // Removed: the text is only in the editor now, so closing would ask.
        QFile::remove(path);
        QTRY_VERIFY(child->isWindowModified());
    }

    void permissionsAreKept()
    {
        const QString path = makeFile("ro.txt", "x\n");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        MainWindow w;
        TestSupport::dropFile(w, path);
        TestSupport::activeDocument(w)->insertPlainText("y");
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(path), QByteArray("yx\n"));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0444);
    }

    void failedSaveAsKeepsTheDocument()
    {
        const QString path = makeFile("keep.txt", "k\n");
        MainWindow w;
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        child->insertPlainText("z");
        Boxes boxes;
        TestSupport::whenModal([&](QWidget *d) { TestSupport::chooseFile(d, dir.filePath("no/such/dir/x.txt")); });
        boxes.answer("OK");
        w.ui->action_saveas->trigger();
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen.at(0).startsWith("错误|"));
        QCOMPARE(child->path, path);
        QCOMPARE(child->windowTitle(), QStringLiteral("keep.txt[*]"));
        // The next save goes to the document's own file.
        w.ui->action_save->trigger();
        QCOMPARE(TestSupport::readFile(path), QByteArray("zk\n"));
    }

    // A file over the large-file size opens in the large-file view without
    // a question, whatever its size: nothing is refused for its size.
    void largeFilesOpenWithoutAQuestion_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("65 MiB") << qint64(65) * 1024 * 1024;
        QTest::newRow("600 MiB") << qint64(600) * 1024 * 1024;
        QTest::newRow("2600 MiB") << qint64(2600) * 1024 * 1024;
    }

    void largeFilesOpenWithoutAQuestion()
    {
        QFETCH(qint64, size);
        const QString path = dir.filePath("huge.txt");
        TestSupport::resizeFile(path, size);
        {
            MainWindow w;
            Boxes boxes;
            TestSupport::dropFile(w, path);
            QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.seen.join('\n')));
            TestSupport::clearAnswers();
            QCOMPARE(w.ui->mdiArea->subWindowList().size(), 1);
            auto *large = qobject_cast<LargeEditor *>(w.ui->mdiArea->currentSubWindow()->widget());
            QVERIFY(large);
            QCOMPARE(large->document()->size(), size);
        }
        QFile::remove(path);
    }

    // A file that is open follows the same rules when it changes on disk:
    // grown past the large-file size it is read again only after asking,
    // past the limit not at all; the text stays and later changes go
    // unheeded until the next save.
    void grownFileFollowsTheSizeRules_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("box");
        QTest::newRow("large") << qint64(65) * 1024 * 1024 << "提示|“grows.txt”在磁盘上已增大到 65 MB，仍要重新载入吗？";
        QTest::newRow("too large") << qint64(2600) * 1024 * 1024
                                   << "警告|“grows.txt”在磁盘上已被其他程序改为 2600 MB，超过了编辑器能打开的上限 512 MB，"
                                      "不再重新载入。\n编辑器中的文本保持不变。";
    }

    void grownFileFollowsTheSizeRules()
    {
        QFETCH(qint64, size);
        QFETCH(QString, box);
        const QString path = makeFile("grows.txt", "small\n");
        MainWindow w;
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        Boxes boxes;
        boxes.answer(size > 100 * 1024 * 1024 ? "OK" : "否");
        TestSupport::resizeFile(path, size);
        QTRY_COMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.at(0), box);
        QCOMPARE(child->toPlainText(), QStringLiteral("small\n"));
        // Asked once: the next change passes without a question.
        TestSupport::resizeFile(path, size + 1);
        QTest::qWait(1000);
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(child->toPlainText(), QStringLiteral("small\n"));
        QFile::remove(path);
    }

    // A file another program appends to (a log) takes just its new end: the
    // cursor, the selection and the scrolled place stay where the user left
    // them.
    void appendedLinesKeepTheView()
    {
        QByteArray lines;
        for (int i = 0; i < 300; ++i)
            lines += "line " + QByteArray::number(i) + '\n';
        const QString path = makeFile("follow.log", lines);
        MainWindow w;
        w.resize(800, 600);
        w.show();
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        QTextCursor selection(child->document()->findBlockByNumber(120));
        selection.setPosition(selection.position() + 2);
        selection.setPosition(selection.position() + 3, QTextCursor::KeepAnchor);
        child->setTextCursor(selection);
        child->verticalScrollBar()->setValue(40);
        const int scrolled = child->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);

        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("line 300\nline 301\n");
        f.close();
        QTRY_COMPARE(child->toPlainText().toUtf8(), lines + "line 300\nline 301\n");
        QCOMPARE(child->textCursor().anchor(), selection.anchor());
        QCOMPARE(child->textCursor().position(), selection.position());
        QCOMPARE(child->verticalScrollBar()->value(), scrolled);
        QVERIFY(!child->isWindowModified());
        QVERIFY(!child->document()->isUndoAvailable());
        // A save of it afterwards writes what is on disk, without asking.
        Boxes boxes;
        w.ui->action_save->trigger();
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(TestSupport::readFile(path), lines + "line 300\nline 301\n");
    }

    // Enter on a question whose "是" throws away or overwrites something
    // answers "否".
    void enterKeepsWhatAQuestionWouldLose_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("save over another program's change") << "changed on disk";
        QTest::newRow("save losing characters") << "lossy";
        QTest::newRow("reopen losing edits") << "reopen";
    }

    void enterKeepsWhatAQuestionWouldLose()
    {
        QFETCH(QString, kind);
        const QString path = makeFile("enter.txt", "caf\xe9\n");
        MainWindow w;
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        child->insertPlainText(kind == "lossy" ? QStringLiteral("中") : QStringLiteral("mine "));
        if (kind == "changed on disk") {
            Boxes reload;
            reload.answer("保留我的修改");
            TestSupport::writeFile(path, "theirs\n");
            QTRY_COMPARE(reload.seen.size(), 1);
        }
        QString shown;
        TestSupport::whenModal([&shown](QWidget *box) {
            shown = TestSupport::messageText(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        const QByteArray before = TestSupport::readFile(path);
        if (kind == "reopen")
            TestSupport::menuEntry(w.ui->mdiArea->currentSubWindow()->systemMenu(), "UTF-8")->trigger();
        else
            w.ui->action_save->trigger();
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QVERIFY2(shown.contains(QStringLiteral("是否继续？")) || shown.contains(QStringLiteral("仍要保存吗？")),
                 qPrintable(shown));
        QCOMPARE(TestSupport::readFile(path), before);
        QVERIFY(child->isWindowModified());
        QVERIFY(child->toPlainText().startsWith(kind == "lossy" ? QStringLiteral("中") : QStringLiteral("mine ")));
    }

    // Said as it is, not "No such file or directory".
    void nameNotInTheLocaleEncoding()
    {
        const QByteArray name = QFile::encodeName(dir.path()) + "/na\xefve.txt";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        const QString path = QFile::decodeName(name);
        if (!path.contains(QChar::ReplacementCharacter))
            QSKIP("the locale's encoding represents every byte");
        MainWindow w;
        Boxes boxes;
        boxes.answer("OK");
        TestSupport::dropFile(w, path);
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen.at(0).contains(QStringLiteral("文件名无法以当前编码")), qPrintable(boxes.seen.at(0)));
        QVERIFY(!boxes.seen.at(0).contains(QStringLiteral("No such file")));
        ::unlink(name.constData());
    }

    void noFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
    }

    void noFilesAreRefused()
    {
        QFETCH(QString, kind);
        const QString path = dir.filePath("special-" + kind);
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        MainWindow w;
        Boxes boxes;
        boxes.answer("OK");
        TestSupport::dropFile(w, path);
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(boxes.seen.at(0).startsWith(QStringLiteral("错误| %1:\n").arg(path)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.ui->mdiArea->subWindowList().isEmpty());
    }

    // The text functions alone: what a decode finds.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<int>("lost");
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<QString>("ending");
        QTest::newRow("clean") << QByteArray("a\nb") << QByteArray("UTF-8") << 0 << false << "LF";
        QTest::newRow("genuine replacement char") << QByteArray("\xef\xbf\xbd") << QByteArray("UTF-8") << 0 << false << "LF";
        QTest::newRow("two invalid") << QByteArray("\xff\xfe!") << QByteArray("UTF-8") << 2 << false << "LF";
        QTest::newRow("cut at the end") << QByteArray("a\xe4\xb8") << QByteArray("UTF-8") << 1 << false << "LF";
        QTest::newRow("CRLF then LF") << QByteArray("a\r\nb\nc") << QByteArray("UTF-8") << 0 << true << "LF";
        QTest::newRow("LF then CR") << QByteArray("a\nb\rc") << QByteArray("UTF-8") << 0 << true << "LF";
        QTest::newRow("all CRLF") << QByteArray("a\r\nb\r\n") << QByteArray("UTF-8") << 0 << false << "CRLF";
        QTest::newRow("all CR") << QByteArray("a\rb\r") << QByteArray("UTF-8") << 0 << false << "CR";
        QTest::newRow("one LF among CRLF") << QByteArray("a\nb\r\nc\r\n") << QByteArray("UTF-8") << 0 << true << "CRLF";
        QTest::newRow("one CR among LF") << QByteArray("a\rb\nc\nd\n") << QByteArray("UTF-8") << 0 << true << "LF";
        QTest::newRow("stray CR before CRLF") << QByteArray("a\r\r\nb\n") << QByteArray("UTF-8") << 0 << true << "LF";
        QTest::newRow("CRLF and CR tie") << QByteArray("a\r\nb\rc") << QByteArray("UTF-8") << 0 << true << "CRLF";
        QTest::newRow("CR at the very end") << QByteArray("a\nb\nc\r") << QByteArray("UTF-8") << 0 << true << "LF";
        QTest::newRow("CRLF at the very end") << QByteArray("a\r\n") << QByteArray("UTF-8") << 0 << false << "CRLF";
        QTest::newRow("CR CR LF LF") << QByteArray("\r\r\n\n") << QByteArray("UTF-8") << 0 << true << "LF";
        QTest::newRow("genuine and lost replacement") << QByteArray("\xef\xbf\xbd\xff\xef\xbf\xbd") << QByteArray("UTF-8") << 1 << false << "LF";
        // More LFs than a 16-bit count holds, fewer CRLFs than the rest.
        QTest::newRow("70000 LF, 10000 CRLF") << (QByteArray("aaaaaaa\n").repeated(70000) + QByteArray("a\r\n").repeated(10000))
                                              << QByteArray("UTF-8") << 0 << true << "LF";
        QTest::newRow("genuine in UTF-16LE") << QByteArray("\xfd\xff\n\0", 4) << QByteArray("UTF-16LE") << 0 << false << "LF";
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codec);
        const TextFile::Decoded d = TextFile::decode(bytes, QTextCodec::codecForName(codec));
        QTEST(d.lost, "lost");
        QTEST(d.mixedLineEndings, "mixed");
        const QString ending = d.format.lineEnding == TextFile::LineEnding::CRLF ? "CRLF"
                             : d.format.lineEnding == TextFile::LineEnding::CR   ? "CR"
                                                                                 : "LF";
        QTEST(ending, "ending");
        QVERIFY(!d.text.contains('\r'));
    }

    // What a save of the text as read would not give back: codes written
    // as other bytes, characters the text widget cannot hold.
    void decodeFindsWhatASaveChanges_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<int>("rewritten");
        QTest::addColumn<int>("unkept");
        QTest::newRow("Big5 text") << QByteArray("\xa4\xa4\xa4\xe5\n") << QByteArray("Big5") << 0 << 0;
        QTest::newRow("Big5 box drawing") << QByteArray(big5) << QByteArray("Big5") << 2 << 0;
        // Qt's Big5 keeps a lead byte cut off at the end to itself: a save
        // would drop it.
        QTest::newRow("Big5 cut at the end") << QByteArray("\xa4\xa4\xa4") << QByteArray("Big5") << 1 << 0;
        QTest::newRow("Shift_JIS 8790") << QByteArray(shiftJis) << QByteArray("Shift_JIS") << 1 << 0;
        QTest::newRow("Shift_JIS EEE0") << QByteArray("a\xee\xe0\x82\xa0") << QByteArray("Shift_JIS") << 1 << 0;
        QTest::newRow("EUC-JP ADF0") << QByteArray(eucJp) << QByteArray("EUC-JP") << 1 << 0;
        QTest::newRow("EUC-KR") << QByteArray(eucKr) << QByteArray("EUC-KR") << 0 << 0;
        QTest::newRow("KOI8-R") << QByteArray(koi8r) << QByteArray("KOI8-R") << 0 << 0;
        QTest::newRow("U+2028") << QByteArray("a\xe2\x80\xa8" "b") << QByteArray("UTF-8") << 0 << 0;
        QTest::newRow("U+2029") << QByteArray("a\xe2\x80\xa9" "b") << QByteArray("UTF-8") << 0 << 1;
        QTest::newRow("U+FDD0 U+FDD1") << QByteArray("\xef\xb7\x90\xef\xb7\x91") << QByteArray("UTF-8") << 0 << 2;
        QTest::newRow("U+2029 in UTF-16LE") << QByteArray("\x29\x20") << QByteArray("UTF-16LE") << 0 << 1;
        QTest::newRow("all three, CR between") << QByteArray("\xe2\x80\xa9\r\xef\xb7\x90\r\n\xef\xb7\x91") << QByteArray("UTF-8") << 0 << 3;
    }

    void decodeFindsWhatASaveChanges()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codec);
        const TextFile::Decoded d = TextFile::decode(bytes, QTextCodec::codecForName(codec));
        QCOMPARE(d.lost, 0);
        QTEST(d.rewritten, "rewritten");
        QTEST(d.unkept, "unkept");
        QCOMPARE(d.lossy(), d.rewritten + d.unkept > 0);
    }

    // A NUL anywhere makes the read lossy (the text widget cannot hold it).
    void decodeSeesNul_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<bool>("nul");
        QTest::newRow("none") << QByteArray("a\r\nb") << QByteArray("UTF-8") << false;
        QTest::newRow("first") << QByteArray("\0a\n", 3) << QByteArray("UTF-8") << true;
        QTest::newRow("after CR") << QByteArray("a\r\0", 3) << QByteArray("UTF-8") << true;
        QTest::newRow("last") << QByteArray("ab\n\0", 4) << QByteArray("UTF-8") << true;
        QTest::newRow("UTF-16LE") << QByteArray("a\0\0\0", 4) << QByteArray("UTF-16LE") << true;
    }

    void decodeSeesNul()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codec);
        const TextFile::Decoded d = TextFile::decode(bytes, QTextCodec::codecForName(codec));
        QTEST(d.hasNul, "nul");
        QTEST(d.lossy(), "nul");
    }

    // What a decode finds does not depend on where in the text it stands
    // (ordinary characters are passed over several at a time).
    void decodeAtEveryPlace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("found");
        const QList<QPair<QByteArray, QString>> kinds = {
            {"\r\n", "CRLF"}, {"\r", "CR"},           {"\n", "LF"},
            {QByteArray(1, '\0'), "NUL"}, {"\xe2\x80\xa9", "unkept"}, {"\xef\xb7\x91", "unkept"},
            {"\xff", "lost"},  {"\xef\xbf\xbd", "plain"}, {"\xe2\x80\xa8", "plain"},
        };
        for (const auto &kind : kinds)
            for (int place = 0; place <= 9; ++place)
                for (const int after : {0, 1, 5}) {
                    const QByteArray bytes = QByteArray(place, 'a') + kind.first + QByteArray(after, 'b');
                    QTest::addRow("%s at %d, %d after", kind.first.toHex().constData(), place, after)
                        << bytes << kind.second;
                }
    }

    void decodeAtEveryPlace()
    {
        QFETCH(QByteArray, bytes);
        const TextFile::Decoded d = TextFile::decode(bytes, QTextCodec::codecForName("UTF-8"));
        const QString ending = d.format.lineEnding == TextFile::LineEnding::CRLF ? "CRLF"
                             : d.format.lineEnding == TextFile::LineEnding::CR   ? "CR"
                                                                                 : "LF";
        QString found = d.hasNul ? "NUL" : d.unkept == 1 ? "unkept" : d.lost == 1 ? "lost" : "plain";
        if (bytes.contains('\n') || bytes.contains('\r'))
            found = ending;
        QTEST(found, "found");
        QCOMPARE(d.lost + d.unkept + int(d.hasNul), found == "lost" || found == "unkept" || found == "NUL" ? 1 : 0);
        QVERIFY(!d.mixedLineEndings);
    }

    void mixedLineEndingsAreSaidAtOpen_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("notice");
        QTest::newRow("LF") << QByteArray("a\nb\n") << "";
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << "";
        QTest::newRow("mostly CRLF") << QByteArray("a\r\nb\r\nc\n") << "  （此文件混用换行符，保存时将统一为 CRLF）";
        QTest::newRow("stray CR") << QByteArray("a\r\r\nb\n") << "  （此文件混用换行符，保存时将统一为 LF）";
    }

    void mixedLineEndingsAreSaidAtOpen()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, notice);
        const QString path = makeFile("endings.txt", bytes);
        MainWindow w;
        TestSupport::dropFile(w, path);
        QLabel *message = w.ui->statusBar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).at(0);
        QCOMPARE(message->text(), "打开 " + path + notice);
    }

    // Files no one here wrote, in the encodings they are in, each beside a
    // UTF-8 twin of the same text: Python's CJK codec tests
    // (libpython3.11-testsuite) and vim's tutor translations (vim-runtime).
    // Where a twin is another version of the translation the reference is
    // what glibc's iconv makes of the file in its true encoding.
    void installedCorpus_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reference"); // a UTF-8 file, or "iconv:" and an encoding
        QTest::addColumn<QString>("encoding");  // the right one, as the status bar names it
        // "" or why a check fails: "unread: why" (wrong encoding, wrong
        // text), "encoding: why" (another name, the same text), "text: why"
        QTest::addColumn<QString>("knownFault");
        const QString cjk = QStringLiteral("/usr/lib/python3.11/test/cjkencodings/");
        const auto python = [&](const char *name, const char *encoding, const char *fault = "") {
            QTest::newRow(name) << cjk + name + ".txt" << cjk + name + "-utf8.txt" << encoding << fault;
        };
        python("big5", "BIG5");
        python("big5hkscs", "BIG5-HKSCS", "unread: uchardet cannot tell it, `file` says unknown-8bit");
        // uchardet cannot tell it, `file` says unknown-8bit: the East Asian
        // encodings tried after them read it.
        python("cp949", "CP949");
        python("euc_jisx0213", "EUC-JISX0213", "unread: Qt has no EUC-JIS-2004 codec and its EUC-JP cannot read the JIS X 0213 codes");
        python("euc_jp", "EUC-JP");
        python("euc_kr", "EUC-KR",
               "text: the twin composes KS X 1001 annex-3 jamo sequences into syllables; Qt shows the jamo");
        python("gb18030", "GB18030");
        python("gb2312", "GB18030");
        python("gbk", "GB18030");
        python("hz", "HZ-GB-2312", "unread: `file` says ASCII and Qt's HZ codec does not write the bytes back");
        python("iso2022_jp", "ISO-2022-JP");
        python("iso2022_kr", "ISO-2022-KR");
        python("johab", "JOHAB", "unread: uchardet cannot tell it and Qt has no Johab codec");
        python("shift_jis", "SHIFT_JIS");
        python("shift_jisx0213", "SHIFT_JISX0213", "unread: Qt has no Shift_JIS-2004 codec and its Shift_JIS cannot read the JIS X 0213 codes");

        const QString vim = QStringLiteral("/usr/share/vim/vim90/tutor/tutor.");
        const auto tutor = [&](const char *name, const QString &reference, const char *encoding, const char *fault = "") {
            QTest::newRow(qPrintable(QStringLiteral("tutor.") + name))
                << vim + name << (reference.startsWith("iconv:") ? reference : vim + reference) << encoding << fault;
        };
        for (const char *latin1 : {"bar", "de", "es", "fr", "nb", "nl", "no", "sv"})
            tutor(latin1, QString(latin1).section('.', 0, 0) + ".utf-8", "ISO-8859-1");
        tutor("ca", "iconv:ISO-8859-1", "ISO-8859-1");
        tutor("da", "iconv:ISO-8859-1", "ISO-8859-1");
        tutor("it", "iconv:ISO-8859-1", "ISO-8859-1");
        tutor("pt", "iconv:ISO-8859-1", "ISO-8859-1");
        for (const char *latin2 : {"cs", "hr", "hu", "pl", "sk"})
            tutor(latin2, QString(latin2) + ".utf-8", "ISO-8859-2");
        for (const char *cp1250 : {"cs.cp1250", "hr.cp1250", "pl.cp1250", "sr.cp1250"})
            tutor(cp1250, QString(cp1250).section('.', 0, 0) + ".utf-8", "WINDOWS-1250");
        tutor("hu.cp1250", "hu.utf-8", "WINDOWS-1250",
              "encoding: uchardet says ISO-8859-2, which reads this file alike (it has none of the codes where they differ)");
        tutor("sk.cp1250", "iconv:CP1250", "WINDOWS-1250");
        tutor("el", "el.utf-8", "ISO-8859-7");
        tutor("el.cp737", "el.utf-8", "CP737", "unread: uchardet cannot tell it and Qt has no CP737 codec");
        tutor("eo", "eo.utf-8", "ISO-8859-3");
        tutor("ja.euc", "ja.utf-8", "EUC-JP");
        tutor("ja.sjis", "ja.utf-8", "SHIFT_JIS");
        tutor("ko.euc", "ko.utf-8", "EUC-KR");
        tutor("ru", "ru.utf-8", "KOI8-R");
        tutor("ru.cp1251", "ru.utf-8", "WINDOWS-1251");
        tutor("tr.iso9", "tr.utf-8", "ISO-8859-9");
        tutor("zh.big5", "zh_tw.utf-8", "BIG5",
              "text: 30 characters (起, 都, 者, ...) are written as codes outside Big5 (8FFE, ...), read as private use");
        tutor("zh.euc", "iconv:GB18030", "GB18030");
    }

    void installedCorpus()
    {
        QFETCH(QString, file);
        QFETCH(QString, reference);
        QFETCH(QString, encoding);
        QFETCH(QString, knownFault);
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file + " is missing: scripts/setup.sh installs it"));
        QString expected;
        if (reference.startsWith("iconv:")) {
            QProcess iconv;
            iconv.start("iconv", {"-f", reference.mid(6), "-t", "UTF-8", file});
            QVERIFY(iconv.waitForFinished());
            QCOMPARE(iconv.exitCode(), 0);
            expected = QString::fromUtf8(iconv.readAllStandardOutput());
        } else {
            expected = QString::fromUtf8(TestSupport::readFile(reference));
        }
        const QByteArray bytes = TestSupport::readFile(file);
        const QString path = makeFile("corpus-" + QFileInfo(file).fileName(), bytes);

        MainWindow w;
        Boxes boxes;
        boxes.answer("OK"); // the warning of a lossy read, if any
        TestSupport::dropFile(w, path);
        TestSupport::clearAnswers();
        MdiChild *child = TestSupport::activeDocument(w);
        QVERIFY(child);
        const QString fault = knownFault.section(": ", 0, 0);
        const QString why = knownFault.section(": ", 1);
        if (fault == "unread" || fault == "encoding")
            QEXPECT_FAIL("", qPrintable(why), Continue);
        QCOMPARE(child->scodec, encoding);
        if (fault == "unread" || fault == "text")
            QEXPECT_FAIL("", qPrintable(why), Continue);
        QVERIFY2(TextFile::fromRawText(child->document()->toRawText()) == expected, "the text is not its twin's");
        // Read without a warning, it is written back as it was.
        if (child->isReadOnly())
            return;
        QVERIFY(boxes.seen.isEmpty());
        w.ui->action_save->trigger();
        QVERIFY(TestSupport::readFile(path) == bytes);
    }
};

VARN_TEST_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
