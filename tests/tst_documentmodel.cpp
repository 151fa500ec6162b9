// A document without a window: it reads its file, keeps one modified mark,
// saves, tells what a change needs asked instead of asking, and follows its
// file on disk; and two windows that show one document.
#include "document.h"
#include "mdichild.h"
#include "testsupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

class TestDocumentModel : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString makeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        TestSupport::writeFile(path, bytes);
        return path;
    }

    static bool open(Document &document, const QString &path, const QByteArray &codec = QByteArray())
    {
        document.setPath(path);
        return document.showRead(document.read(codec), false);
    }

    static void type(Document &document, const QString &text)
    {
        QTextCursor cursor(document.textDocument());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }

private slots:
    void cleanup()
    {
        // The model is no widget, and makes none.
        QVERIFY(QApplication::allWidgets().isEmpty());
        QCOMPARE(TestSupport::pendingAnswers(), 0);
    }

    void readsFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lineEnding");
        QTest::addColumn<bool>("byteOrderMark");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::newRow("C, LF") << QByteArray("int main()\n{\n}\n") << "int main()\n{\n}\n"
                               << int(TextFile::LineEnding::LF) << false << "c.c" << "C/C++";
        QTest::newRow("Python, CRLF, BOM") << QByteArray("\xef\xbb\xbfprint('青岚')\r\n") << "print('青岚')\n"
                                           << int(TextFile::LineEnding::CRLF) << true << "p.py" << "Python";
    }
    void readsFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, lineEnding);
        QFETCH(bool, byteOrderMark);
        QFETCH(QString, name);
        QFETCH(QString, language);
        Document document;
        QSignalSpy formats(&document, &Document::fileFormatChanged);
        QSignalSpy languages(&document, &Document::languageChanged);
        QVERIFY(open(document, makeFile(name, bytes)));
        QCOMPARE(document.textDocument()->toPlainText(), text);
        QCOMPARE(int(document.format().lineEnding), lineEnding);
        QCOMPARE(document.format().byteOrderMark, byteOrderMark);
        QCOMPARE(document.language(), language);
        QCOMPARE(formats.count(), 1);
        QVERIFY(languages.count() >= 1);
        QVERIFY(!document.isModified());
        QVERIFY(!document.isReadOnly());
        // Reading is no step to undo.
        QVERIFY(!document.textDocument()->isUndoAvailable());
    }

    // What cannot be read is said, not shown: the window shows it.
    void unreadableFileIsAnError()
    {
        Document document;
        document.setPath(dir.filePath("no-such-folder/x.txt"));
        const DocumentFile::Read read = document.read();
        QVERIFY(!document.showRead(read, false));
        QVERIFY(!read.error.isEmpty());
    }

    // A read that loses characters makes the document read-only, with that
    // reason, until a read loses nothing.
    void lossyReadIsReadOnly()
    {
        Document document;
        QSignalSpy readOnly(&document, &Document::readOnlyChanged);
        const QString path = makeFile("lossy.txt", "caf\xe9\n");
        QVERIFY(open(document, path, "UTF-8"));
        QVERIFY(document.isReadOnly());
        QCOMPARE(document.readOnlyReason(), Document::ReadOnlyReason::LostCharacters);
        QCOMPARE(readOnly.count(), 1);
        QVERIFY(document.showRead(document.read("ISO-8859-1"), false));
        QCOMPARE(document.textDocument()->toPlainText(), QStringLiteral("café\n"));
        QVERIFY(!document.isReadOnly());
        QCOMPARE(readOnly.count(), 2);
    }

    // One mark: an edit sets it, undoing back to the file clears it, a
    // chosen line ending sets it for good, a save clears it; each change of
    // the mark is signalled once.
    void modifiedRule()
    {
        Document document;
        QVERIFY(open(document, makeFile("m.txt", "one\n")));
        QSignalSpy marks(&document, &Document::modifiedChanged);
        type(document, "two");
        type(document, "three");
        QVERIFY(document.isModified());
        QCOMPARE(marks.count(), 1);
        document.textDocument()->undo();
        QVERIFY(!document.isModified());
        QCOMPARE(marks.count(), 2);
        document.setLineEnding(TextFile::LineEnding::CRLF);
        QVERIFY(document.isModified());
        QCOMPARE(marks.count(), 3);
        // Qt's own flag cleared from outside clears the mark too.
        document.textDocument()->setModified(false);
        QVERIFY(!document.isModified());
        QCOMPARE(marks.count(), 4);
    }

    // A save writes the document's format; an encoding that loses
    // characters is not taken, nor saved, without consent, and nothing asks.
    void saveKeepsFormatAndNeedsConsentForLoss()
    {
        Document document;
        const QString path = makeFile("s.txt", "a\r\nb\r\n");
        QVERIFY(open(document, path));
        type(document, "青岚");
        QString error;
        QCOMPARE(document.saveTo(path, false, false, &error), Document::SaveResult::Saved);
        QCOMPARE(TestSupport::readFile(path), QByteArray("a\r\nb\r\n青岚"));
        QVERIFY(!document.isModified());

        QVERIFY(!document.setSaveEncoding("ISO-8859-1", false, false));
        QCOMPARE(document.format().codec, QByteArray("UTF-8"));
        QVERIFY(!document.isModified());
        QVERIFY(document.setSaveEncoding("ISO-8859-1", false, true));
        QCOMPARE(document.format().codec, QByteArray("ISO-8859-1"));
        QVERIFY(document.isModified());
        // The consent holds for the text it was given for.
        QCOMPARE(document.saveTo(path, false, false, &error), Document::SaveResult::Saved);
        QCOMPARE(TestSupport::readFile(path), QByteArray("a\r\nb\r\n??"));
        type(document, "新");
        QCOMPARE(document.saveTo(path, false, false, &error), Document::SaveResult::NeedsLossConsent);
        QCOMPARE(TestSupport::readFile(path), QByteArray("a\r\nb\r\n??"));

        const QString elsewhere = dir.filePath("no-such-folder/s.txt");
        QCOMPARE(document.saveTo(elsewhere, true, false, &error), Document::SaveResult::Failed);
        QVERIFY(!error.isEmpty());
        QCOMPARE(document.path(), path);
    }

    // Another program's change is signalled with what it needs: read again
    // quietly while unmodified (an appended end alone), asked when there are
    // local changes; a save over it needs consent.
    void changeOnDiskIsSignalled()
    {
        Document document;
        const QString path = makeFile("d.log", "first\n");
        QVERIFY(open(document, path));
        QSignalSpy changed(&document, &Document::changedOnDisk);
        TestSupport::writeFile(path, "first\nsecond\n");
        QVERIFY(changed.wait(5000));
        QVERIFY(!document.diskChange().modified);
        QVERIFY(!document.diskChange().tooLarge);
        const DocumentFile::Read read = document.readChange(false);
        QVERIFY(read.ok && read.appended);
        document.appendFromDisk(read.decoded.text);
        QCOMPARE(document.textDocument()->toPlainText(), QStringLiteral("first\nsecond\n"));
        QVERIFY(!document.isModified());

        type(document, "mine");
        changed.clear();
        TestSupport::writeFile(path, "theirs\n");
        QVERIFY(changed.wait(5000));
        QVERIFY(document.diskChange().modified);
        QString error;
        QCOMPARE(document.saveTo(path, false, false, &error), Document::SaveResult::NeedsOverwriteConsent);
        QCOMPARE(TestSupport::readFile(path), QByteArray("theirs\n"));
        QCOMPARE(document.saveTo(path, false, true, &error), Document::SaveResult::Saved);
        QCOMPARE(TestSupport::readFile(path), QByteArray("first\nsecond\nmine"));
    }

    // Two windows of one document: what is typed in one shows in the other,
    // and the mark, the save and undo act on the one document.
    void twoWindowsShowOneDocument()
    {
        const QString path = makeFile("two.txt", "shared\n");
        {
            MdiChild first;
            QVERIFY(first.loadFile(path));
            MdiChild second(first.documentModel());
            QCOMPARE(second.documentModel(), first.documentModel());
            QCOMPARE(second.document(), first.document());
            QCOMPARE(second.path, path);
            QCOMPARE(second.scodec, first.scodec);
            second.moveCursor(QTextCursor::End);
            QTest::keyClicks(&second, "more");
            QCOMPARE(first.toPlainText(), QStringLiteral("shared\nmore"));
            QVERIFY(first.isWindowModified());
            QVERIFY(second.isWindowModified());
            QVERIFY(first.hasUnsavedChanges());

            QVERIFY(second.save());
            QCOMPARE(TestSupport::readFile(path), QByteArray("shared\nmore"));
            QVERIFY(!first.isWindowModified());
            QVERIFY(!second.isWindowModified());

            first.undo();
            QCOMPARE(second.toPlainText(), QStringLiteral("shared\n"));
            QVERIFY(second.isWindowModified());

            const QString renamed = dir.filePath("renamed.txt");
            QVERIFY(first.saveAs(renamed));
            QCOMPARE(second.path, renamed);
            QCOMPARE(second.windowTitle(), QStringLiteral("renamed.txt[*]"));
            QVERIFY(!second.isWindowModified());
            first.documentModel()->setReadOnly(true);
            QVERIFY(second.isReadOnly());
        }
    }
};

VARN_TEST_MAIN(TestDocumentModel)
#include "tst_documentmodel.moc"
