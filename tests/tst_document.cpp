// A document's file: the encoding probe, loading, saving, colours and font.
#include "editorsettings.h"
#include "encodingprobe.h"
#include "fixedwidthfont.h"
#include "highlighter.h"
#include "mdichild.h"
#include "openglincludes.h"
#include "testsupport.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

// Keys typed at one place of a document: where ("start", "middle", an
// "indented" line, the "loaded end" of a file still loading), how many
// characters to the right are selected first, and the keys ("\b" is
// Backspace, "\x7f" Delete, "\n" Enter, anything else is typed).
struct Typing
{
    QString where;
    // Counted to the right of the place: the anchor stays at the place and the cursor ends
    // `selected` characters further on. 0 means a plain cursor without a selection.
    int selected;
    QString keys;
};
// Qt Test keeps column values by meta-type, so the vector has to be declared here before
// addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(QVector<Typing>)

class TestDocument : public TestSupport::FolderTest
{
    Q_OBJECT

private:
    // Over a million characters of C++, which loads progressively.
    QString longSourceFile(QByteArray *bytes) const
    {
        for (int i = 0; bytes->size() < 1300000; ++i)
            *bytes += QStringLiteral("int f%1() { return %1; } /* é\n  %1 */\n").arg(i).toUtf8();
        const QString path = file(QStringLiteral("long.cpp"));
        TestSupport::writeFile(path, *bytes);
        return path;
    }

    // The result refers to the text that is in `child` at the moment of the call. While a load
    // goes on, the same `where` gives another position later, so a caller that wants one position
    // in two editors must ask once and reuse the number.
    static int placeOf(const MdiChild &child, const QString &where)
    {
        // characterCount() includes the separator that ends the last block, so the last position a
        // cursor can take is one less.
        const int end = child.document()->characterCount() - 1;
        if (where == QLatin1String("start"))
            return 0;
        if (where == QLatin1String("loaded end"))
            return end;
        const QTextBlock block = child.document()->findBlock(end / 2);
        // The line after the one that holds the middle, so this place and "middle" are on
        // different lines.
        if (where == QLatin1String("indented"))
            return block.next().position() + 2; // after "  " of a "  N */" line
        return end / 2;
    }

    // Sends one key after the other to the widget, so that each passes through the editor's own
    // key handling, as input from a user does, instead of changing the document directly.
    static void typeKeys(QWidget *editor, const QString &keys)
    {
        for (const QChar key : keys) {
            if (key == QLatin1Char('\b'))
                QTest::keyClick(editor, Qt::Key_Backspace);
            else if (key == QLatin1Char('\x7f'))
                QTest::keyClick(editor, Qt::Key_Delete);
            else if (key == QLatin1Char('\n'))
                QTest::keyClick(editor, Qt::Key_Return);
            else
                QTest::keyClicks(editor, QString(key));
        }
    }

    // The lines around each of `blocks`, scrolled into view, are coloured
    // as by one pass over the whole text.
    static void verifyColouredAsOnePass(MdiChild &child, const QList<int> &blocks)
    {
        // The reference is built from the text the editor holds now, so edits made before the call
        // are part of it. The checks below return from this helper only: after a failure the
        // calling test goes on, though the failure is recorded.
        QTextDocument whole(child.toPlainText());
        // The layout QPlainTextEdit itself requires of its document, so the formats of both
        // documents are kept in the same kind of layout.
        whole.setDocumentLayout(new QPlainTextDocumentLayout(&whole));
        new Highlighter(&whole);
        // Lets colouring that is queued in the event loop finish before the reference formats are
        // read.
        QCoreApplication::processEvents();
        for (const int number : blocks) {
            // Moving the cursor and centring it brings the line into view; the event loop then has
            // to run so that whatever follows from the scrolling has happened before formats are
            // compared.
            child.setTextCursor(QTextCursor(child.document()->findBlockByNumber(number)));
            child.centerCursor();
            QCoreApplication::processEvents();
            // Two empty format lists compare equal, so without this count a text that was not
            // coloured at all would pass.
            int coloured = 0;
            // Three lines to either side, clipped to the document: block 0 checks 0 to 3, and
            // block 9 of 10 checks 6 to 9.
            for (int n = qMax(0, number - 3); n < qMin(child.blockCount(), number + 4); ++n) {
                const QTextBlock shown = child.document()->findBlockByNumber(n);
                coloured += !shown.layout()->formats().isEmpty();
                QCOMPARE(shown.layout()->formats(), whole.findBlockByNumber(n).layout()->formats());
            }
            QVERIFY(coloured > 0);
        }
    }

private slots:
    // Qt Test runs this before each data row too. A font or colour stored by one row would
    // otherwise reach the editors of the next.
    void init() { QSettings().clear(); }
    // Runs after a row even if it failed halfway, when an answer prepared for a message box may
    // not have been used up.
    void cleanup() { TestSupport::clearAnswers(); }

    void probeOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("encoding");
        // The usual form, path, colon, blank and name; the name comes back in upper case.
        QTest::newRow("plain") << "/t/a.txt: utf-8\n" << "/t/a.txt" << "UTF-8";
        // The path holds ": " itself, so the first ": " in the output is not the one before the
        // encoding: cutting there would give "y.txt: iso-8859-1".
        QTest::newRow("path with colon blank") << "/t/x: y.txt: iso-8859-1\n" << "/t/x: y.txt"
                                               << "ISO-8859-1";
        // The output spells the line break as a backslash and 012 while the path holds a real one,
        // so the name has to be found without the path matching the output.
        QTest::newRow("path printed otherwise") << "/t/a\\012b: us-ascii\n" << "/t/a\nb"
                                                << "US-ASCII";
        // Without ": " the answer is taken from the second character on: "xbinary" gives "BINARY".
        QTest::newRow("no separator") << "xbinary\n" << "/t/a" << "BINARY";
        QTest::newRow("nothing") << "" << "/t/a" << "";
    }

    void probeOutput()
    {
        QFETCH(QString, output);
        QFETCH(QString, path);
        QFETCH(QString, encoding);
        QCOMPARE(EncodingProbe::encodingFromOutput(output, path), encoding);
    }

    // Where the probe answers without starting `file`, it answers as `file`
    // does; elsewhere it leaves the answer to `file`.
    void probeWithoutTheProgram_data()
    {
        // `known` tells whether textAnswer() is to decide from the bytes alone; false stands for
        // an empty answer.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("known");
        // Tab, carriage return, line feed and form feed count as text, unlike the control
        // character further down.
        QTest::newRow("ascii") << QByteArray("int x;\r\n\tint y;\f\n") << true;
        QTest::newRow("utf-8") << QStringLiteral("héllo 中文\n").toUtf8() << true;
        QTest::newRow("utf-8 with mark") << QByteArray("\xef\xbb\xbfh\xc3\xa9\n") << true;
        // The escape character is accepted, and the other bytes are printable ASCII, so this is
        // answered without looking at what the sequences mean.
        QTest::newRow("iso-2022-jp") << QByteArray("a \x1b$B$3$s\x1b(B b\n") << true;
        // The literal is split because "b" is a hex digit: written in one piece, the escape would
        // read on as \x01b.
        QTest::newRow("control") << QByteArray("a\x01" "b\n") << false;
        // The length is given because a constructor that looks for the end of the string would
        // stop at the zero byte.
        QTest::newRow("nul") << QByteArray("a\0b\n", 4) << false;
        // 0xE9 would begin a three-byte UTF-8 sequence, but a line feed follows it, so the bytes
        // are not UTF-8.
        QTest::newRow("latin-1") << QByteArray("caf\xe9\n") << false;
        // 0xC3 begins a two-byte sequence and the text ends before the second byte.
        QTest::newRow("cut utf-8") << QByteArray("caf\xc3") << false;
        // 0xC0 0xAF is "/" spread over two bytes; UTF-8 allows only the shortest form of a
        // character.
        QTest::newRow("overlong") << QByteArray("a\xc0\xaf\n") << false;
        // These three bytes would decode to U+D800, a surrogate, which UTF-8 does not allow.
        QTest::newRow("surrogate") << QByteArray("a\xed\xa0\x80\n") << false;
        QTest::newRow("four bytes") << QByteArray("a\xf0\x9f\x98\x80\n") << true;
    }

    void probeWithoutTheProgram()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, known);
        const QString path = file(QStringLiteral("probe.txt"));
        TestSupport::writeFile(path, bytes);
        // Works on the bytes in memory, while probe() below is given the path; that is why the
        // same bytes were written to a file first.
        const QString answer = EncodingProbe::textAnswer(bytes);
        QCOMPARE(!answer.isEmpty(), known);
        // An empty answer means undecided, so there is nothing to compare with the probe's result
        // then.
        if (known)
            QCOMPARE(answer, EncodingProbe::probe(path));
    }

    // The answer does not depend on where in a run of plain ASCII the byte
    // that decides it stands (printable ASCII is passed over in words).
    void textAnswerAtEveryPlace_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("answer");
        // The values lie on the borders of the printable range: 0x1F, 0x7F and 0x80 just outside,
        // blank and "~" just inside. A lone 0xC3 is a sequence without its second byte, whether
        // the text ends there or a "b" follows. An empty QString means no answer.
        const QList<QPair<QByteArray, QString>> kinds = {
            {"\x01", QString()}, {"\x1f", QString()},       {"\x7f", QString()},
            {"\x80", QString()}, {"\xc3", QString()},       {"\xc3\xa9", "UTF-8"},
            {"\n", "US-ASCII"},  {"\x1b", "US-ASCII"},      {"\xe4\xb8\xad", "UTF-8"},
            {" ", "US-ASCII"},    {"~", "US-ASCII"},          {"\xf0\x9f\x98\x80", "UTF-8"},
        };
        // Places 0 to 17 span more than two words of eight bytes, so the deciding bytes stand at
        // every offset within a word and also across a border between two. The 0, 1 or 9 bytes
        // after them cover the end of the text, a rest shorter than a word and one longer. That
        // makes 12 * 18 * 3 = 648 rows.
        for (const auto &kind : kinds)
            for (int place = 0; place <= 17; ++place)
                for (const int after : {0, 1, 9}) {
                    // For the line feed at place 2 with 1 after, this is "aa\nb", in the row "0a
                    // at 2, 1 after", and the answer is US-ASCII.
                    const QByteArray bytes = QByteArray(place, 'a') + kind.first + QByteArray(after, 'b');
                    QTest::addRow("%s at %d, %d after", kind.first.toHex().constData(), place, after)
                        << bytes << kind.second;
                }
    }

    void textAnswerAtEveryPlace()
    {
        QFETCH(QByteArray, bytes);
        // QTEST fetches the expected value from the column "answer" itself.
        QTEST(EncodingProbe::textAnswer(bytes), "answer");
    }

    void load_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("text");

        const QString chinese = QStringLiteral("héllo 中文\nint x;");
        QTest::newRow("utf-8") << "u8.cpp" << chinese.toUtf8() << "UTF-8" << chinese;
        // With this flag the codec writes no byte order mark. The row below puts the two bytes
        // 0xFF 0xFE in front by hand, so the file has exactly one, and the expected text has none.
        QTextCodec::ConverterState noMark(QTextCodec::IgnoreHeader);
        QByteArray utf16 = QTextCodec::codecForName("UTF-16LE")->fromUnicode(chinese.constData(), chinese.size(), &noMark);
        QTest::newRow("utf-16 with mark") << "u16.txt" << (QByteArray("\xff\xfe") + utf16)
                                          << "UTF-16LE" << chinese;
        // 0xE9 and 0xE8 are followed by ASCII characters, so the bytes cannot be taken for UTF-8.
        QTest::newRow("latin-1") << "l1.txt" << QByteArray("caf\xe9 cr\xe8me\n") << "ISO-8859-1"
                                 << QStringLiteral("café crème\n");
        QTest::newRow("blanks in the path") << "a b c.txt" << chinese.toUtf8() << "UTF-8" << chinese;
        QTest::newRow("colon blank in the path") << "x: y.txt" << chinese.toUtf8() << "UTF-8"
                                                 << chinese;
        // A name that a program started from a command line could take for an option.
        QTest::newRow("leading dash") << "-v" << chinese.toUtf8() << "UTF-8" << chinese;
        // `file` looks at the start only: ASCII there, UTF-8 further on.
        const QString late = QString(70 * 1024, QLatin1Char('a')) + QStringLiteral("\n中文 ü\n");
        // Shown as what it is read in.
        QTest::newRow("ascii start, utf-8 later") << "late.txt" << late.toUtf8() << "UTF-8" << late;
        // The same bytes are valid UTF-8 too; a text of nothing but ASCII is reported as US-ASCII.
        QTest::newRow("ascii") << "ascii.txt" << QByteArray("plain\n") << "US-ASCII" << QStringLiteral("plain\n");
    }

    void load()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, text);
        TestSupport::writeFile(file(name), bytes);

        MdiChild child;
        QVERIFY(child.loadFile(file(name)));
        QCOMPARE(child.path, file(name));
        QCOMPARE(child.scodec, encoding);
        QCOMPARE(child.toPlainText(), text);
        // windowTitle() returns the title with its placeholder: "[*]" is where Qt shows the mark
        // of a modified window. The folder is not part of the title.
        QCOMPARE(child.windowTitle(), name + QLatin1String("[*]"));
        QVERIFY(!child.isWindowModified());
        // Without stored colours: white text on black.
        QCOMPARE(child.palette().color(QPalette::Text), QColor(Qt::white));
        QCOMPARE(child.palette().color(QPalette::Base), QColor(Qt::black));
    }

    void loadUsesStoredColors()
    {
        // A colour is stored as red + 256 * green + 65536 * blue: 33023 = 255 + 256 * 128, and
        // 16711680 = 65536 * 255. The values must be stored before the editor exists and loads.
        QSettings().setValue(QStringLiteral("ColorTextGeneral"), 33023);    // 255,128,0
        QSettings().setValue(QStringLiteral("ColorBaseGeneral"), 16711680); // blue
        TestSupport::writeFile(file("c.txt"), "x\n");
        MdiChild child;
        QVERIFY(child.loadFile(file("c.txt")));
        QCOMPARE(child.palette().color(QPalette::Text), QColor(255, 128, 0));
        QCOMPARE(child.palette().color(QPalette::Base), QColor(0, 0, 255));
    }

    void loadFailure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "missing.txt";
        QTest::newRow("a folder") << "folder";
    }

    void loadFailure()
    {
        QFETCH(QString, name);
        // Made for both rows, though only "a folder" loads it: the path exists then but cannot be
        // read as a file.
        QDir(dir.path()).mkdir(QStringLiteral("folder"));
        QString shown;
        // Has to be prepared before the load, because a message box blocks loadFile() until
        // something answers it.
        TestSupport::answerMessageBox(QStringLiteral("OK"), &shown);
        MdiChild child;
        QVERIFY(!child.loadFile(file(name)));
        QVERIFY2(shown.startsWith(QStringLiteral("错误| %1:\n").arg(file(name))), qPrintable(shown));
        // Longer than the heading alone, so a reason follows the path; its wording is left open
        // because it may differ between systems.
        QVERIFY(shown.length() > QStringLiteral("错误| %1:\n").arg(file(name)).length());
        // The title takes the name of the file even though loading it failed.
        QCOMPARE(child.windowTitle(), name + QLatin1String("[*]"));
        QVERIFY(child.toPlainText().isEmpty());
    }

    void fontFromSettings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        const QFont fixed = EditorSettings::defaultFont();
        // The null QString means that nothing is stored. Family, weight and slant then come from
        // the default font but the size from the application font.
        QTest::newRow("absent") << QString() << fixed.family() << QApplication::font().pointSize()
                                << fixed.weight() << fixed.italic();
        // The fields are family, point size, weight and italic, in this order; 75 is bold and 50
        // normal on Qt 5's scale.
        QTest::newRow("all four") << "Monospace,12,75,1" << "Monospace" << 12 << 75 << true;
        QTest::newRow("two fields") << "Serif,14" << "Serif" << 14 << 50 << false;
        // A missing size falls back to that of a default QFont, and missing weight and slant to
        // normal and upright.
        QTest::newRow("family only") << "Serif" << "Serif" << QFont().pointSize() << 50 << false;
    }

    void fontFromSettings()
    {
        QFETCH(QString, stored);
        QFETCH(QString, family);
        QFETCH(int, pointSize);
        QFETCH(int, weight);
        QFETCH(bool, italic);
        // Tests for null and not for empty, so that the key stays absent in the first row.
        if (!stored.isNull())
            QSettings().setValue(QStringLiteral("Font"), stored);
        MdiChild child;
        // The character format may leave properties unset; resolve() takes those from the
        // document's default font, which gives the font that text is really shown in.
        const QFont font = child.currentCharFormat().font().resolve(child.document()->defaultFont());
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSize(), pointSize);
        QCOMPARE(font.weight(), weight);
        QCOMPARE(font.italic(), italic);
    }

    // Fixed width is what is drawn: Noto Sans Mono is fixed-width although
    // fontconfig does not say so, and QFontInfo::fixedPitch() is false.
    void fixedWidthAsDrawn_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("DejaVu Sans Mono") << "DejaVu Sans Mono" << true;
        QTest::newRow("Noto Sans Mono") << "Noto Sans Mono" << true;
        QTest::newRow("DejaVu Sans") << "DejaVu Sans" << false;
        QTest::newRow("DejaVu Serif") << "DejaVu Serif" << false;
    }

    void fixedWidthAsDrawn()
    {
        QFETCH(QString, family);
        // scripts/setup.sh installs the faces; a machine without one of them
        // cannot show the case.
        if (!QFontDatabase().families().contains(family))
            QSKIP("the face is not installed (fonts-noto-mono, fonts-dejavu-core)");
        const QFont font(family, 11);
        QCOMPARE(QFontInfo(font).family(), family);
        QTEST(FixedWidthFont::isFixedWidth(font), "fixed");
        QFont bold = font;
        bold.setBold(true);
        QTEST(FixedWidthFont::isFixedWidth(bold), "fixed");
    }

    // Without a stored font, code lines up: the font is fixed-width, at the
    // application font's size (which the desktop may set).
    void defaultFontIsFixedWidth()
    {
        const QFont application = QApplication::font();
        QVERIFY(!FixedWidthFont::isFixedWidth(application));
        for (int size : {application.pointSize(), 17}) {
            QFont app = application;
            app.setPointSize(size);
            QApplication::setFont(app);
            MdiChild child;
            const QFont font = child.document()->defaultFont();
            QVERIFY2(FixedWidthFont::isFixedWidth(font), qPrintable(font.toString()));
            QCOMPARE(font.pointSize(), size);
            QCOMPARE(QFontMetricsF(font).horizontalAdvance('i'), QFontMetricsF(font).horizontalAdvance('W'));
        }
        QApplication::setFont(application);
    }

    // The first screens show at once, the rest follows from the event loop;
    // the load is no step to undo and no modification.
    void longFileLoadsProgressively()
    {
        QByteArray bytes;
        const QString path = longSourceFile(&bytes);
        MdiChild child;
        // Connected before the load starts, so the signal cannot be missed.
        QSignalSpy loaded(&child, &MdiChild::loaded);
        QVERIFY(child.loadFile(path));
        QVERIFY(child.isLoading());
        QVERIFY(child.toPlainText().size() < bytes.size() / 2);
        QVERIFY(!child.isWindowModified());
        // Moving the cursor does not wait for the rest.
        QTest::keyClick(&child, Qt::Key_Right);
        QVERIFY(child.isLoading());
        QCOMPARE(child.textCursor().position(), 1);
        // A selection up to the end of what is in so far does not grow
        // with the pieces appended there.
        QTextCursor toEnd = child.textCursor();
        // The anchor stays at 1, where the key moved the cursor, and the position goes to the end
        // of the loaded part. A cursor standing there normally moves along when text is inserted
        // at its place, which is the case checked after the load.
        toEnd.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        child.setTextCursor(toEnd);
        const int end = toEnd.position();

        QVERIFY(loaded.wait(30000));
        QVERIFY(!child.isLoading());
        QCOMPARE(child.textCursor().anchor(), 1);
        QCOMPARE(child.textCursor().position(), end);
        QCOMPARE(child.toPlainText().toUtf8(), bytes);
        QVERIFY(!child.isWindowModified());
        QVERIFY(!child.document()->isModified());
        QVERIFY(!child.document()->isUndoAvailable());

        // Lines scrolled into view far down are coloured as by one pass
        // over the whole text.
        QTextDocument whole(child.toPlainText());
        whole.setDocumentLayout(new QPlainTextDocumentLayout(&whole));
        new Highlighter(&whole);
        QCoreApplication::processEvents();
        const int middle = child.blockCount() / 2;
        child.setTextCursor(QTextCursor(child.document()->findBlockByNumber(middle)));
        child.centerCursor();
        QCoreApplication::processEvents();
        for (int n = middle - 5; n < middle + 5; ++n) {
            const QTextBlock shown = child.document()->findBlockByNumber(n);
            // A line of the test file holds a part of a comment, if not code as well, so none in
            // this range may be without formats.
            QVERIFY(!shown.layout()->formats().isEmpty());
            QCOMPARE(shown.layout()->formats(), whole.findBlockByNumber(n).layout()->formats());
        }

        child.insertPlainText(QStringLiteral("x"));
        QVERIFY(child.isWindowModified());
        QVERIFY(child.document()->isUndoAvailable());

        // Saved, the mark stays off while lines coloured for the first time
        // come into view.
        QVERIFY(child.save());
        // A quarter of the way down, a place this test has not scrolled to before, so its colours
        // are put in only after the save.
        child.setTextCursor(QTextCursor(child.document()->findBlockByNumber(middle / 2)));
        child.centerCursor();
        QCoreApplication::processEvents();
        QVERIFY(!child.document()->findBlockByNumber(middle / 2).layout()->formats().isEmpty());
        QVERIFY(!child.isWindowModified());
        child.insertPlainText(QStringLiteral("y"));
        QVERIFY(child.isWindowModified());
    }

    // Saving puts the rest in first.
    void savingWhileLoadingTakesTheWholeFile()
    {
        QByteArray bytes;
        const QString path = longSourceFile(&bytes);
        MdiChild child;
        QVERIFY(child.loadFile(path));
        QVERIFY(child.isLoading());
        QVERIFY(child.save());
        QVERIFY(!child.isLoading());
        // A save of only what was loaded so far would cut the file short on disk.
        QCOMPARE(TestSupport::readFile(path), bytes);
    }

    void typingWhileLoading_data()
    {
        QTest::addColumn<QVector<Typing>>("typing");
        QTest::newRow("typed at the start") << QVector<Typing>{{"start", 0, "ab"}};
        // Three Backspaces after two letters: the third removes a character of the file itself, so
        // undo has to bring back both typed and loaded text.
        QTest::newRow("backspace in the middle") << QVector<Typing>{{"middle", 0, "xy\b\b\b"}};
        // Nine characters go and one comes, so what follows moves up by eight.
        QTest::newRow("a selection replaced") << QVector<Typing>{{"middle", 9, "Q"}};
        // Enter behind the two blanks exercises the auto-indent, and the "z" shows where the
        // cursor ended up.
        QTest::newRow("Enter with auto-indent") << QVector<Typing>{{"indented", 0, "\nz"}};
        // Leaves "tai" at the very place where the next piece of the file is to be appended.
        QTest::newRow("at the loaded end") << QVector<Typing>{{"loaded end", 0, "tail\b"}};
        QTest::newRow("backspace at the loaded end") << QVector<Typing>{{"loaded end", 0, "\b"}};
        // The line there is only in as far as the load got: a key acts on
        // the whole line of the file.
        QTest::newRow("delete at the loaded end") << QVector<Typing>{{"loaded end", 0, "x\x7f"}};
        QTest::newRow("delete pressed twice") << QVector<Typing>{{"middle", 0, "\x7f\x7f"}};
        // The places are worked out anew before each entry, from the text as edited so far, so
        // "middle" need not be the same position both times. The selection at the start covers the
        // "int" of the first line.
        QTest::newRow("several places") << QVector<Typing>{{"middle", 0, "m"},
                                                           {"start", 3, "S"},
                                                           {"loaded end", 0, "e\n"},
                                                           {"indented", 0, "\n"},
                                                           {"middle", 0, "\b"}};
    }

    // A key that edits goes in at once, while the rest of a long file goes
    // on loading; once it is in, the text is the file's with the edits at
    // their places, coloured as in one pass, and undo steps back through the
    // edits (as typing into the whole file would) to the file's text,
    // unmodified.
    void typingWhileLoading()
    {
        QFETCH(QVector<Typing>, typing);
        QByteArray bytes;
        const QString path = longSourceFile(&bytes);
        MdiChild child;
        QSignalSpy loaded(&child, &MdiChild::loaded);
        QVERIFY(child.loadFile(path));
        QVERIFY(child.isLoading());
        // The same keys at the same places of the whole file.
        MdiChild whole;
        // The reference editor has the whole file in before the first key, so what it shows after
        // the same keys is what the loading editor must arrive at.
        QVERIFY(whole.loadFile(path));
        whole.finishLoading();
        QVERIFY(!whole.isLoading());

        QList<int> places;
        for (const Typing &keys : typing) {
            // Taken from the loading editor and used for both: the middle of the half-loaded text
            // is not the middle of the whole file.
            const int at = placeOf(child, keys.where);
            for (MdiChild *editor : {&child, &whole}) {
                QTextCursor cursor = editor->textCursor();
                cursor.setPosition(at);
                cursor.setPosition(at + keys.selected, QTextCursor::KeepAnchor);
                editor->setTextCursor(cursor);
                typeKeys(editor, keys.keys);
            }
            QVERIFY(child.isLoading());
            const QString in = child.toPlainText();
            // Only the part that is in can be compared, and it has to be the beginning of the
            // fully loaded text after the same keys.
            QCOMPARE(in, whole.toPlainText().left(in.size()));
            QCOMPARE(child.textCursor().position(), whole.textCursor().position());
            // Notes the line of the edit and the last line loaded at that moment, since the joint
            // between two pieces is where colours could go wrong.
            places << child.textCursor().blockNumber() << child.blockCount() - 1;
        }
        // The mark shows at once.
        QVERIFY(child.isWindowModified());
        const int cursor = child.textCursor().position();

        QVERIFY(loaded.wait(30000));
        const QString edited = whole.toPlainText();
        QCOMPARE(child.toPlainText(), edited);
        QCOMPARE(child.textCursor().position(), cursor);
        QVERIFY(child.isWindowModified());
        QVERIFY(child.document()->isModified());
        places << child.blockCount() / 2 << child.blockCount() - 1;
        verifyColouredAsOnePass(child, places);

        int steps = 0;
        while (child.document()->isUndoAvailable()) {
            // Stops a document that keeps offering undo from running forever; the rows type far
            // fewer keys than this.
            QVERIFY(steps++ < 50);
            child.undo();
            whole.undo();
            // Both editors step back together, so the undo steps must have the same size as well
            // as the same end.
            QCOMPARE(child.toPlainText(), whole.toPlainText());
        }
        QVERIFY(steps > 0);
        QVERIFY(!whole.document()->isUndoAvailable());
        QCOMPARE(child.toPlainText().toUtf8(), bytes);
        QVERIFY(!child.document()->isModified());
        QVERIFY(!child.isWindowModified());
        while (child.document()->isRedoAvailable())
            child.redo();
        QCOMPARE(child.toPlainText(), edited);
        QVERIFY(child.isWindowModified());
    }

    // Redo during a load has nothing to redo: the load goes on and the
    // text stays as typed.
    void redoDuringALoadWaits()
    {
        QByteArray bytes;
        const QString path = longSourceFile(&bytes);
        MdiChild child;
        QVERIFY(child.loadFile(path));
        QTest::keyClicks(&child, QStringLiteral("typed"));
        QTest::keySequence(&child, QKeySequence(QKeySequence::Redo));
        QVERIFY(child.isLoading());
        // The first 100 bytes are two rounds of 36 bytes and 28 bytes of the third, so the cut
        // falls right behind the two bytes of an é and not between them.
        QVERIFY(child.toPlainText().startsWith(QStringLiteral("typed") + QString::fromUtf8(bytes.left(100))));
    }

    // A change during the load that no input announced (what it removed
    // was not noted) stays in, with what was typed before it: the text is
    // right and modified, though neither is then a step to undo.
    void anUnnotedChangeWhileLoadingStays()
    {
        QByteArray bytes;
        const QString path = longSourceFile(&bytes);
        MdiChild child;
        QSignalSpy loaded(&child, &MdiChild::loaded);
        QVERIFY(child.loadFile(path));
        QTest::keyClicks(&child, QStringLiteral("typed"));
        QVERIFY(child.isLoading());
        // A cursor on the document changes the text without any key event reaching the editor.
        QTextCursor far(child.document());
        far.setPosition(1000);
        far.setPosition(1010, QTextCursor::KeepAnchor);
        const QString removed = far.selectedText();
        far.removeSelectedText();
        QVERIFY(loaded.wait(30000));
        QString expected = QString::fromUtf8(bytes);
        // The cursor counted in a text with "typed" in front, so position 1000 there is 995 in the
        // file. Only the length of `removed` is used, because selectedText() has paragraph
        // separators in place of line feeds.
        expected.remove(1000 - 5, removed.size());
        QCOMPARE(child.toPlainText(), QStringLiteral("typed") + expected);
        QVERIFY(child.isWindowModified());
    }

    // The input method's text goes in during the load, one step to undo.
    void inputMethodWhileLoading()
    {
        QByteArray bytes;
        const QString path = longSourceFile(&bytes);
        MdiChild child;
        QSignalSpy loaded(&child, &MdiChild::loaded);
        QVERIFY(child.loadFile(path));
        // The text being composed is only shown and not yet part of the document; the commit that
        // follows puts in the final characters.
        QInputMethodEvent composing(QStringLiteral("ni"), {});
        QApplication::sendEvent(&child, &composing);
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("你好"));
        QApplication::sendEvent(&child, &committed);
        QVERIFY(child.isLoading());
        QVERIFY(child.isWindowModified());
        QVERIFY(loaded.wait(30000));
        QCOMPARE(child.toPlainText(), QStringLiteral("你好") + QString::fromUtf8(bytes));
        child.undo();
        QCOMPARE(child.toPlainText().toUtf8(), bytes);
        QVERIFY(!child.isWindowModified());
        QVERIFY(!child.document()->isUndoAvailable());
    }

    void markFromTheLoadOutlastsUndo_data()
    {
        QTest::addColumn<bool>("fileDeleted"); // else another line ending chosen
        QTest::newRow("line ending chosen") << false;
        QTest::newRow("file deleted on disk") << true;
    }

    // A document marked modified during a load by something other than an
    // edit (another line ending, its file gone) stays modified when what
    // was typed meanwhile is undone: closing it must still ask.
    void markFromTheLoadOutlastsUndo()
    {
        QFETCH(bool, fileDeleted);
        QByteArray bytes;
        const QString path = longSourceFile(&bytes);
        // Out of view, the load waits until the window is shown.
        QWidget window;
        // The window owns the editor, so it is deleted with it at the end of the test.
        auto *child = new MdiChild(&window);
        QSignalSpy loaded(child, &MdiChild::loaded);
        QVERIFY(child->loadFile(path));
        QTest::keyClicks(child, QStringLiteral("typed"));
        if (fileDeleted) {
            QVERIFY(QFile::remove(path));
            // Runs the event loop until the editor has noticed. The load does not get on
            // meanwhile, since the window is still hidden.
            QTRY_VERIFY(child->isMissingOnDisk());
        } else {
            child->setLineEnding(TextFile::LineEnding::CRLF);
        }
        QVERIFY(child->isLoading());
        window.show();
        QVERIFY(loaded.wait(30000));
        QVERIFY(child->isWindowModified());
        child->undo();
        QCOMPARE(child->toPlainText().toUtf8(), bytes);
        // The text is the file's and no step is left, and still the document counts as modified:
        // reaching the end of the undo steps must not clear a mark that did not come from an edit.
        QVERIFY(!child->document()->isUndoAvailable());
        QVERIFY(child->document()->isModified());
        QVERIFY(child->hasUnsavedChanges());
    }

    // The run command's template follows what was typed during the load.
    void anIncludeTypedWhileLoadingCounts()
    {
        QByteArray bytes;
        const QString path = longSourceFile(&bytes);
        MdiChild child;
        QSignalSpy loaded(&child, &MdiChild::loaded);
        QVERIFY(child.loadFile(path));
        QTest::keyClicks(&child, QStringLiteral("#include <GL/gl.h>"));
        QTest::keyClick(&child, Qt::Key_Return);
        QVERIFY(child.isLoading());
        QVERIFY(loaded.wait(30000));
        OpenGLIncludes openGL;
        QVERIFY(openGL.includes(child.document()));
    }

    void commandsThatNeedTheWholeText_data()
    {
        // A row gives either a key or the name of a menu entry; an empty `menuEntry` selects the
        // key. `textAfter` is what is expected in front of the file's text at the end.
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("menuEntry"); // of the editor's own menu, instead of the key
        QTest::addColumn<bool>("selectsAll");
        QTest::addColumn<QString>("textAfter");
        QTest::newRow("undo key") << QKeySequence(QKeySequence::Undo) << "" << false << "";
        QTest::newRow("select-all key") << QKeySequence(QKeySequence::SelectAll) << "" << true << "typed";
        QTest::newRow("undo in the menu") << QKeySequence() << "edit-undo" << false << "";
        QTest::newRow("select-all in the menu") << QKeySequence() << "select-all" << true << "typed";
    }

    // Undo during a load finishes it and undoes what was typed; select-all
    // selects the whole text.
    void commandsThatNeedTheWholeText()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, menuEntry);
        QFETCH(bool, selectsAll);
        QFETCH(QString, textAfter);
        QByteArray bytes;
        const QString path = longSourceFile(&bytes);
        MdiChild child;
        QVERIFY(child.loadFile(path));
        QTest::keyClicks(&child, QStringLiteral("typed"));
        QVERIFY(child.isLoading());
        if (menuEntry.isEmpty()) {
            QTest::keySequence(&child, key);
        } else {
            bool chosen = false;
            // Has to be queued before the event is sent: the menu runs its own event loop, so
            // sendEvent() is expected to return only once the menu is closed, and this is called
            // from within that loop.
            QTimer::singleShot(0, this, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                // Returns from the lambda only; the test itself then fails at the check of
                // `chosen`.
                QVERIFY(menu);
                for (QAction *action : menu->actions()) {
                    // The entry is found by its object name, which does not change with the
                    // language of the menu.
                    if (action->objectName() == menuEntry && action->isEnabled()) {
                        action->trigger();
                        chosen = true;
                    }
                }
                menu->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), child.viewport()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(child.viewport(), &event);
            QVERIFY(chosen);
        }
        QVERIFY(!child.isLoading());
        const QString text = QString::fromUtf8(bytes);
        QCOMPARE(child.toPlainText(), textAfter + text);
        QCOMPARE(child.document()->isModified(), !textAfter.isEmpty());
        QCOMPARE(child.isWindowModified(), !textAfter.isEmpty());
        // A paragraph separator in the selection counts as one character, like the line feed it
        // stands for, so the sizes can be compared directly.
        QCOMPARE(child.textCursor().selectedText().size(), selectsAll ? textAfter.size() + text.size() : 0);
    }

    // A line over 100,000 characters goes in another way (its layout kept,
    // shaped without kerning): the text is still the file's to the byte, the
    // load no step to undo and no modification, and the cursor at the start.
    void hugeLineLoadsAndSavesByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray line(120000, 'x');
        QTest::newRow("one line") << line;
        // Holds what a save could easily alter: a non-breaking space, which
        // QTextDocument::toPlainText() turns into a plain blank, CRLF line endings and an empty
        // line. The literal is split because "b" would be read as part of the hex escape.
        QTest::newRow("among others, CRLF") << QByteArray("a\xC2\xA0" "b\r\n" + line + "\r\n\r\nend\r\n");
    }

    void hugeLineLoadsAndSavesByteForByte()
    {
        QFETCH(QByteArray, bytes);
        const QString path = file(QStringLiteral("huge.txt"));
        TestSupport::writeFile(path, bytes);
        MdiChild child;
        child.resize(1000, 600);
        QVERIFY(child.loadFile(path));
        QVERIFY(!child.isLoading());
        QCOMPARE(child.textCursor().position(), 0);
        QVERIFY(!child.isWindowModified());
        QVERIFY(!child.document()->isModified());
        QVERIFY(!child.document()->isUndoAvailable());
        QCOMPARE(child.QWidget::font().styleStrategy(), QFont::PreferNoShaping);
        QCOMPARE(child.wordWrapMode(), QTextOption::WrapAnywhere);
        // length() counts the block's separator too, so the huge line has 120,001 and the others a
        // few. Only the huge one may keep its layout.
        for (QTextBlock block = child.document()->begin(); block.isValid(); block = block.next())
            QCOMPARE(block.layout()->cacheEnabled(), block.length() > 100000);
        QVERIFY(child.save());
        QCOMPARE(TestSupport::readFile(path), bytes);

        QTest::keyClicks(&child, QStringLiteral("y"));
        QVERIFY(child.isWindowModified());
        QVERIFY(child.save());
        // The load left the cursor at position 0, so the typed letter stands in front of the first
        // byte.
        QCOMPARE(TestSupport::readFile(path), "y" + bytes);
        // The save in between does not empty the undo steps; one step takes the letter out, and
        // the next save restores the file to the byte.
        child.undo();
        QVERIFY(!child.document()->isUndoAvailable());
        QVERIFY(child.save());
        QCOMPARE(TestSupport::readFile(path), bytes);

        // Read again without a huge line, the text is shaped as any other.
        TestSupport::writeFile(path, "short\n");
        child.reopenWith("UTF-8");
        QCOMPARE(child.toPlainText(), QStringLiteral("short\n"));
        QCOMPARE(child.QWidget::font().styleStrategy(), QFont::PreferDefault);
        QCOMPARE(child.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // A line an edit makes huge, and either part of one split by Enter, keep
    // their layouts as well: a cursor blink does not shape them again.
    void linesMadeHugeByAnEditKeepTheirLayouts()
    {
        MdiChild child;
        child.resize(1000, 600);
        child.newFile(QString(), QStringLiteral("a\nb\n"));
        // Goes in at the start, in front of "a": the first line has 240,001 characters then, and
        // the document three blocks, the last one empty.
        child.insertPlainText(QString(240000, QLatin1Char('x')));
        QVERIFY(child.document()->firstBlock().layout()->cacheEnabled());
        QVERIFY(!child.document()->lastBlock().layout()->cacheEnabled());
        QTextCursor middle = child.textCursor();
        middle.setPosition(120000);
        child.setTextCursor(middle);
        QTest::keyClick(&child, Qt::Key_Return);
        QCOMPARE(child.blockCount(), 4);
        // 120,000 characters and the separator. The second part holds the other 120,000 and the
        // "a", so both are over the limit of 100,000.
        QCOMPARE(child.document()->firstBlock().length(), 120001);
        QVERIFY(child.document()->firstBlock().layout()->cacheEnabled());
        QVERIFY(child.document()->firstBlock().next().layout()->cacheEnabled());
    }

    void saveWritesAndClearsTheMark()
    {
        const QString path = file("save.txt");
        TestSupport::writeFile(path, "old\n");
        MdiChild child;
        QVERIFY(child.loadFile(path));
        child.setPlainText(QStringLiteral("新的 text\n"));
        // Set by hand, so that the test does not depend on whether setPlainText() marks the
        // document.
        child.document()->setModified(true);
        QVERIFY(child.isWindowModified());

        QVERIFY(child.save());
        // The file was plain ASCII, which has no room for the Chinese characters, so the bytes
        // expected are those of the locale's codec.
        QCOMPARE(TestSupport::readFile(path),
                 QTextCodec::codecForLocale()->fromUnicode(QStringLiteral("新的 text\n")));
        QVERIFY(!child.isWindowModified());
        QCOMPARE(child.windowTitle(), QStringLiteral("save.txt[*]"));

        child.insertPlainText(QStringLiteral("x"));
        QVERIFY(child.isWindowModified());
    }

    void saveUnderANewName()
    {
        TestSupport::writeFile(file("first.txt"), "one\n");
        MdiChild child;
        QVERIFY(child.loadFile(file("first.txt")));
        // Only the member is changed; the title follows when save() has written to the new path.
        child.path = file("second.txt");
        QVERIFY(child.save());
        QCOMPARE(child.windowTitle(), QStringLiteral("second.txt[*]"));
        QCOMPARE(TestSupport::readFile(file("second.txt")), QByteArray("one\n"));
    }

    void saveFailureKeepsTheOldFile()
    {
        const QString original = file("keep.txt");
        TestSupport::writeFile(original, "precious\n");
        MdiChild child;
        QVERIFY(child.loadFile(original));
        child.insertPlainText(QStringLiteral("edit "));
        QVERIFY(child.isWindowModified());

        // The folder does not exist, so the file cannot be created there.
        child.path = file("no/such/folder/keep.txt");
        QString shown;
        TestSupport::answerMessageBox(QStringLiteral("OK"), &shown);
        QVERIFY(!child.save());
        QVERIFY2(shown.startsWith(QStringLiteral("错误| %1:\n").arg(child.path)), qPrintable(shown));
        QVERIFY(child.isWindowModified());
        // The title still names the loaded file although `path` already points elsewhere: a failed
        // save leaves it alone, and the mark too.
        QCOMPARE(child.windowTitle(), QStringLiteral("keep.txt[*]"));
        QCOMPARE(TestSupport::readFile(original), QByteArray("precious\n"));
    }

    void saveAsKeepsTheOldNameWhenTheWriteFails()
    {
        const QString original = file("named.txt");
        TestSupport::writeFile(original, "text\n");
        MdiChild child;
        QVERIFY(child.loadFile(original));
        child.insertPlainText(QStringLiteral("edit "));

        const QString unwritable = file("no/such/folder/named.txt");
        QString shown;
        TestSupport::answerMessageBox(QStringLiteral("OK"), &shown);
        QVERIFY(!child.saveAs(unwritable));
        QVERIFY2(shown.startsWith(QStringLiteral("错误| %1:\n").arg(unwritable)), qPrintable(shown));
        // Unlike the assignment to `path` in the tests above, saveAs() leaves the old path in
        // place when the write fails, so a later save() goes to the original file.
        QCOMPARE(child.path, original);
        QCOMPARE(child.windowTitle(), QStringLiteral("named.txt[*]"));
        QVERIFY(child.hasUnsavedChanges());

        QVERIFY(child.saveAs(file("renamed.txt")));
        QCOMPARE(child.path, file("renamed.txt"));
        QCOMPARE(child.windowTitle(), QStringLiteral("renamed.txt[*]"));
        QVERIFY(!child.hasUnsavedChanges());
        // The edit went to the new file only; the original keeps the text it was loaded with.
        QCOMPARE(TestSupport::readFile(original), QByteArray("text\n"));
    }

    // Another program's change that keeps the size and sets the time back
    // (touch -r): an unchanged document shows the new text, a changed one
    // asks before its save overwrites it.
    void changeKeepingSizeAndTimeIsSeen_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::newRow("unmodified") << false;
        QTest::newRow("modified") << true;
    }

    void changeKeepingSizeAndTimeIsSeen()
    {
        QFETCH(bool, modified);
        const QString path = file("kept-time.txt");
        TestSupport::writeFile(path, "one\n");
        MdiChild child;
        QVERIFY(child.loadFile(path));
        if (modified)
            child.insertPlainText(QStringLiteral("x"));

        struct stat before;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
        TestSupport::writeFile(path, "ONE\n");
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);

        if (!modified) {
            QTRY_COMPARE(child.toPlainText(), QStringLiteral("ONE\n"));
            QVERIFY(!child.isWindowModified());
            return;
        }
        QString shown;
        TestSupport::answerMessageBox(QStringLiteral("否"), &shown);
        QVERIFY(!child.save());
        QCOMPARE(shown, QStringLiteral("提示|“kept-time.txt”在磁盘上已被其他程序修改，保存会覆盖那些修改，是否继续？"));
        QCOMPARE(TestSupport::readFile(path), QByteArray("ONE\n"));
        QVERIFY(child.isWindowModified());
    }

    void saveThroughALinkWritesItsTarget()
    {
        const QString target = file("target.txt");
        const QString link = file("link.txt");
        TestSupport::writeFile(target, "old\n");
        // Permissions that a newly created file would not usually get, so a target that was
        // replaced without copying them would show.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(target, link));
        MdiChild child;
        QVERIFY(child.loadFile(link));
        child.setPlainText(QStringLiteral("new\n"));
        QVERIFY(child.save());
        // Writing a new file over the link's own name would leave an ordinary file here and the
        // target unchanged.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(TestSupport::readFile(target), QByteArray("new\n"));
        // rw-r----- as before, not the default of a new file.
        QCOMPARE(QFile::permissions(target) & 0x0fff,
                 QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    }
};

// The class is declared in a .cpp file, so the output of moc has to be included after it for
// Q_OBJECT to work.
VARN_TEST_MAIN(TestDocument)
#include "tst_document.moc"
