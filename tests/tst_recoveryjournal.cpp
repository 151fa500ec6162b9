// The recovery journal's bytes without widgets or files: edits folded
// together, journals replayed (with compactions between edits), torn or
// damaged tails, which give back what the sound records before them hold,
// and damage anywhere else, which gives back all that can be read and says
// what could not.
#include "recoveryjournal.h"

#include "documentfile.h"
#include "journalbase.h"
#include "textfile.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextDocument>

#include <fcntl.h>
#include <sys/stat.h>

using RecoveryJournal::Edit;

Q_DECLARE_METATYPE(RecoveryJournal::Edit)
Q_DECLARE_METATYPE(TextFile::LineEnding)

namespace {

// Positions and counts are in UTF-16 units of the text as the edits before have left it. Leaving
// out the text gives a pure deletion and removed = 0 a pure insertion: on "abcdef", edit(2, 1)
// takes out "c", and edit(2, 0, "x") gives "abxcdef".
Edit edit(int position, int removed, const QString &text = QString())
{
    Edit e;
    e.position = position;
    e.removed = removed;
    e.text = text;
    return e;
}

// A flush writes the pending edits; "compact" replaces the journal by a
// full copy of what it replays to, as the writer does.
struct Step
{
    // Not looked at when compact is set: journalOf() goes on to the next step before it reaches
    // the edits.
    QVector<Edit> edits;
    bool compact = false;
};

// Both numbers are beyond 32 bits (4294967295 is the largest that fits) and the path has blanks
// and characters outside ASCII, so a header that loses width or characters on the way fails the
// comparisons in replay(). The values must stay constant, since replay() calls this again for what
// it expects.
RecoveryJournal::Header fileHeader()
{
    RecoveryJournal::Header header;
    header.path = QStringLiteral("/tmp/目录 with blanks/笔记.txt");
    header.fileSize = 1234567890123;
    header.fileModified = 1700000000123;
    return header;
}

// A journal is one full copy followed by the records of each flush, simply joined. Starting from
// "abc", a flush of edit(3, 0, "def") appends one record, and a compaction throws both away for a
// full copy of "abcdef".
QByteArray journalOf(const QString &start, const QVector<Step> &steps)
{
    QByteArray bytes = RecoveryJournal::fullCopy(fileHeader(), start);
    for (const Step &step : steps) {
        if (step.compact) {
            // The new copy is made from what the replay returns, header included, so a path or
            // size damaged by the round trip is carried on and shows up in the final comparisons.
            const RecoveryJournal::Replay replayed = RecoveryJournal::replay(bytes);
            bytes = RecoveryJournal::fullCopy(replayed.header, replayed.text);
            continue;
        }
        // Begun anew for each flush, so edits are folded only with those of the same step; what
        // has been written is no longer changed.
        QVector<Edit> pending;
        for (const Edit &e : step.edits)
            RecoveryJournal::addEdit(pending, e);
        bytes += RecoveryJournal::edits(pending);
    }
    return bytes;
}

Step flush(const QVector<Edit> &edits)
{
    Step step;
    step.edits = edits;
    return step;
}

Step compaction()
{
    Step step;
    step.compact = true;
    return step;
}

// The record of a file's bytes as the editor read them in `codec`.
RecoveryJournal::FileBase baseOf(const QString &path, const QByteArray &codec)
{
    RecoveryJournal::FileBase base;
    if (!JournalBase::identify(path, &base))
        return base;
    const QByteArray bytes = TestSupport::readFile(path);
    base.digest = DocumentFile::digestOf(bytes).toHex();
    base.codec = codec;
    base.length = JournalBase::rawText(TextFile::decode(bytes, QTextCodec::codecForName(codec)).text).size();
    return base;
}

// Sets the file's time of change back to what it was (as touch -r does).
void setModified(const QString &path, const struct stat &before)
{
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

// Step is not declared itself, so the vector has to be. The macro specialises a Qt template and
// must stand outside the unnamed namespace, after Step is complete.
Q_DECLARE_METATYPE(QVector<Step>)

namespace {

// The parts a replay could not read, by name.
QString losses(const RecoveryJournal::Replay &replayed)
{
    QStringList names;
    if (replayed.headerLost)
        names << "header";
    if (replayed.textCut)
        names << "text cut";
    if (replayed.textDamaged)
        names << "text damaged";
    if (replayed.editsDamaged)
        names << QStringLiteral("%1 edits damaged").arg(replayed.editsDamaged);
    if (replayed.editsLost)
        names << QStringLiteral("%1 edits lost").arg(replayed.editsLost);
    if (replayed.bytesUnread)
        names << "bytes unread";
    if (replayed.tornEnd)
        names << "torn end";
    return names.join(", ");
}

// Flips the bits of `mask` in the byte at `at`.
QByteArray flipped(QByteArray bytes, int at, char mask = 0x04)
{
    bytes[at] = char(bytes.at(at) ^ mask);
    return bytes;
}

} // namespace

class TestRecoveryJournal : public QObject
{
    Q_OBJECT

private slots:
    // Folding an edit into the one before changes nothing in the text it
    // leads to; a burst of typing or deleting is one record.
    void addEdit_data()
    {
        // The number of records counts as much as the text. "Typed and wholly deleted again" must
        // leave none, not an empty one, and "overwrite across the typed text" must merge on both
        // sides: "abXYcdef" loses "bXYc" to "#", which on the original is removing "bc" at 1 and
        // inserting "#".
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<Edit>>("edits");
        QTest::addColumn<int>("records");
        QTest::newRow("typing on") << "ab" << QVector<Edit>{edit(1, 0, "x"), edit(2, 0, "y"), edit(3, 0, "z")} << 1;
        QTest::newRow("typing then backspace") << "ab" << QVector<Edit>{edit(1, 0, "xy"), edit(2, 1)} << 1;
        QTest::newRow("backspace past what was typed")
            << "abcdef" << QVector<Edit>{edit(3, 0, "x"), edit(3, 1), edit(2, 1), edit(1, 1)} << 1;
        QTest::newRow("backspaces") << "abcdef" << QVector<Edit>{edit(4, 1), edit(3, 1), edit(2, 1)} << 1;
        QTest::newRow("deletes forward") << "abcdef" << QVector<Edit>{edit(2, 1), edit(2, 1), edit(2, 1)} << 1;
        QTest::newRow("typed into the middle of what was typed")
            << "ab" << QVector<Edit>{edit(1, 0, "xyz"), edit(2, 0, "Q")} << 1;
        QTest::newRow("overwrite across the typed text")
            << "abcdef" << QVector<Edit>{edit(2, 0, "XY"), edit(1, 4, "#")} << 1;
        QTest::newRow("typed and wholly deleted again") << "ab" << QVector<Edit>{edit(1, 0, "x"), edit(1, 1)} << 0;
        QTest::newRow("far apart") << "abcdef" << QVector<Edit>{edit(0, 0, "x"), edit(5, 0, "y")} << 2;
        QTest::newRow("before, not touching") << "abcdef" << QVector<Edit>{edit(4, 0, "x"), edit(1, 1)} << 2;
        QTest::newRow("a line break and indentation")
            << "{}" << QVector<Edit>{edit(1, 0, QString(QChar::ParagraphSeparator)), edit(2, 0, "\t"), edit(3, 0, "x")} << 1;
    }

    void addEdit()
    {
        QFETCH(QString, text);
        QFETCH(QVector<Edit>, edits);
        QFETCH(int, records);
        QString stepByStep = text;
        // The same edits take two ways, one by one into stepByStep and folded first, then applied
        // to the untouched text. Only the results are compared, so addEdit() is free in how it
        // writes a merged record.
        QVector<Edit> folded;
        for (const Edit &e : edits) {
            QVERIFY(RecoveryJournal::apply(stepByStep, e));
            RecoveryJournal::addEdit(folded, e);
        }
        QString replayed = text;
        for (const Edit &e : folded)
            QVERIFY(RecoveryJournal::apply(replayed, e));
        QCOMPARE(replayed, stepByStep);
        QCOMPARE(folded.size(), records);
    }

    // Edits, flushes and compactions give back the text exactly.
    void replay_data()
    {
        // Positions in later edits already count what earlier ones put in. In the last row two
        // characters go in at 0, so position 5 lies just before the surrogate pair of the emoji,
        // and the lone surrogate inserted there must not be joined with it.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QVector<Step>>("steps");
        QTest::addColumn<QString>("expected");
        const QString sep(QChar::ParagraphSeparator);
        QTest::newRow("a full copy alone") << "one" + sep + "two" << QVector<Step>{} << "one" + sep + "two";
        QTest::newRow("empty text") << QString() << QVector<Step>{} << QString();
        QTest::newRow("typing into an empty document")
            << QString() << QVector<Step>{flush({edit(0, 0, "h"), edit(1, 0, "i")})} << "hi";
        QTest::newRow("edits over several flushes")
            << "hello world"
            << QVector<Step>{flush({edit(5, 6)}), flush({edit(0, 1, "J")}), flush({edit(5, 0, "!" + sep)})}
            << "Jello!" + sep;
        QTest::newRow("a compaction in the middle")
            << "abc"
            << QVector<Step>{flush({edit(3, 0, "def")}), compaction(), flush({edit(0, 3)}), flush({edit(3, 0, "g")})}
            << "defg";
        QTest::newRow("compaction last") << "abc" << QVector<Step>{flush({edit(1, 1, "B")}), compaction()} << "aBc";
        QTest::newRow("everything deleted, then typed")
            << "abc" << QVector<Step>{flush({edit(0, 3)}), compaction(), flush({edit(0, 0, "z")})} << "z";
        // Surrogate pairs, a no-break space, U+2028 and a lone surrogate are
        // kept as the document holds them.
        QTest::newRow("characters kept as they are")
            << QString::fromUtf8("中文 😀")
            << QVector<Step>{flush({edit(0, 0, QString(QChar(0x00A0)) + QChar(0x2028)),
                                    edit(5, 0, QString(QChar(0xD800)))})}
            << QString(QChar(0x00A0)) + QChar(0x2028) + QString::fromUtf8("中文 ") + QChar(0xD800)
                   + QString::fromUtf8("😀");
    }

    void replay()
    {
        QFETCH(QString, start);
        QFETCH(QVector<Step>, steps);
        QFETCH(QString, expected);
        const RecoveryJournal::Replay replayed = RecoveryJournal::replay(journalOf(start, steps));
        // The two flags differ: ok says that a header and a full copy were found, complete that
        // the bytes were used to their end. A torn tail has the first without the second.
        QVERIFY(replayed.ok);
        QVERIFY(replayed.complete);
        QCOMPARE(replayed.text, expected);
        QCOMPARE(replayed.header.path, fileHeader().path);
        QCOMPARE(replayed.header.fileSize, fileHeader().fileSize);
        QCOMPARE(replayed.header.fileModified, fileHeader().fileModified);
    }

    // A document without a file has only its number set. The size must come back as -1, which
    // tells "no file" from a file of 0 bytes.
    void untitledHeader()
    {
        RecoveryJournal::Header header;
        header.untitled = 3;
        const RecoveryJournal::Replay replayed = RecoveryJournal::replay(RecoveryJournal::fullCopy(header, "x"));
        QVERIFY(replayed.ok);
        QCOMPARE(replayed.header.path, QString());
        QCOMPARE(replayed.header.untitled, 3);
        QCOMPARE(replayed.header.fileSize, qint64(-1));
    }

    // The format the document's saves write goes with the header: in a
    // full copy, in a journal begun on its file, and through a compaction.
    // One naming an encoding not known here, or none, reads as none.
    void headerFormat_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<bool>("byteOrderMark");
        QTest::addColumn<TextFile::LineEnding>("lineEnding");
        QTest::addColumn<bool>("kept");
        QTest::newRow("GB18030 CRLF") << QByteArray("GB18030") << false << TextFile::LineEnding::CRLF << true;
        QTest::newRow("UTF-16LE BOM CR") << QByteArray("UTF-16LE") << true << TextFile::LineEnding::CR << true;
        QTest::newRow("UTF-8 BOM LF") << QByteArray("UTF-8") << true << TextFile::LineEnding::LF << true;
        QTest::newRow("Shift_JIS LF") << QByteArray("Shift_JIS") << false << TextFile::LineEnding::LF << true;
        QTest::newRow("unknown encoding") << QByteArray("NO-SUCH-ENCODING") << false << TextFile::LineEnding::CRLF
                                          << false;
        QTest::newRow("none") << QByteArray() << false << TextFile::LineEnding::LF << false;
    }

    void headerFormat()
    {
        QFETCH(QByteArray, codec);
        QFETCH(bool, byteOrderMark);
        QFETCH(TextFile::LineEnding, lineEnding);
        QFETCH(bool, kept);
        RecoveryJournal::Header header = fileHeader();
        if (!codec.isEmpty()) {
            TextFile::Format format;
            format.codec = codec;
            format.byteOrderMark = byteOrderMark;
            format.lineEnding = lineEnding;
            header.format = format;
        }
        auto check = [&](const RecoveryJournal::Header &read) {
            QCOMPARE(read.path, fileHeader().path);
            QCOMPARE(read.fileSize, fileHeader().fileSize);
            QCOMPARE(read.fileModified, fileHeader().fileModified);
            QCOMPARE(bool(read.format), kept);
            if (kept) {
                QCOMPARE(read.format->codec, codec);
                QCOMPARE(read.format->byteOrderMark, byteOrderMark);
                QCOMPARE(read.format->lineEnding, lineEnding);
            }
        };
        const QByteArray copy = RecoveryJournal::fullCopy(header, "第一行\u2029second")
                                + RecoveryJournal::edits({edit(3, 0, "!")});
        RecoveryJournal::Replay replayed = RecoveryJournal::replay(copy);
        QVERIFY(replayed.ok && replayed.complete);
        check(replayed.header);
        if (QTest::currentTestFailed())
            return;
        // Compacted, as the writer does.
        replayed = RecoveryJournal::replay(RecoveryJournal::fullCopy(replayed.header, replayed.text));
        QVERIFY(replayed.ok && replayed.complete);
        QCOMPARE(replayed.text, QStringLiteral("第一行!\u2029second"));
        check(replayed.header);
        if (QTest::currentTestFailed())
            return;
        RecoveryJournal::FileBase base;
        base.size = 10;
        base.digest = "00";
        base.codec = "UTF-8";
        base.length = 3;
        RecoveryJournal::Header onFileHeader;
        replayed = RecoveryJournal::replay(RecoveryJournal::onFile(header, base),
                                           [&](const RecoveryJournal::Header &read, const RecoveryJournal::FileBase &,
                                               QString *) {
                                               onFileHeader = read;
                                               return QStringLiteral("abc");
                                           });
        QVERIFY(replayed.ok && replayed.complete);
        check(onFileHeader);
        check(replayed.header);
    }

    // A journal an editor wrote before the header named the format (its
    // bytes as they were written then) reads exactly as it did: the same
    // header and text, whole, with no format.
    void headerWithoutFormat()
    {
        const QByteArray old = QByteArray::fromHex(
            "5661726e45646974207265636f76657279206a6f75726e616c20310a48700000007b2266696c654d6f646966696564223a31"
            "3730303030303030303132332c2266696c6553697a65223a313233343536373839303132332c2270617468223a222f746d70"
            "2fe79baee5bd95207769746820626c616e6b732fe7ac94e8aeb02e747874222c22756e7469746c6564223a307dddd7985b54"
            "140000002c7b004e4c8829207300650063006f006e0064000eae1e21450a000000030000000000000021006ab2309b");
        const RecoveryJournal::Replay replayed = RecoveryJournal::replay(old);
        QVERIFY(replayed.ok);
        QVERIFY(replayed.complete);
        QVERIFY(!replayed.headerLost);
        QCOMPARE(replayed.editsApplied, 1);
        QCOMPARE(replayed.text, QStringLiteral("第一行!\u2029second"));
        QCOMPARE(replayed.header.path, fileHeader().path);
        QCOMPARE(replayed.header.untitled, 0);
        QCOMPARE(replayed.header.fileSize, fileHeader().fileSize);
        QCOMPARE(replayed.header.fileModified, fileHeader().fileModified);
        QVERIFY(!replayed.header.format);
        // The same journal is written again today, but for the format.
        QCOMPARE(RecoveryJournal::fullCopy(fileHeader(), "第一行\u2029second") + RecoveryJournal::edits({edit(3, 0, "!")}),
                 old);
    }

    // A write cut short by a crash or power cut, or a damaged last record,
    // gives what the records before it hold, and says it is incomplete.
    void tornTail_data()
    {
        QTest::addColumn<int>("cut");      // bytes taken off the end
        QTest::addColumn<int>("flipped");  // a byte this far from the end flipped
        QTest::addColumn<QByteArray>("appended");
        QTest::newRow("cut in the checksum") << 1 << 0 << QByteArray();
        QTest::newRow("checksum gone") << 4 << 0 << QByteArray();
        QTest::newRow("cut in the text") << 7 << 0 << QByteArray();
        QTest::newRow("cut in the position") << 4 + 2 * 3 + 6 << 0 << QByteArray();
        QTest::newRow("cut in the length") << 4 + 2 * 3 + 8 + 2 << 0 << QByteArray();
        QTest::newRow("only the type byte left") << 4 + 2 * 3 + 8 + 4 << 0 << QByteArray();
        QTest::newRow("a byte of the text changed") << 0 << 6 << QByteArray();
        QTest::newRow("a byte of the length flipped") << 0 << 4 + 2 * 3 + 8 + 2 << QByteArray();
        QTest::newRow("zeros after the records") << 0 << 0 << QByteArray(4096, '\0');
    }

    void tornTail()
    {
        QFETCH(int, cut);
        QFETCH(int, flipped);
        QFETCH(QByteArray, appended);
        QByteArray bytes = journalOf("base", {flush({edit(4, 0, "-one")}), flush({edit(0, 1, "B")})});
        const QByteArray last = RecoveryJournal::edits({edit(8, 0, "end")});
        bytes += last;
        bytes.chop(cut);
        if (flipped)
            bytes[bytes.size() - flipped] = char(bytes.at(bytes.size() - flipped) ^ 0x21);
        bytes += appended;
        const RecoveryJournal::Replay replayed = RecoveryJournal::replay(bytes);
        QVERIFY(replayed.ok);
        QVERIFY(!replayed.complete);
        QCOMPARE(replayed.text, appended.isEmpty() ? QStringLiteral("Base-one") : QStringLiteral("Base-oneend"));
    }

    // Damage before the end: a flipped bit is put right, a damaged edit that
    // still fits is applied as read, past a record that cannot be read the
    // reading goes on with the next sound one, and each loss is told apart
    // from a torn end.
    void damage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("lost");
        QTest::addColumn<bool>("named");
        // Four edits; the second is as long as what it replaces, so that the
        // edits after it fit without it.
        const QByteArray copy = RecoveryJournal::fullCopy(fileHeader(), "The quick brown fox");
        const QByteArray e1 = RecoveryJournal::edits({edit(19, 0, " jumps")});
        const QByteArray e2 = RecoveryJournal::edits({edit(4, 5, "QUICK")});
        const QByteArray e3 = RecoveryJournal::edits({edit(25, 0, " over")});
        const QByteArray e4 = RecoveryJournal::edits({edit(0, 3, "A")});
        const QByteArray whole = copy + e1 + e2 + e3 + e4;
        const int headerAt = copy.indexOf('\n') + 1;
        const int textAt = copy.indexOf("T\x26\0\0\0", headerAt);
        const int e2At = copy.size() + e1.size();
        const QString all = "A QUICK brown fox jumps over";
        QTest::newRow("sound") << whole << all << "" << true;
        QTest::newRow("a bit flipped in the header") << flipped(whole, headerAt + 12) << all << "" << true;
        QTest::newRow("a bit flipped in the header's length") << flipped(whole, headerAt + 1) << all << "" << true;
        QTest::newRow("a bit flipped in the text") << flipped(whole, textAt + 9) << all << "" << true;
        QTest::newRow("a bit flipped in a middle edit") << flipped(whole, e2At + 15) << all << "" << true;
        QTest::newRow("a bit flipped in a checksum") << flipped(whole, e2At + e2.size() - 2) << all << "" << true;
        QTest::newRow("a middle edit's length damaged")
            << flipped(flipped(whole, e2At + 1, 0x30), e2At + 3, 0x41) << all << "" << true;
        QTest::newRow("a byte of a middle edit's text changed")
            << flipped(whole, e2At + 15, 0x21) << "A QtICK brown fox jumps over" << "1 edits damaged" << true;
        QTest::newRow("a middle edit zeroed")
            << QByteArray(whole).replace(e2At, e2.size(), QByteArray(e2.size(), '\0')) << "A quick brown fox jumps over"
            << "bytes unread" << true;
        QTest::newRow("the header damaged") << QByteArray(whole).replace(headerAt + 10, 3, "???") << all << "header"
                                            << false;
        QTest::newRow("header and text damaged")
            << flipped(QByteArray(whole).replace(headerAt + 10, 3, "???"), textAt + 5 + 24, 0x0e)
            << "A QUICK brawn fox jumps over" << "header, text damaged" << false;
        QTest::newRow("bad magic") << QByteArray(whole).replace(0, 4, "Vxrn") << all << "" << true;
        QTest::newRow("no first line") << whole.mid(headerAt) << all << "" << true;
        QTest::newRow("cut inside the text") << copy.left(textAt + 5 + 20) << "The quick " << "text cut" << true;
        QTest::newRow("cut inside the text, odd") << copy.left(textAt + 5 + 21) << "The quick " << "text cut" << true;
        QTest::newRow("cut in the text's checksum")
            << copy.left(copy.size() - 2) << "The quick brown fox" << "text cut" << true;
        QTest::newRow("a middle edit cut short")
            << QByteArray(whole).remove(e2At + 3, 10) << "A quick brown fox jumps over" << "1 edits lost" << true;
        QTest::newRow("garbage in the middle")
            << QByteArray(whole).insert(e2At, QByteArray("\x01\x10\0\0\0garbage!", 13)) << all << "bytes unread"
            << true;
        QTest::newRow("garbage like an edit in the middle")
            << QByteArray(whole).insert(e2At, QByteArray("\x45\x10\0\0\0garbage!", 13)) << all << "1 edits lost"
            << true;
        // A bit flipped in a copy too long to put right: taken as read.
        const QString longText = QString(20000, QLatin1Char('x')) + "The quick brown fox";
        const QByteArray longCopy = RecoveryJournal::fullCopy(fileHeader(), longText);
        QTest::newRow("a bit flipped in a long text")
            << flipped(longCopy, textAt + 5 + 2 * 20004, 0x20) + RecoveryJournal::edits({edit(20019, 0, "!")})
            << QString(20000, QLatin1Char('x')) + "The Quick brown fox!" << "text damaged" << true;
    }

    void damage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(QString, lost);
        QFETCH(bool, named);
        const RecoveryJournal::Replay replayed = RecoveryJournal::replay(bytes);
        QVERIFY(replayed.ok);
        QCOMPARE(replayed.text, expected);
        QCOMPARE(losses(replayed), lost);
        QCOMPARE(replayed.complete, lost.isEmpty());
        QCOMPARE(replayed.header.path, named ? fileHeader().path : QString());
        QCOMPARE(replayed.header.fileSize, named ? fileHeader().fileSize : qint64(-1));
    }

    // Random bytes, or a journal whose records are all damaged, give nothing
    // and take no long search.
    void randomBytes()
    {
        QRandomGenerator random(29);
        for (int size : {1, 9, 100, 4096, 1 << 20}) {
            QByteArray bytes(size, Qt::Uninitialized);
            for (char &c : bytes)
                c = char(random.bounded(256));
            QVERIFY(!RecoveryJournal::replay(bytes).ok);
            bytes.prepend("VarnEdit recovery journal 1\n");
            QVERIFY(!RecoveryJournal::replay(bytes).ok);
        }
    }

    // Without a whole header and full copy there is nothing to recover.
    void nothingToRecover_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = RecoveryJournal::fullCopy(fileHeader(), "text");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not a journal") << QByteArray("hello\n");
        QTest::newRow("header only") << whole.left(whole.indexOf("}") + 5);
    }

    void nothingToRecover()
    {
        QFETCH(QByteArray, bytes);
        const RecoveryJournal::Replay replayed = RecoveryJournal::replay(bytes);
        QVERIFY(!replayed.ok);
        QVERIFY(!replayed.complete);
    }

    // A journal begun on the document's file keeps its header, the file's
    // record (numbers of 64 bits exact) and the edits; the reader of full
    // copies takes it for nothing it can replay.
    void journalOnFile()
    {
        RecoveryJournal::FileBase base;
        base.size = 5000000123;
        base.modifiedNs = 1700000000123456789;
        base.changedNs = 1700000000987654321;
        base.inode = 18446744073709551557ull;
        base.device = 2049;
        base.digest = "0123456789abcdef0123456789abcdef";
        base.codec = "GB18030";
        base.length = 2000000;
        const QVector<Edit> edits = {edit(5, 0, "中文"), edit(0, 3), edit(1999998, 1, "\u2029")};
        const QByteArray bytes = RecoveryJournal::onFile(fileHeader(), base) + RecoveryJournal::edits(edits);
        QVERIFY(RecoveryJournal::isOnFile(bytes));
        QVERIFY(!RecoveryJournal::isOnFile(RecoveryJournal::fullCopy(fileHeader(), "text")));
        QVERIFY(!RecoveryJournal::replay(bytes).ok);
        // Read with the file at hand: the header and the file's record as
        // written, the edits applied to the file's text.
        RecoveryJournal::Header readHeader;
        RecoveryJournal::FileBase read;
        const QString fileText(base.length, QLatin1Char('x'));
        const RecoveryJournal::BaseText file = [&](const RecoveryJournal::Header &header,
                                                   const RecoveryJournal::FileBase &named, QString *) {
            readHeader = header;
            read = named;
            return fileText;
        };
        QString expected = fileText;
        for (const Edit &e : edits)
            QVERIFY(RecoveryJournal::apply(expected, e));
        RecoveryJournal::Replay replayed = RecoveryJournal::replay(bytes, file);
        QVERIFY(replayed.ok);
        QVERIFY(replayed.complete);
        QCOMPARE(replayed.editsApplied, 3);
        QVERIFY(replayed.text == expected);
        QCOMPARE(readHeader.path, fileHeader().path);
        QCOMPARE(readHeader.fileSize, fileHeader().fileSize);
        QCOMPARE(read.size, base.size);
        QCOMPARE(read.modifiedNs, base.modifiedNs);
        QCOMPARE(read.changedNs, base.changedNs);
        QCOMPARE(read.inode, base.inode);
        QCOMPARE(read.device, base.device);
        QCOMPARE(read.digest, base.digest);
        QCOMPARE(read.codec, base.codec);
        QCOMPARE(read.length, base.length);
        // A torn last edit: the ones before it.
        replayed = RecoveryJournal::replay(bytes.chopped(3), file);
        QVERIFY(replayed.ok);
        QVERIFY(!replayed.complete);
        QVERIFY(replayed.tornEnd);
        QCOMPARE(replayed.editsApplied, 2);
        // A damaged edit in the middle does not lose the one after it.
        QByteArray damaged = bytes;
        const int second = RecoveryJournal::onFile(fileHeader(), base).size()
                           + RecoveryJournal::edits(edits.mid(0, 1)).size();
        damaged[second + 6] = char(damaged.at(second + 6) ^ 0x66);
        replayed = RecoveryJournal::replay(damaged, file);
        QVERIFY(replayed.ok);
        QVERIFY(!replayed.complete);
        QVERIFY(!replayed.tornEnd);
        QCOMPARE(replayed.editsApplied + replayed.editsDamaged + replayed.editsLost, 3);
        QCOMPARE(replayed.editsApplied, 2);
        // A file that is no longer the one: nothing replayed, and why.
        replayed = RecoveryJournal::replay(bytes, [](const RecoveryJournal::Header &,
                                                     const RecoveryJournal::FileBase &, QString *why) {
            *why = QStringLiteral("changed");
            return QString();
        });
        QVERIFY(replayed.ok);
        QCOMPARE(replayed.baseLost, QStringLiteral("changed"));
        QVERIFY(replayed.text.isEmpty());
        // Without the file's record there is nothing.
        QVERIFY(!RecoveryJournal::replay(RecoveryJournal::onFile(fileHeader(), base).chopped(1), file).ok);
    }

    // The text a file reads as, as the text widget holds it: what the
    // journal's edits apply to.
    void rawText_data()
    {
        QTest::addColumn<QString>("decoded");
        QTest::newRow("lines") << QStringLiteral("one\ntwo\n\nthree\n");
        QTest::newRow("no last break") << QStringLiteral("one\ntwo");
        QTest::newRow("frame marks and separators")
            << QStringLiteral("a\uFDD0b\uFDD1c\u2029d\u2028e\u00a0f\tg");
        QTest::newRow("nul and replacement") << QString::fromUtf16(u"x\0y\uFFFDz\n", 6);
        QTest::newRow("empty") << QString();
    }

    void rawText()
    {
        QFETCH(QString, decoded);
        QTextDocument document;
        document.setPlainText(decoded);
        QCOMPARE(JournalBase::rawText(decoded), document.toRawText());
    }

    // Replayed onto the file it was begun on, unchanged, a journal gives the
    // file's text with the edits, whatever the file's encoding and line
    // breaks; a file changed since (even to the same size and time of
    // change) or gone gives nothing but the reason.
    void replayOntoTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("lost");
        const QByteArray utf8 = QStringLiteral("第一行\r\nsecond line\r\n\r\nthird").toUtf8();
        const QByteArray gb = QTextCodec::codecForName("GB18030")->fromUnicode(QStringLiteral("中文\n行\r\n"));
        QTest::newRow("unchanged, CRLF") << utf8 << QByteArray("UTF-8") << "" << "";
        QTest::newRow("unchanged, with a mark") << QByteArray("\xEF\xBB\xBF") + utf8 << QByteArray("UTF-8") << ""
                                                << "";
        QTest::newRow("unchanged, GB18030, mixed breaks") << gb << QByteArray("GB18030") << "" << "";
        QTest::newRow("same size and time") << utf8 << QByteArray("UTF-8") << "same size" << "已被修改";
        QTest::newRow("grown") << utf8 << QByteArray("UTF-8") << "grown" << "已被修改";
        QTest::newRow("gone") << utf8 << QByteArray("UTF-8") << "gone" << "已不在磁盘上";
        QTest::newRow("read in another encoding") << gb << QByteArray("UTF-8") << "codec" << "与记录时不同";
    }

    void replayOntoTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codec);
        QFETCH(QString, change);
        QFETCH(QString, lost);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("文件.txt"));
        TestSupport::writeFile(path, bytes);
        RecoveryJournal::Header header = fileHeader();
        header.path = path;
        RecoveryJournal::FileBase base = baseOf(path, codec);
        QTextDocument document;
        document.setPlainText(TextFile::decode(bytes, QTextCodec::codecForName(codec)).text);
        const QString before = document.toRawText();
        if (change == QLatin1String("codec"))
            base.length += 1;
        const QVector<Edit> edits = {edit(2, 0, "++"), edit(0, 1), edit(before.size() - 1, 1, "end\u2029")};
        const QByteArray journal = RecoveryJournal::onFile(header, base) + RecoveryJournal::edits(edits);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        if (change == QLatin1String("same size")) {
            QByteArray other = bytes;
            other[other.size() - 1] = 'X';
            TestSupport::writeFile(path, other);
            setModified(path, st);
        } else if (change == QLatin1String("grown")) {
            TestSupport::writeFile(path, bytes + "\n");
        } else if (change == QLatin1String("gone")) {
            QVERIFY(QFile::remove(path));
        }
        const RecoveryJournal::Replay replayed = JournalBase::replay(journal);
        QVERIFY(replayed.ok);
        QCOMPARE(replayed.header.path, path);
        if (!lost.isEmpty()) {
            QVERIFY2(replayed.baseLost.contains(lost), qPrintable(replayed.baseLost));
            QVERIFY(replayed.text.isEmpty());
            return;
        }
        QCOMPARE(replayed.baseLost, QString());
        QVERIFY(replayed.complete);
        QCOMPARE(replayed.editsApplied, 3);
        QString expected = before;
        for (const Edit &e : edits)
            QVERIFY(RecoveryJournal::apply(expected, e));
        QCOMPARE(replayed.text, expected);
    }

    // An edit that does not fit the text ends the replay there.
    void editOutsideTheText()
    {
        // Each edit is written as its own record, without addEdit(), so that they are not folded.
        // The first gives "abcd"; the second would remove up to 7 in a text of 4. The last would
        // fit, but must not be applied either, since its position was meant for a text that never
        // came about.
        const QByteArray bytes = RecoveryJournal::fullCopy(fileHeader(), "abc")
                                 + RecoveryJournal::edits({edit(3, 0, "d")})
                                 + RecoveryJournal::edits({edit(2, 5)})
                                 + RecoveryJournal::edits({edit(0, 0, "x")});
        const RecoveryJournal::Replay replayed = RecoveryJournal::replay(bytes);
        QVERIFY(replayed.ok);
        QVERIFY(!replayed.complete);
        QCOMPARE(replayed.text, QStringLiteral("abcd"));
    }
};

VARN_TEST_MAIN(TestRecoveryJournal)
#include "tst_recoveryjournal.moc"
