#include "largedocument.h"
#include "largejournal.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTextCodec>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

struct SaveResult
{
    bool ok = false;
    QString error;
};

SaveResult saveAndWait(LargeDocument &doc, const QString &path)
{
    QSignalSpy spy(&doc, &LargeDocument::saved);
    doc.save(path);
    if (!spy.wait(60000))
        return SaveResult{false, QStringLiteral("no answer")};
    return SaveResult{spy.at(0).at(0).toBool(), spy.at(0).at(1).toString()};
}

bool openIndexed(LargeDocument &doc, const QString &path)
{
    QSignalSpy indexed(&doc, &LargeDocument::indexed);
    QString error;
    if (!doc.open(path, &error))
        return false;
    return doc.isIndexed() || indexed.wait(60000);
}

QByteArray lines(const QByteArray &first, int count, const QByteArray &brk = "\n")
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += first + ' ' + QByteArray::number(i) + brk;
    return out;
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// As the editor types: one step for each character.
void type(LargeDocument &doc, qint64 at, const QByteArray &text)
{
    for (int i = 0; i < text.size(); ++i) {
        doc.beginStep();
        doc.insert(at + i, text.mid(i, 1));
        doc.endStep();
    }
}

void backspaces(LargeDocument &doc, qint64 at, int count)
{
    for (int i = 0; i < count; ++i) {
        doc.beginStep();
        doc.remove(at - i - 1, 1);
        doc.endStep();
    }
}

} // namespace

class TestLargeDocument : public FolderTest
{
    Q_OBJECT

private slots:
    void reason_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("longLineAt");
        QTest::addColumn<int>("reason");
        QTest::addColumn<char>("brk");
        QTest::newRow("small") << qint64(1000) << qint64(-1) << int(LargeDocument::Reason::None) << '\n';
        QTest::newRow("just 64 MiB") << LargeDocument::sizeLimit << qint64(-1) << int(LargeDocument::Reason::None) << '\n';
        QTest::newRow("over 64 MiB") << LargeDocument::sizeLimit + 1 << qint64(-1) << int(LargeDocument::Reason::Size) << '\n';
        QTest::newRow("long line") << qint64(3000000) << qint64(500) << int(LargeDocument::Reason::LongLine) << '\n';
        QTest::newRow("CR line ends") << qint64(3000000) << qint64(-1) << int(LargeDocument::Reason::None) << '\r';
        QTest::newRow("long line, CR line ends") << qint64(3000000) << qint64(500) << int(LargeDocument::Reason::LongLine) << '\r';
        QTest::newRow("long last line") << qint64(1000002) << qint64(0) << int(LargeDocument::Reason::LongLine) << '\n';
    }

    // Line feeds every 100 bytes, but for one line of over a million.
    void reason()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, longLineAt);
        QFETCH(int, reason);
        QFETCH(char, brk);
        const QString path = file(QStringLiteral("reason"));
        writeFile(path, QByteArray());
        resizeFile(path, size);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        for (qint64 at = 99; at < qMin<qint64>(size, 4 << 20); at += 100) {
            if (longLineAt >= 0 && at > longLineAt && at < longLineAt + LargeDocument::lineLimit + 200)
                continue;
            f.seek(at);
            f.write(&brk, 1);
        }
        f.close();
        // Past 4 MiB the holes read as NUL, no line feeds: a long line, but
        // a file over 64 MiB is large for its size first.
        if (size > (4 << 20) && reason == int(LargeDocument::Reason::None))
            reason = int(LargeDocument::Reason::LongLine);
        QCOMPARE(int(LargeDocument::largeModeReason(path)), reason);
        QCOMPARE(LargeDocument::reasonText(LargeDocument::Reason::Size), QStringLiteral("大文件模式：文件大于 64 MiB"));
        QVERIFY(LargeDocument::reasonText(LargeDocument::Reason::None).isEmpty());
    }

    void openFails()
    {
        LargeDocument doc;
        QString error;
        QVERIFY(!doc.open(file(QStringLiteral("missing/file")), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!doc.open(dir.path(), &error));
    }

    void linesAndBytes_data()
    {
        QTest::addColumn<QByteArray>("brk");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CRLF") << QByteArray("\r\n");
        QTest::newRow("CR") << QByteArray("\r");
    }

    void linesAndBytes()
    {
        QFETCH(QByteArray, brk);
        const QByteArray text = lines("row", 100000, brk) + "last";
        const QString path = makeFile(QStringLiteral("lines"), text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        QVERIFY(doc.lineCountIsExact());
        QCOMPARE(doc.lineBreak(), brk);
        QCOMPARE(doc.lineCount(), qint64(100001));
        QCOMPARE(doc.size(), qint64(text.size()));
        const qint64 start = doc.lineStart(54321);
        QCOMPARE(doc.bytes(start, doc.lineEnd(54321) - start), QByteArray("row 54321"));
        QCOMPARE(doc.lineOf(start + 3), qint64(54321));
        QCOMPARE(doc.bytes(doc.lineStart(100000), 100), QByteArray("last"));
        QCOMPARE(doc.lineEnd(100000), doc.size());
        QCOMPARE(doc.encodingName(), QStringLiteral("UTF-8"));
        QVERIFY(!doc.isReadOnly());

        // An edit in the middle moves the lines after it.
        doc.insert(start, "new line" + brk);
        QCOMPARE(doc.lineCount(), qint64(100002));
        QCOMPARE(doc.bytes(doc.lineStart(54322), 9), QByteArray("row 54321"));
        QCOMPARE(doc.lineOf(doc.size() - 1), qint64(100001));
    }

    // Edits, undo and redo, saved: the file holds exactly the bytes expected.
    void editsSavedByteExact()
    {
        const QByteArray text = lines("entry", 50000);
        const QString path = makeFile(QStringLiteral("edits.log"), text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        QSignalSpy modified(&doc, &LargeDocument::modifiedChanged);
        QSignalSpy changed(&doc, &LargeDocument::changed);
        QByteArray model = text;
        doc.insert(0, "head\n");
        model.insert(0, "head\n");
        QCOMPARE(changed.takeFirst(), QVariantList({qint64(0), qint64(0), qint64(5)}));
        doc.beginStep();
        doc.remove(1000, 30);
        doc.insert(1000, "XY");
        doc.endStep();
        model.remove(1000, 30);
        model.insert(1000, "XY");
        doc.insert(doc.size(), "tail");
        doc.undo();
        QVERIFY(doc.canRedo());
        doc.redo();
        model += "tail";
        const qint64 undoneAt = doc.undo();
        QCOMPARE(undoneAt, doc.size());
        const qint64 redoneAt = doc.redo();
        QCOMPARE(redoneAt, doc.size());
        QVERIFY(doc.isModified());
        QCOMPARE(modified.count(), 1);
        QCOMPARE(doc.bytes(0, doc.size()), model);
        const SaveResult result = saveAndWait(doc, path);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(readFile(path), model);
        QVERIFY(!doc.isModified());
        QCOMPARE(doc.size(), qint64(model.size()));
        QCOMPARE(doc.bytes(0, 5), QByteArray("head\n"));
        QCOMPARE(folderEntries(dir.path()).filter(QStringLiteral("edits")), QStringList{QStringLiteral("edits.log")});
        // Saved under another name, and back to the state saved.
        doc.insert(5, "more");
        QVERIFY(doc.isModified());
        doc.undo();
        QVERIFY(!doc.isModified());
        doc.insert(5, "more");
        const QString other = file(QStringLiteral("other.log"));
        QVERIFY(saveAndWait(doc, other).ok);
        QCOMPARE(readFile(other), model.left(5) + "more" + model.mid(5));
        QCOMPARE(readFile(path), model);
        QCOMPARE(doc.path(), other);
    }

    void unchangedSaveWritesNothing()
    {
        const QString path = makeFile(QStringLiteral("same"), lines("same", 1000));
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        QTest::qWait(20);
        QVERIFY(saveAndWait(doc, path).ok);
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("bom");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("inserted");
        const QString russian = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю");
        const QString french = QStringLiteral("Voix ambiguë d'un coeur qui au zéphyr préfère les jattes de kiwis");
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray() << russian << QStringLiteral("Ж");
        QTest::newRow("UTF-8 BOM") << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF") << french << QStringLiteral("é");
        QTest::newRow("ASCII") << QByteArray("UTF-8") << QByteArray() << QStringLiteral("plain words here") << QStringLiteral("x");
        QTest::newRow("windows-1251") << QByteArray("windows-1251") << QByteArray() << russian << QStringLiteral("Ж");
        QTest::newRow("KOI8-R") << QByteArray("KOI8-R") << QByteArray() << russian << QStringLiteral("ж");
        QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1") << QByteArray() << french << QStringLiteral("é");
    }

    // Each file opened, one line edited in its own encoding, saved: every
    // other byte stays as it was.
    void encodings()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, bom);
        QFETCH(QString, line);
        QFETCH(QString, inserted);
        QTextCodec *c = QTextCodec::codecForName(codec);
        QByteArray text = bom;
        for (int i = 0; i < 2000; ++i)
            text += c->fromUnicode(line + QStringLiteral(" %1\r\n").arg(i));
        const QString path = makeFile(QStringLiteral("enc-") + QString::fromLatin1(QTest::currentDataTag()), text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        QVERIFY2(!doc.isReadOnly(), qPrintable(doc.encodingName()));
        QCOMPARE(doc.bomLength(), bom.size());
        QCOMPARE(doc.lineBreak(), QByteArray("\r\n"));
        const qint64 start = doc.lineStart(1000);
        QCOMPARE(doc.decode(doc.bytes(start, doc.lineEnd(1000) - start)), line + QStringLiteral(" 1000"));
        const QByteArray bytes = doc.encode(inserted);
        QCOMPARE(bytes, c->fromUnicode(inserted));
        doc.insert(start + 2, bytes);
        QVERIFY(saveAndWait(doc, path).ok);
        const int at = int(start + 2);
        QCOMPARE(readFile(path), text.left(at) + c->fromUnicode(inserted) + text.mid(at));
    }

    // The first MiB, which chooses the encoding, ends inside a character.
    void headEndsInACharacter()
    {
        QByteArray text = "x";
        while (text.size() < (3 << 20))
            text += QStringLiteral("été à Genève, ").toUtf8().repeated(5) + '\n';
        QVERIFY(uchar(text.at(1 << 20)) >= 0x80 && (uchar(text.at(1 << 20)) & 0xC0) == 0x80);
        const QString path = makeFile(QStringLiteral("split head"), text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        QCOMPARE(doc.encodingName(), QStringLiteral("UTF-8"));
        QVERIFY(!doc.isReadOnly());
    }

    // A save does not choose the encoding again from the new bytes.
    void saveKeepsEncoding()
    {
        const QString russian = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю\n").repeated(300);
        const QString path = makeFile(QStringLiteral("koi8"), QTextCodec::codecForName("KOI8-R")->fromUnicode(russian));
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        QCOMPARE(doc.encodingName(), QStringLiteral("KOI8-R"));
        // Bytes that read as Windows-1251 on their own.
        doc.replaceRanges({LargeDocument::Replacement{0, doc.size(), QTextCodec::codecForName("windows-1251")->fromUnicode(russian)}});
        QVERIFY(saveAndWait(doc, path).ok);
        QCOMPARE(doc.encodingName(), QStringLiteral("KOI8-R"));
        LargeDocument fresh;
        QVERIFY(openIndexed(fresh, path));
        QVERIFY(fresh.encodingName() != QStringLiteral("KOI8-R"));
    }

    // Invalid UTF-8 shows a mark for each byte and is written back as it was.
    void invalidUtf8Kept()
    {
        const QByteArray summer = QStringLiteral("Ein Sommer in Ürgüp, été à Genève, лето в Москве\n").toUtf8();
        const QByteArray text = "good\nbad \xFF\xC3 end \xE2\x82\n\xC3\xA9t\xC3\xA9\n" + summer.repeated(200);
        const QString path = makeFile(QStringLiteral("invalid"), text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        const qint64 start = doc.lineStart(1);
        QCOMPARE(doc.decode(doc.bytes(start, doc.lineEnd(1) - start)),
                 QStringLiteral("bad \uFFFD\uFFFD end \uFFFD\uFFFD"));
        doc.insert(doc.lineStart(2), doc.encode(QStringLiteral("là ")));
        QVERIFY(saveAndWait(doc, path).ok);
        QCOMPARE(doc.encodingName(), QStringLiteral("UTF-8"));
        QCOMPARE(readFile(path), "good\nbad \xFF\xC3 end \xE2\x82\nl\xC3\xA0 \xC3\xA9t\xC3\xA9\n" + summer.repeated(200));
    }

    void readOnlyEncodings_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("bom");
        QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << QByteArray();
        QTest::newRow("GB18030") << QByteArray("GB18030") << QByteArray();
    }

    // Shown correctly, but not for editing, and said so.
    void readOnlyEncodings()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, bom);
        const QString line = codec == "Shift_JIS" ? QStringLiteral("いろはにほへと ちりぬるを わかよたれそ つねならむ")
                                                  : QStringLiteral("青岚编辑器打开很大的文件，只读显示其中的文字。");
        QTextCodec *c = QTextCodec::codecForName(codec);
        QByteArray text = bom;
        for (int i = 0; i < 300; ++i) {
            QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
            const QString l = line + QLatin1Char('\n');
            text += c->fromUnicode(l.constData(), l.size(), &state);
        }
        const QString path = makeFile(QStringLiteral("ro-") + QString::fromLatin1(codec), text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        QVERIFY2(doc.isReadOnly(), qPrintable(doc.encodingName()));
        QVERIFY(!doc.readOnlyReason().isEmpty());
        QCOMPARE(doc.bomLength(), bom.size());
        QCOMPARE(doc.decode(doc.bytes(doc.lineStart(5), doc.lineEnd(5) - doc.lineStart(5))), line);
    }

    void wideEncodingsRefused_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("bom");
        QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE") << QByteArray("\xFE\xFF");
        QTest::newRow("UTF-32LE") << QByteArray("UTF-32LE") << QByteArray("\xFF\xFE\0\0", 4);
    }

    // Their line breaks are two or four bytes: not opened, with a reason.
    void wideEncodingsRefused()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, bom);
        QTextCodec *c = QTextCodec::codecForName(codec);
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        const QString text = QStringLiteral("宽字符的文件\n").repeated(500);
        const QString path = makeFile(QStringLiteral("wide-") + QString::fromLatin1(codec),
                                      bom + c->fromUnicode(text.constData(), text.size(), &state));
        LargeDocument doc;
        QString error;
        QVERIFY(!doc.open(path, &error));
        QVERIFY2(error.contains(QStringLiteral("UTF-")), qPrintable(error));
    }

    // A cancel leaves the old file whole and no temporary file behind.
    void cancelledSave()
    {
        const QString folder = file(QStringLiteral("cancel"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/big.log");
        writeFile(path, "first line\n");
        resizeFile(path, qint64(256) << 20);
        LargeDocument doc;
        QString error;
        QVERIFY(doc.open(path, &error));
        doc.insert(0, "edit ");
        QSignalSpy spy(&doc, &LargeDocument::saved);
        doc.save(path);
        doc.cancel();
        QVERIFY(spy.wait(60000));
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QVERIFY(!spy.at(0).at(1).toString().isEmpty());
        QCOMPARE(QFileInfo(path).size(), qint64(256) << 20);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(11), QByteArray("first line\n"));
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("big.log")});
        QVERIFY(doc.isModified());
        QCOMPARE(doc.bytes(0, 16), QByteArray("edit first line\n"));
    }

    // A write that fails half way (the disk full) leaves the old bytes.
    void failedWriteLeavesOldFile()
    {
        const QString folder = file(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/data.log");
        const QByteArray text = lines("payload", 200000);
        writeFile(path, text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        doc.insert(10, "more");
        SaveResult result;
        {
            TestSupport::FileSizeLimit limit(1 << 20);
            result = saveAndWait(doc, path);
        }
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(readFile(path), text);
        QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("data.log")});
        QVERIFY(doc.isModified());
    }

    // No room for the second copy: said before anything is written.
    void noRoomSaidFirst()
    {
        const QString mount = file(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(mount));
        if (::mount("tmpfs", QFile::encodeName(mount).constData(), "tmpfs", 0, "size=3m") != 0)
            QSKIP("no tmpfs may be mounted here");
        const QString path = mount + QStringLiteral("/log");
        const QByteArray text = lines("a fairly long line of the log", 60000);
        QVERIFY(text.size() > (3 << 20) / 2 && text.size() < 3 << 20);
        writeFile(path, text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        doc.insert(0, "x");
        QString error;
        QVERIFY(!doc.hasRoomToSave(path, &error));
        const SaveResult result = saveAndWait(doc, path);
        const QStringList entries = folderEntries(mount);
        const QByteArray after = readFile(path);
        ::umount(QFile::encodeName(mount).constData());
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QStringLiteral("磁盘空间不足")), qPrintable(result.error));
        QCOMPARE(after, text);
        QCOMPARE(entries, QStringList{QStringLiteral("log")});
    }

    // A file with two names is written in place after a backup: both
    // names see the new bytes, and the untouched parts come out right.
    // The history outlives a save: undo goes back past it to the text as
    // opened, redo comes back to the text saved; the journal started at the
    // save keeps up with both.
    void undoPastSave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("renamed over") << QStringLiteral("rename");
        QTest::newRow("hard link, in place") << QStringLiteral("link");
        QTest::newRow("save as") << QStringLiteral("other");
    }

    void undoPastSave()
    {
        QFETCH(QString, how);
        const QByteArray text = lines("past", 60000);
        const QString path = makeFile(QStringLiteral("past.log"), text);
        if (how == QLatin1String("link"))
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(file(QStringLiteral("past-link.log"))).constData()),
                     0);
        const QString target = how == QLatin1String("other") ? file(QStringLiteral("saved.log")) : path;
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        type(doc, 100, "hello");
        doc.remove(text.size() / 2, 4000);
        doc.insert(0, "head\n");
        const QByteArray saved = doc.bytes(0, doc.size());
        const SaveResult result = saveAndWait(doc, target);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(readFile(target), saved);
        QVERIFY(!doc.isModified());
        QVERIFY(doc.canUndo());
        QByteArray journal = doc.journalStart();
        connect(&doc, &LargeDocument::recorded, this, [&journal](const QByteArray &r) { journal += r; });
        type(doc, 0, "x");
        doc.undo();
        QVERIFY(!doc.isModified());
        doc.undo();
        QVERIFY(doc.isModified());
        QCOMPARE(doc.bytes(0, 5), QByteArray("past "));
        while (doc.canUndo())
            doc.undo();
        QCOMPARE(doc.bytes(0, doc.size()), text);
        QVERIFY(doc.isModified());
        // Replayed over the saved file, the journal gives the same text.
        LargeDocument recovered;
        QString error;
        QVERIFY2(LargeJournal::replay(LargeJournal::read(journal), recovered, &error), qPrintable(error));
        QCOMPARE(recovered.bytes(0, recovered.size()), text);
        while (doc.canRedo())
            doc.redo();
        QCOMPARE(doc.bytes(0, doc.size()), "x" + saved);
        QVERIFY(doc.isModified());
        doc.undo();
        QCOMPARE(doc.bytes(0, doc.size()), saved);
        QVERIFY(!doc.isModified());
        QCOMPARE(readFile(target), saved);
        // And the text saved again from the kept pieces.
        doc.undo();
        QVERIFY(saveAndWait(doc, target).ok);
        QCOMPARE(readFile(target), doc.bytes(0, doc.size()));
        QCOMPARE(readFile(target), saved.mid(5));
    }

    // Typed characters and Backspaces next to each other are one step.
    void typingIsOneStep()
    {
        const QByteArray text = lines("typed", 1000);
        const QString path = makeFile(QStringLiteral("typed.log"), text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        type(doc, 10, "hello");
        type(doc, 100, "far");
        doc.undo();
        QCOMPARE(doc.bytes(0, doc.size()), text.left(10) + "hello" + text.mid(10));
        doc.undo();
        QCOMPARE(doc.bytes(0, doc.size()), text);
        QVERIFY(!doc.isModified());
        // A line break and the save start a step of their own.
        type(doc, 0, "ab\ncd");
        doc.setModified(false);
        type(doc, 5, "ef");
        doc.undo();
        QVERIFY(!doc.isModified());
        QCOMPARE(doc.bytes(0, 5), QByteArray("ab\ncd"));
        doc.undo();
        QCOMPARE(doc.bytes(0, 3), QByteArray("ab\n"));
        doc.undo();
        QCOMPARE(doc.bytes(0, 3), QByteArray("abt"));
        doc.undo();
        QCOMPARE(doc.bytes(0, doc.size()), text);
        backspaces(doc, 20, 3);
        QCOMPARE(doc.bytes(0, doc.size()), text.left(17) + text.mid(20));
        doc.undo();
        QCOMPARE(doc.bytes(0, doc.size()), text);
    }

    void hardLinkedSave()
    {
        const QByteArray text = lines("linked", 100000);
        const QString path = makeFile(QStringLiteral("linked.txt"), text);
        const QString other = file(QStringLiteral("linked-too.txt"));
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        doc.insert(text.size() / 2, "middle");
        doc.remove(0, 7);
        const SaveResult result = saveAndWait(doc, path);
        QVERIFY2(result.ok, qPrintable(result.error));
        QByteArray expected = text;
        expected.insert(text.size() / 2, "middle");
        expected.remove(0, 7);
        QCOMPARE(readFile(other), expected);
        QCOMPARE(readFile(path), expected);
        QCOMPARE(folderEntries(dir.path()).filter(QStringLiteral("linked")).size(), 2);
    }

    // Cut short by another program: reads do not crash, the document says
    // so, and a save that needs the lost bytes is refused.
    void truncatedWhileOpen()
    {
        const QString path = makeFile(QStringLiteral("shrinks"), lines("shrinking", 300000));
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        QSignalSpy spy(&doc, &LargeDocument::fileChangedOnDisk);
        QVERIFY(QFile::resize(path, 100));
        QCOMPARE(doc.bytes(3 << 20, 100), QByteArray());
        QVERIFY(spy.wait(5000));
        QVERIFY(doc.changedOnDisk());
        doc.insert(0, "x");
        const SaveResult result = saveAndWait(doc, path);
        QVERIFY(!result.ok);
        QVERIFY(result.error.contains(QStringLiteral("已被其他程序改动")));
        QCOMPARE(QFileInfo(path).size(), qint64(100));
    }

    void changedByAnother_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("rewritten in place") << "in place";
        QTest::newRow("replaced by another file") << "renamed over";
        QTest::newRow("deleted") << "deleted";
    }

    // Another program changes the file: the document says so. Where the
    // open file's own bytes are still there (replaced by a rename,
    // deleted) it still saves; the edits then go to a new file.
    void changedByAnother()
    {
        QFETCH(QString, how);
        const QByteArray text = lines("rewritten", 1000);
        const QString path = makeFile(QStringLiteral("changed ") + how, text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        QSignalSpy spy(&doc, &LargeDocument::fileChangedOnDisk);
        QByteArray changed = text;
        changed[5] = 'X';
        if (how == "in place") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write(changed);
        } else if (how == "renamed over") {
            const QString other = makeFile(QStringLiteral("the other"), changed);
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
        } else {
            QVERIFY(QFile::remove(path));
        }
        QVERIFY(spy.wait(5000));
        QVERIFY(doc.changedOnDisk());
        doc.insert(0, "mine ");
        const SaveResult result = saveAndWait(doc, path);
        if (how == "in place") {
            // The untouched bytes are no longer those the edits were made to.
            QVERIFY(!result.ok);
            QVERIFY(result.error.contains(QStringLiteral("已被其他程序改动")));
            QCOMPARE(readFile(path), changed);
            return;
        }
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(readFile(path), "mine " + text);
        QVERIFY(!doc.changedOnDisk());
    }

    void find_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<QByteArray>("expected"); // the bytes found, empty for none
        QTest::addColumn<int>("where");           // 0 start, 1 across the block edge, 2 last line
        QTest::newRow("plain") << "NEEDLE" << true << false << false << false << qint64(0) << QByteArray("NEEDLE") << 1;
        QTest::newRow("folded") << "nEEdle" << false << false << false << false << qint64(0) << QByteArray("needle") << 0;
        QTest::newRow("folded from") << "needle" << false << false << false << false << qint64(100) << QByteArray("NEEDLE") << 1;
        QTest::newRow("case counts") << "needle" << true << false << false << false << qint64(100) << QByteArray("needle") << 2;
        QTest::newRow("whole word") << "needle" << false << true << false << false << qint64(0) << QByteArray("NEEDLE") << 1;
        QTest::newRow("regex") << "ne+dle\\d" << false << false << true << false << qint64(0) << QByteArray("needle7") << 2;
        QTest::newRow("backward") << "needle" << false << false << false << true << qint64(-1) << QByteArray("needle") << 2;
        QTest::newRow("backward regex") << "first.ne" << false << false << true << true << qint64(-1) << QByteArray("first ne") << 0;
        QTest::newRow("unicode folded") << QStringLiteral("ÉTÉ") << false << false << false << false << qint64(0) << QByteArray("\xC3\xA9t\xC3\xA9") << 2;
        QTest::newRow("none") << "nowhere" << false << false << false << false << qint64(0) << QByteArray() << 0;
    }

    // A file of more than one search block: matches at its start, across
    // the edge of the first block and on the last line.
    void find()
    {
        QFETCH(QString, term);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QFETCH(bool, regex);
        QFETCH(bool, backward);
        QFETCH(qint64, from);
        QFETCH(QByteArray, expected);
        QFETCH(int, where);
        QByteArray text = "first needles\n";
        while (text.size() < (4 << 20) - 3)
            text += "filler text of the log\n";
        text.truncate((4 << 20) - 3);
        const qint64 edge = text.size();
        text += "NEEDLE here\n" + lines("more", 1000) + "the needle7 \xC3\xA9t\xC3\xA9 ends";
        const QString path = makeFile(QStringLiteral("find"), text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        QSignalSpy found(&doc, &LargeDocument::found);
        QSignalSpy notFound(&doc, &LargeDocument::notFound);
        LargeDocument::FindOptions options;
        options.term = term;
        options.caseSensitive = caseSensitive;
        options.wholeWord = wholeWord;
        options.regex = regex;
        options.backward = backward;
        doc.find(options, from < 0 ? doc.size() : from);
        QTRY_VERIFY_WITH_TIMEOUT(found.count() + notFound.count() == 1, 30000);
        if (expected.isEmpty()) {
            QCOMPARE(notFound.count(), 1);
            return;
        }
        QCOMPARE(found.count(), 1);
        const qint64 at = found.at(0).at(0).toLongLong();
        const qint64 length = found.at(0).at(1).toLongLong();
        QCOMPARE(doc.bytes(at, length), expected);
        const qint64 wanted = where == 0 ? text.indexOf(expected) : where == 1 ? edge : text.lastIndexOf(expected);
        QCOMPARE(at, wanted);
        // Going on from the match finds the next one, or none.
        if (!backward) {
            found.clear();
            doc.find(options, at + length);
            QTRY_VERIFY_WITH_TIMEOUT(found.count() + notFound.count() == 1, 30000);
            if (found.count())
                QVERIFY(found.at(0).at(0).toLongLong() > at);
        }
    }

    // Replace all is one step of undo and only replaces the term's own case.
    void replaceAll()
    {
        const QByteArray text = lines("Alpha beta alpha", 30000);
        const QString path = makeFile(QStringLiteral("replace"), text);
        LargeDocument doc;
        QVERIFY(openIndexed(doc, path));
        QSignalSpy replaced(&doc, &LargeDocument::replaced);
        LargeDocument::FindOptions options;
        options.term = QStringLiteral("alpha");
        doc.replaceAll(options, QStringLiteral("gamma"));
        QVERIFY(replaced.wait(30000));
        QCOMPARE(replaced.at(0).at(0).toLongLong(), qint64(30000));
        QByteArray expected = text;
        expected.replace("beta alpha", "beta gamma");
        QCOMPARE(doc.bytes(0, doc.size()), expected);
        QCOMPARE(doc.lineCount(), qint64(30001));
        QVERIFY(doc.isModified());
        doc.undo();
        QCOMPARE(doc.bytes(0, doc.size()), text);
        QVERIFY(!doc.isModified());
        doc.redo();
        // A regular expression with its groups.
        replaced.clear();
        options.term = QStringLiteral("(\\w+) (\\d+)$");
        options.regex = true;
        doc.replaceAll(options, QStringLiteral("\\2 \\1"));
        QVERIFY(replaced.wait(30000));
        QCOMPARE(replaced.at(0).at(0).toLongLong(), qint64(30000));
        QCOMPARE(doc.bytes(0, doc.lineEnd(0)), QByteArray("Alpha beta 0 gamma"));
        QVERIFY(saveAndWait(doc, path).ok);
        QCOMPARE(readFile(path).left(19), QByteArray("Alpha beta 0 gamma\n"));
    }
};

VARN_TEST_MAIN(TestLargeDocument)
#include "tst_largedocument.moc"
