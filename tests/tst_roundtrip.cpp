// Files come back as they were: opened and saved without edits they are
// byte for byte the same, or the user was warned. Also what happens around
// a save: lossy encodings, changes on disk, permissions, failed save-as,
// large files and things that are no files.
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

QAction *menuEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction *inner = menuEntry(action->menu(), text))
                return inner;
    }
    return nullptr;
}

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

class TestRoundTrip : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString makeFile(const QString &name, const QByteArray &bytes)
    {
        TestSupport::writeFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }

private slots:
    void init() { TestSupport::setArguments({QStringLiteral("varnedit")}); }
    void cleanup() { TestSupport::clearAnswers(); }

    void corpus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("outcome"); // "same", "warned": read-only with the warning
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
    }

    void corpus()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outcome);
        QFETCH(QString, encoding);
        const QString path = makeFile(name, bytes);
        MainWindow w;
        Boxes boxes;
        if (outcome == "warned")
            boxes.answer("OK");
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        QVERIFY(child);
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        if (!encoding.isEmpty())
            QCOMPARE(child->scodec, encoding);
        if (outcome == "warned") {
            QCOMPARE(boxes.seen.size(), 1);
            QVERIFY2(boxes.seen.at(0).startsWith("警告|"), qPrintable(boxes.seen.at(0)));
            QVERIFY(boxes.seen.at(0).contains("只读"));
            QVERIFY(child->isReadOnly());
            QAction *readOnly = menuEntry(w.ui->mdiArea->currentSubWindow()->systemMenu(), "只读");
            QVERIFY(readOnly && readOnly->isChecked());
            return;
        }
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
        QTest::newRow("mixed: the first break wins") << QByteArray("a\r\nb\nc") << QByteArray("Xa\r\nb\r\nc");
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

    void reopenInAnotherEncoding()
    {
        const QString path = makeFile("reopen.txt", QStringLiteral("é中\n").toUtf8());
        MainWindow w;
        TestSupport::dropFile(w, path);
        MdiChild *child = TestSupport::activeDocument(w);
        QCOMPARE(child->toPlainText(), QStringLiteral("é中\n"));
        QMenu *system = w.ui->mdiArea->currentSubWindow()->systemMenu();
        QAction *latin1 = menuEntry(system, "ISO-8859-1");
        QVERIFY(latin1);
        latin1->trigger();
        QCOMPARE(child->scodec, QStringLiteral("ISO-8859-1"));
        QCOMPARE(child->toPlainText(), QString::fromLatin1("\xc3\xa9\xe4\xb8\xad\n"));
        // With unsaved changes it asks first; "否" keeps them.
        child->insertPlainText("x");
        Boxes boxes;
        boxes.answer("否");
        menuEntry(w.ui->menu, "UTF-8")->trigger();
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(child->toPlainText().startsWith("x"));
        boxes.answer("是");
        menuEntry(w.ui->menu, "UTF-16LE")->trigger();
        QCOMPARE(child->scodec, QStringLiteral("UTF-16LE"));
        // Later saves use the chosen encoding.
        boxes.answer("OK"); // the odd byte count cannot be read losslessly as UTF-16
        menuEntry(system, "GB18030")->trigger();
        child->selectAll();
        child->insertPlainText(QStringLiteral("中"));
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

    void largeFileAsksFirst()
    {
        const QString path = dir.filePath("huge.txt");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(65 * 1024 * 1024)); // sparse: no time to write
        }
        MainWindow w;
        Boxes boxes;
        boxes.answer("否");
        TestSupport::dropFile(w, path);
        QCOMPARE(boxes.seen, QStringList{"提示|文件很大（65 MB），仍要打开吗？"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.ui->mdiArea->subWindowList().isEmpty());
    }

    // Above what the editor holds a file is refused before anything is
    // read, and before the large-file question.
    void tooLargeFilesAreRefused_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("600 MiB") << qint64(600) * 1024 * 1024;
        QTest::newRow("2600 MiB") << qint64(2600) * 1024 * 1024;
    }

    void tooLargeFilesAreRefused()
    {
        QFETCH(qint64, size);
        const QString path = dir.filePath("toolarge.txt");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(size)); // sparse
        }
        MainWindow w;
        Boxes boxes;
        boxes.answer("OK");
        TestSupport::dropFile(w, path);
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen.at(0).startsWith(QStringLiteral("错误| %1:\n文件太大（%2 MB）").arg(path).arg(size >> 20)),
                 qPrintable(boxes.seen.at(0)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.ui->mdiArea->subWindowList().isEmpty());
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
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(size));
        }
        QTRY_COMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.at(0), box);
        QCOMPARE(child->toPlainText(), QStringLiteral("small\n"));
        // Asked once: the next change passes without a question.
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(size + 1));
        }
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
            menuEntry(w.ui->mdiArea->currentSubWindow()->systemMenu(), "UTF-8")->trigger();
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
        QTest::newRow("clean") << QByteArray("a\nb") << QByteArray("UTF-8") << 0 << false;
        QTest::newRow("genuine replacement char") << QByteArray("\xef\xbf\xbd") << QByteArray("UTF-8") << 0 << false;
        QTest::newRow("two invalid") << QByteArray("\xff\xfe!") << QByteArray("UTF-8") << 2 << false;
        QTest::newRow("cut at the end") << QByteArray("a\xe4\xb8") << QByteArray("UTF-8") << 1 << false;
        QTest::newRow("CRLF then LF") << QByteArray("a\r\nb\nc") << QByteArray("UTF-8") << 0 << true;
        QTest::newRow("LF then CR") << QByteArray("a\nb\rc") << QByteArray("UTF-8") << 0 << true;
        QTest::newRow("all CRLF") << QByteArray("a\r\nb\r\n") << QByteArray("UTF-8") << 0 << false;
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codec);
        const TextFile::Decoded d = TextFile::decode(bytes, QTextCodec::codecForName(codec));
        QTEST(d.lost, "lost");
        QTEST(d.mixedLineEndings, "mixed");
        QVERIFY(!d.text.contains('\r'));
    }
};

VARN_TEST_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
