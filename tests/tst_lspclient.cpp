// The language services' client against a small server of the tests
// (lsp/fake_server.py) that answers from a table: the server starts when
// the first document of its language needs it, edits go to it as ranges
// (gathered, so that a burst of typing is one message) and its copy stays
// the text, a crashed server is started again and then given up, a late
// completion is dropped, and quitting shuts it down.
#include "codeassist.h"
#include "completionpopup.h"
#include "diagnosticsview.h"
#include "document.h"
#include "editorassist.h"
#include "languages.h"
#include "languageservices.h"
#include "lspclient.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "selectionlayers.h"
#include "testsupport.h"

#include <QAction>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolTip>
#include <QUrl>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <signal.h>

class TestLspClient : public TestSupport::FolderTest
{
    Q_OBJECT

    // A table of one server, the fake one, for Python documents.
    QList<LspServerTable::Server> fakeTable(const QString &name, QJsonObject config)
    {
        config.insert("log", file(name + ".log"));
        config.insert("textDir", dir.path());
        const QString table = file(name + ".json");
        TestSupport::writeFile(table, QJsonDocument(config).toJson());
        LspServerTable::Server server;
        server.program = QStringLiteral("python3");
        server.arguments = QStringList{QStringLiteral(FAKE_SERVER), table};
        server.package = QStringLiteral("python3");
        server.languages = QStringList{QStringLiteral("Python")};
        return {server};
    }

    // The messages the server got, one JSON object (or "start") a line.
    QList<QJsonObject> received(const QString &name, const QString &method = QString())
    {
        QList<QJsonObject> messages;
        QFile log(file(name + ".log"));
        if (!log.open(QIODevice::ReadOnly))
            return messages;
        for (const QByteArray &line : log.readAll().split('\n')) {
            const QJsonDocument entry = QJsonDocument::fromJson(line);
            if (entry.isObject() && (method.isEmpty() || entry.object().value("method").toString() == method))
                messages.append(entry.object());
        }
        return messages;
    }

    int starts(const QString &name)
    {
        QFile log(file(name + ".log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll().count("\"start\"") : 0;
    }

    // What the server's copy of a document is.
    QString serverText(const QString &documentName) { return QString::fromUtf8(TestSupport::readFile(file(documentName))); }

    static void insertAt(QTextDocument *document, int position, const QString &text, int removed = 0)
    {
        QTextCursor cursor(document);
        cursor.setPosition(position);
        cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

private slots:
    void init() { TestSupport::clearAnswers(); }

    // No document of its language, no server; the first one starts it,
    // opened with its text, and the diagnostics come back.
    void startsOnDemand()
    {
        LanguageServices services(fakeTable("demand", {}));
        Document document;
        document.setPath(file("demand.py"));
        document.textDocument()->setPlainText("x = 1\ny = ERROR\n");
        services.attach(&document);
        QVERIFY(!QFile::exists(file("demand.log")));
        QSignalSpy diagnostics(&services, &LanguageServices::diagnosticsChanged);
        document.setLanguage(QStringLiteral("Python"));
        QTRY_COMPARE_WITH_TIMEOUT(services.diagnostics(&document).size(), 1, 10000);
        QCOMPARE(starts("demand"), 1);
        const LanguageServices::Diagnostic found = services.diagnostics(&document).first();
        QCOMPARE(found.start.line, 1);
        QCOMPARE(found.start.character, 4);
        QCOMPARE(found.source, QStringLiteral("fake"));
        const QList<QJsonObject> opened = received("demand", "textDocument/didOpen");
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().value("params").toObject().value("textDocument").toObject().value("languageId").toString(),
                 QStringLiteral("python"));
        // A second document of the language uses the same server.
        Document other;
        other.setPath(file("other.py"));
        other.setLanguage(QStringLiteral("Python"));
        services.attach(&other);
        QTRY_COMPARE_WITH_TIMEOUT(received("demand", "textDocument/didOpen").size(), 2, 10000);
        QCOMPARE(starts("demand"), 1);
        // Another language leaves it: closed there, its diagnostics gone.
        document.setLanguage(QStringLiteral("Plain Text"));
        QVERIFY(services.diagnostics(&document).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(received("demand", "textDocument/didClose").size(), 1, 10000);
    }

    // A text file is coloured as C/C++ when nothing else fits it, but it is
    // no program: the C/C++ server does not check it. A C file does go to
    // it, and so does the text file once saved under a C name.
    void textColouredAsCppNotChecked()
    {
        QList<LspServerTable::Server> table = fakeTable("text", {});
        table.first().languages = QStringList{Languages::cpp};
        LanguageServices services(table);
        Document text;
        text.setPath(file("notes.txt"));
        text.setLanguage(Languages::cpp);
        services.attach(&text);
        Document readme;
        readme.setPath(file("README"));
        readme.setLanguage(Languages::cpp);
        services.attach(&readme);
        QTest::qWait(300);
        QCOMPARE(starts("text"), 0);
        Document source;
        source.setPath(file("main.c"));
        source.setLanguage(Languages::cpp);
        services.attach(&source);
        QTRY_COMPARE_WITH_TIMEOUT(received("text", "textDocument/didOpen").size(), 1, 10000);
        text.setPath(file("notes.cpp"));
        QTRY_COMPARE_WITH_TIMEOUT(received("text", "textDocument/didOpen").size(), 2, 10000);
        QCOMPARE(starts("text"), 1);
    }

    // A missing server is one note, and the document is edited as ever.
    void missingServer()
    {
        QList<LspServerTable::Server> table = fakeTable("missing", {});
        table[0].program = QStringLiteral("varnedit-no-such-server");
        table[0].package = QStringLiteral("varnedit-no-such-package");
        LanguageServices services(table);
        QSignalSpy notes(&services, &LanguageServices::message);
        Document first;
        first.setLanguage(QStringLiteral("Python"));
        services.attach(&first);
        Document second;
        second.setLanguage(QStringLiteral("Python"));
        services.attach(&second);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().first().toString(),
                 QStringLiteral("未找到 varnedit-no-such-server：安装 varnedit-no-such-package 后可显示错误提示"));
        QVERIFY(!services.hasServer(&first));
        insertAt(first.textDocument(), 0, "still typed");
        QCOMPARE(first.textDocument()->toPlainText(), QStringLiteral("still typed"));
    }

    // Edits of every kind reach the server as ranges, and its copy is the
    // text after each burst; a burst of edits is one message.
    void incrementalChanges_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<QStringList>>("edits"); // position, removed, text
        QTest::newRow("ASCII typing") << "int x;\n"
                                      << QList<QStringList>{{"6", "0", "a"}, {"7", "0", "b"}, {"8", "0", "c"}};
        QTest::newRow("CJK") << "中文\n汉字\n" << QList<QStringList>{{"4", "0", "新"}, {"1", "1", "华"}};
        QTest::newRow("surrogate pair") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b\nc\n")
                                        << QList<QStringList>{{"3", "0", QString::fromUtf8("\xF0\x9F\x98\x81")}};
        QTest::newRow("across lines") << "one\ntwo\nthree\n"
                                      << QList<QStringList>{{"2", "7", "X\nY"}, {"0", "0", "\n"}};
        QTest::newRow("far apart") << "a\nb\nc\nd\ne\n" << QList<QStringList>{{"0", "0", "1"}, {"9", "1", "2"}};
        QTest::newRow("delete all") << "a\nb\n" << QList<QStringList>{{"0", "4", ""}};
    }

    void incrementalChanges()
    {
        QFETCH(QString, start);
        QFETCH(QList<QStringList>, edits);
        const QString name = QStringLiteral("changes-%1").arg(QTest::currentDataTag()).replace(' ', '-');
        LanguageServices services(fakeTable(name, {}));
        Document document;
        document.setPath(file(name + ".py"));
        document.textDocument()->setPlainText(start);
        document.setLanguage(QStringLiteral("Python"));
        services.attach(&document);
        QTRY_COMPARE_WITH_TIMEOUT(received(name, "textDocument/didOpen").size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverText(name + ".py"), start, 10000);
        for (const QStringList &edit : edits)
            insertAt(document.textDocument(), edit.at(0).toInt(), edit.at(2), edit.at(1).toInt());
        QTRY_COMPARE_WITH_TIMEOUT(serverText(name + ".py"), document.textDocument()->toPlainText(), 10000);
        const QList<QJsonObject> changes = received(name, "textDocument/didChange");
        QCOMPARE(changes.size(), 1);
        const QJsonObject change =
            changes.first().value("params").toObject().value("contentChanges").toArray().first().toObject();
        QVERIFY(change.contains("range"));
        QVERIFY(change.value("text").toString().size() < document.textDocument()->toPlainText().size()
                || start.size() < 8);
    }

    // Colouring touches the text without changing it: nothing is sent.
    void formatChangesNotSent()
    {
        LanguageServices services(fakeTable("formats", {}));
        Document document;
        document.setPath(file("formats.py"));
        document.textDocument()->setPlainText("a = 1\n");
        document.setLanguage(QStringLiteral("Python"));
        services.attach(&document);
        QTRY_COMPARE_WITH_TIMEOUT(received("formats", "textDocument/didOpen").size(), 1, 10000);
        QTextCursor cursor(document.textDocument());
        cursor.select(QTextCursor::Document);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(bold);
        insertAt(document.textDocument(), 0, "#");
        QTRY_COMPARE_WITH_TIMEOUT(serverText("formats.py"), QStringLiteral("#a = 1\n"), 10000);
        const QList<QJsonObject> changes = received("formats", "textDocument/didChange");
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().value("params").toObject().value("contentChanges").toArray().first().toObject()
                     .value("text").toString(),
                 QStringLiteral("#"));
    }

    // A server that crashes is started again and given the documents
    // again; one that keeps crashing is given up after three restarts,
    // with a note.
    void restartAfterCrash()
    {
        LanguageServices services(fakeTable("crash", {{"crashOn", "BOOM"}, {"crashOnce", file("crash.once")}}));
        Document document;
        document.setPath(file("crash.py"));
        document.textDocument()->setPlainText("BOOM ERROR\n");
        document.setLanguage(QStringLiteral("Python"));
        services.attach(&document);
        // Crashed on the open, started again a second later, opened again.
        QTRY_COMPARE_WITH_TIMEOUT(services.diagnostics(&document).size(), 1, 15000);
        QCOMPARE(starts("crash"), 2);
        QCOMPARE(received("crash", "textDocument/didOpen").size(), 2);
        QVERIFY(services.hasServer(&document));
    }

    void giveUpAfterThreeRestarts()
    {
        LanguageServices services(fakeTable("giveup", {{"crashOn", "BOOM"}}));
        QSignalSpy notes(&services, &LanguageServices::message);
        Document document;
        document.setPath(file("giveup.py"));
        document.textDocument()->setPlainText("BOOM\n");
        document.setLanguage(QStringLiteral("Python"));
        services.attach(&document);
        QTRY_COMPARE_WITH_TIMEOUT(notes.size(), 1, 20000);
        QCOMPARE(notes.first().first().toString(), QStringLiteral("python3 多次意外退出，已停止"));
        QCOMPARE(starts("giveup"), 4);
        QVERIFY(!services.hasServer(&document));
        // No more starts.
        Document other;
        other.setLanguage(QStringLiteral("Python"));
        services.attach(&other);
        QTest::qWait(200);
        QCOMPARE(starts("giveup"), 4);
        // Switched off and on: tried anew.
        services.setEnabled(false);
        services.setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(starts("giveup"), 5, 10000);
    }

    // Quitting: "shutdown", then "exit", and the process is gone.
    void shutdown()
    {
        LanguageServices services(fakeTable("shutdown", {}));
        Document document;
        document.setPath(file("shutdown.py"));
        document.setLanguage(QStringLiteral("Python"));
        services.attach(&document);
        QTRY_VERIFY_WITH_TIMEOUT(services.hasServer(&document), 10000);
        const qint64 pid = services.clientOf(&document)->processId();
        QVERIFY(pid > 0);
        services.shutDown();
        QStringList methods;
        for (const QJsonObject &message : received("shutdown"))
            methods.append(message.value("method").toString());
        QCOMPARE(methods.mid(methods.size() - 3), QStringList({"textDocument/didClose", "shutdown", "exit"}));
        QVERIFY(::kill(pid_t(pid), 0) != 0);
    }

    // The switch: off shuts the server down, on starts it again.
    void switchedOff()
    {
        LanguageServices services(fakeTable("switch", {}));
        Document document;
        document.setPath(file("switch.py"));
        document.textDocument()->setPlainText("ERROR\n");
        document.setLanguage(QStringLiteral("Python"));
        services.attach(&document);
        QTRY_COMPARE_WITH_TIMEOUT(services.diagnostics(&document).size(), 1, 10000);
        services.setEnabled(false);
        QVERIFY(services.diagnostics(&document).isEmpty());
        QVERIFY(!services.hasServer(&document));
        QCOMPARE(received("switch", "exit").size(), 1);
        services.setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(services.diagnostics(&document).size(), 1, 10000);
        QCOMPARE(starts("switch"), 2);
        // Opened once in the new server.
        QTRY_VERIFY_WITH_TIMEOUT(services.hasServer(&document), 10000);
        QCOMPARE(received("switch", "textDocument/didOpen").size(), 2);
    }

    // The view: underlines, the count, F8's places, the tool tip's text.
    void diagnosticsInView()
    {
        CodeAssistFixture fixture(this, "view", "ok = 1\nbad = ERROR\nw = WARN + ERROR\n");
        DiagnosticsView *view = fixture.assist->diagnostics();
        QTRY_COMPARE_WITH_TIMEOUT(view->errorCount(), 2, 10000);
        QCOMPARE(view->warningCount(), 1);
        QCOMPARE(view->countText(), QStringLiteral("2 个错误，1 个警告"));
        const QList<QTextEdit::ExtraSelection> marks =
            SelectionLayers::layer(fixture.child, SelectionLayers::Diagnostics);
        QCOMPARE(marks.size(), 3);
        QCOMPARE(marks.first().cursor.selectedText(), QStringLiteral("ERROR"));
        QCOMPARE(marks.first().cursor.block().blockNumber(), 1);
        QCOMPARE(marks.first().format.underlineStyle(), QTextCharFormat::WaveUnderline);
        QCOMPARE(marks.first().format.underlineColor().red() > 200, true);
        QCOMPARE(view->tipAt(13), QStringLiteral("found ERROR（fake）"));
        QCOMPARE(view->next(0), 13);
        QCOMPARE(view->next(13), 23);
        QCOMPARE(view->previous(13), 30);
        // The same text put in anew (a file read again): the marks stay.
        fixture.child->setPlainText(fixture.child->toPlainText());
        QCOMPARE(view->tipAt(13), QStringLiteral("found ERROR（fake）"));
        QCOMPARE(view->next(0), 13);
        // Mending it: the underline goes.
        QTextCursor cursor(fixture.child->document());
        cursor.setPosition(13);
        cursor.setPosition(18, QTextCursor::KeepAnchor);
        cursor.insertText("2");
        QTRY_COMPARE_WITH_TIMEOUT(view->errorCount(), 1, 10000);
        QCOMPARE(SelectionLayers::layer(fixture.child, SelectionLayers::Diagnostics).size(), 2);
    }

    // A folded line shows the mark of the worst diagnostic it hides.
    void foldedLineShowsHiddenMark()
    {
        CodeAssistFixture fixture(this, "folded", "def f():\n    bad = ERROR\n\n\nok = 1\n");
        QTRY_COMPARE_WITH_TIMEOUT(fixture.assist->diagnostics()->errorCount(), 1, 10000);
        const auto markAt = [&fixture](int line) {
            QTextCursor at(fixture.child->document()->findBlockByNumber(line));
            const int y = fixture.child->viewport()->mapTo(fixture.child, fixture.child->cursorRect(at).center()).y()
                          - fixture.child->gutter()->mapTo(fixture.child, QPoint(0, 0)).y();
            const QImage image = fixture.child->gutter()->grab().toImage();
            const QColor colour = image.pixelColor(1, y);
            return colour.red() > 200 && colour.green() < 100;
        };
        QVERIFY(markAt(1));
        QVERIFY(!markAt(0));
        fixture.child->setTextCursor(QTextCursor(fixture.child->document()->findBlockByNumber(0)));
        fixture.child->foldAtCursor();
        QVERIFY(!fixture.child->document()->findBlockByNumber(1).isVisible());
        QVERIFY(markAt(0));
        QVERIFY(!markAt(4));
    }

    // An answer that comes after the cursor went on to another word is
    // dropped; the popup shows the answer for the word typed now.
    void lateCompletionDropped()
    {
        CodeAssistFixture fixture(this, "late", "", {{"lateFirst", QJsonArray{"xyzLate"}},
                                                     {"completion", QJsonArray{"xyzNew", "xyzOther"}}});
        QTRY_VERIFY_WITH_TIMEOUT(fixture.services.hasServer(fixture.child->documentModel()), 10000);
        // Three letters ask (the server holds that answer), then a new word.
        QTest::keyClicks(fixture.child, "abc");
        QTRY_COMPARE_WITH_TIMEOUT(received("late", "textDocument/completion").size(), 1, 10000);
        QTest::keyClicks(fixture.child, " xyz");
        QTRY_VERIFY_WITH_TIMEOUT(fixture.assist->popup()->isOpen(), 10000);
        QCOMPARE(received("late", "textDocument/completion").size(), 2);
        QStringList shown;
        for (int i = 0; i < fixture.assist->popup()->count(); ++i)
            shown.append(fixture.assist->popup()->item(i)->text());
        QCOMPARE(shown, QStringList({"xyzNew(int x)  int", "xyzOther(int x)  int"}));
        // Typing goes on into the text; the list follows.
        QTest::keyClicks(fixture.child, "O");
        QCOMPARE(fixture.child->toPlainText(), QStringLiteral("abc xyzO"));
        QCOMPARE(fixture.assist->popup()->count(), 1);
        QTest::keyClick(fixture.child, Qt::Key_Tab);
        QCOMPARE(fixture.child->toPlainText(), QStringLiteral("abc xyzOther"));
        QVERIFY(!fixture.assist->popup()->isOpen());
    }

    // Prose is not completed unasked.
    void plainTextNotCompletedUnasked()
    {
        MdiChild child;
        LanguageServices services(QList<LspServerTable::Server>{});
        EditorAssist assist(&child, &services);
        child.setPlainText("there\n");
        child.show();
        child.moveCursor(QTextCursor::End);
        QTest::keyClicks(&child, "the");
        QCoreApplication::processEvents();
        QVERIFY(!assist.popup()->isOpen());
        QTest::keyClick(&child, Qt::Key_Return);
        QCOMPARE(child.toPlainText(), QStringLiteral("there\nthe\n"));
        // Asked for, it is.
        QTest::keyClicks(&child, "th");
        assist.complete();
        QVERIFY(assist.popup()->isOpen());
        QCOMPARE(assist.popup()->count(), 2);
    }

    // Without a server: the document's words and the language's keywords;
    // the list's keys, and only those.
    void completionWithoutServer()
    {
        MdiChild child;
        child.setLanguage(QStringLiteral("Python"));
        LanguageServices services(QList<LspServerTable::Server>{});
        EditorAssist assist(&child, &services);
        child.setPlainText("counter = 0\ncountdown = 1\n");
        child.show();
        QTextCursor cursor = child.textCursor();
        cursor.movePosition(QTextCursor::End);
        child.setTextCursor(cursor);
        QTest::keyClicks(&child, "cou");
        QTRY_VERIFY(assist.popup()->isOpen());
        QStringList shown;
        for (int i = 0; i < assist.popup()->count(); ++i)
            shown.append(assist.popup()->item(i)->text());
        QCOMPARE(shown, QStringList({"countdown", "counter"}));
        QTest::keyClick(&child, Qt::Key_Down);
        QTest::keyClick(&child, Qt::Key_Return);
        QCOMPARE(child.document()->lastBlock().text(), QStringLiteral("counter"));
        // Esc closes and changes nothing; a keyword of the language.
        child.moveCursor(QTextCursor::End);
        QTest::keyClick(&child, Qt::Key_Return);
        QTest::keyClicks(&child, "whi");
        QTRY_VERIFY(assist.popup()->isOpen());
        QCOMPARE(assist.popup()->item(0)->text(), QStringLiteral("while"));
        QTest::keyClick(&child, Qt::Key_Escape);
        QVERIFY(!assist.popup()->isOpen());
        QCOMPARE(child.document()->lastBlock().text(), QStringLiteral("whi"));
        // Enter after a word typed out in full is a new line.
        assist.complete();
        QVERIFY(assist.popup()->isOpen());
        QTest::keyClicks(&child, "le");
        QCOMPARE(assist.popup()->item(0)->text(), QStringLiteral("while"));
        QTest::keyClick(&child, Qt::Key_Return);
        QVERIFY(!assist.popup()->isOpen());
        QCOMPARE(child.document()->lastBlock().previous().text(), QStringLiteral("while"));
        QCOMPARE(child.document()->lastBlock().text(), QString());
        QTest::keyClicks(&child, "whi");
        // A character that is no part of a name closes it and is typed (with its pair).
        assist.complete();
        QVERIFY(assist.popup()->isOpen());
        QTest::keyClicks(&child, "(");
        QVERIFY(!assist.popup()->isOpen());
        QCOMPARE(child.document()->lastBlock().text(), QStringLiteral("whi()"));
    }

    // A document longer than the services take is given to no server: one
    // note, no server started, none asked; at the limit it is followed as
    // ever. Its length is its text's, or its file's while the file is read
    // (the language is known before the text goes in).
    void largeDocumentNotFollowed_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("followed");
        const qint64 limit = LanguageServices::largestDocument;
        QTest::newRow("text over the limit") << false << limit + 1 << false;
        QTest::newRow("text at the limit") << false << limit << true;
        QTest::newRow("file over the limit") << true << limit + 1 << false;
        QTest::newRow("file at the limit") << true << limit << true;
    }

    void largeDocumentNotFollowed()
    {
        QFETCH(bool, fromFile);
        QFETCH(qint64, size);
        QFETCH(bool, followed);
        const QString name = QStringLiteral("large%1%2").arg(fromFile).arg(size);
        QByteArray text;
        const QByteArray line("value = compute(first, second)  # a line of Python\n");
        text.reserve(int(size));
        while (text.size() + line.size() <= size)
            text += line;
        text += QByteArray(int(size - text.size() - 1), 'x') + '\n';
        QCOMPARE(qint64(text.size()), size);
        LanguageServices services(fakeTable(name, {}));
        QSignalSpy notes(&services, &LanguageServices::message);
        Document document;
        services.attach(&document);
        QDir(dir.path()).mkdir(QStringLiteral("src"));
        const QString path = file(QStringLiteral("src/%1.py").arg(name));
        if (fromFile) {
            TestSupport::writeFile(path, text);
            document.setPath(path);
            QSignalSpy loaded(&document, &Document::loaded);
            QVERIFY(document.showRead(document.read(), true));
            QCOMPARE(document.language(), QStringLiteral("Python"));
            QVERIFY(document.isLoading());
            QVERIFY(loaded.wait(60000));
        } else {
            document.setPath(path);
            document.textDocument()->setPlainText(QString::fromUtf8(text));
            document.setLanguage(QStringLiteral("Python"));
        }
        if (!followed) {
            QTRY_COMPARE(notes.size(), 1);
            QCOMPARE(notes.first().first().toString(), QStringLiteral("文件过大，未启用语言服务"));
            QTest::qWait(500);
            QVERIFY(!QFile::exists(file(name + ".log")));
            QVERIFY(!services.hasServer(&document));
            QCOMPARE(services.versionOf(&document), 0);
            // Asked again (a new language, the same one back), still one note.
            document.setLanguage(QStringLiteral("Plain Text"));
            document.setLanguage(QStringLiteral("Python"));
            QTest::qWait(100);
            QCOMPARE(notes.size(), 1);
            QVERIFY(!QFile::exists(file(name + ".log")));
            return;
        }
        QVERIFY(notes.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(starts(name), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(serverText(name + ".py").size(), text.size(), 30000);
        QCOMPARE(serverText(name + ".py"), QString::fromUtf8(text));
    }

    // An untitled document has no server until it has a language; then it
    // goes by a name of its own with the language's suffix, and saving it
    // under a name moves it there.
    void untitledDocument()
    {
        LanguageServices services(fakeTable("untitled", {}));
        Document document;
        document.textDocument()->setPlainText("x = ERROR\n");
        services.attach(&document);
        QVERIFY(!QFile::exists(file("untitled.log")));
        document.setLanguage(QStringLiteral("Python"));
        QTRY_COMPARE_WITH_TIMEOUT(services.diagnostics(&document).size(), 1, 10000);
        const QString uri = services.uriOf(&document);
        QVERIFY2(uri.startsWith("file:///") && uri.endsWith(".py"), qPrintable(uri));
        document.setPath(file("named.py"));
        QCOMPARE(services.uriOf(&document), QUrl::fromLocalFile(file("named.py")).toString());
        QTRY_COMPARE_WITH_TIMEOUT(received("untitled", "textDocument/didClose").size(), 1, 10000);
        QCOMPARE(received("untitled", "textDocument/didOpen").size(), 2);
    }

    // The mouse resting on a name for half a second: its type from the
    // server, after the diagnostic's message there.
    void hoverToolTip()
    {
        CodeAssistFixture fixture(this, "hover", "value = ERROR\n");
        QTRY_COMPARE_WITH_TIMEOUT(fixture.assist->diagnostics()->errorCount(), 1, 10000);
        QTextCursor cursor(fixture.child->document());
        cursor.setPosition(10);
        const QPoint point = fixture.child->cursorRect(cursor).center();
        QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(fixture.child->viewport(), &move);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 10000);
        QCOMPARE(QToolTip::text(), QStringLiteral("found ERROR（fake）\n\nint answer"));
        QVERIFY(received("hover", "textDocument/hover").size() == 1);
    }

    // Ctrl+click on a name the server knows asks for its definition; Ctrl+click
    // anywhere else (a blank line, past a line's end) adds a cursor there.
    void ctrlClickNameOrCursor()
    {
        CodeAssistFixture fixture(this, "ctrlclick", "value = 1\n\nother = value\n");
        QTRY_VERIFY_WITH_TIMEOUT(fixture.services.hasServer(fixture.child->documentModel()), 10000);
        QSignalSpy wanted(fixture.assist, &EditorAssist::definitionWanted);
        const auto ctrlClick = [&fixture](int position) {
            QTextCursor at(fixture.child->document());
            at.setPosition(position);
            const QPoint point = fixture.child->cursorRect(at).center() + QPoint(1, 0);
            QMouseEvent press(QEvent::MouseButtonPress, point, fixture.child->viewport()->mapToGlobal(point),
                              Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
            QCoreApplication::sendEvent(fixture.child->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, point, fixture.child->viewport()->mapToGlobal(point),
                                Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
            QCoreApplication::sendEvent(fixture.child->viewport(), &release);
        };
        fixture.child->moveCursor(QTextCursor::Start);
        ctrlClick(QStringLiteral("value = 1\n\nother = va").size());
        QCOMPARE(wanted.count(), 1);
        QVERIFY(!fixture.child->multiCursors().isActive());
        QCOMPARE(fixture.child->textCursor().blockNumber(), 2);
        fixture.child->moveCursor(QTextCursor::Start);
        ctrlClick(QStringLiteral("value = 1\n").size());
        QCOMPARE(wanted.count(), 1);
        QVERIFY(fixture.child->multiCursors().isActive());
        QCOMPARE(fixture.child->multiCursors().cursors().size(), 2);
    }

    // The window's side: the count in the status bar follows the active
    // view, and the next and previous diagnostic go round the text.
    void windowCommands()
    {
        QMdiArea area;
        CodeAssist assist(&area, [](const QString &) { return nullptr; }, true, fakeTable("window", {}));
        auto *child = new MdiChild;
        child->newFileAt(file("window.py"));
        child->setPlainText("a = ERROR\nb = 1\nc = WARN\n");
        area.addSubWindow(child);
        assist.attach(child);
        area.show();
        area.setActiveSubWindow(area.subWindowList().first());
        QTRY_COMPARE_WITH_TIMEOUT(assist.countLabel()->text(), QStringLiteral("1 个错误，1 个警告"), 10000);
        QSignalSpy notes(&assist, &CodeAssist::message);
        assist.nextDiagnostic();
        QCOMPARE(child->textCursor().position(), 4);
        QCOMPARE(notes.last().first().toString(), QStringLiteral("found ERROR（fake）"));
        assist.nextDiagnostic();
        QCOMPARE(child->textCursor().position(), 20);
        assist.nextDiagnostic();
        QCOMPARE(child->textCursor().position(), 4);
        assist.previousDiagnostic();
        QCOMPARE(child->textCursor().position(), 20);
        // Another view without diagnostics: no count.
        auto *plain = new MdiChild;
        area.addSubWindow(plain);
        assist.attach(plain);
        plain->show();
        area.setActiveSubWindow(area.subWindowList().last());
        QCOMPARE(assist.countLabel()->text(), QString());
        area.closeAllSubWindows();
    }

    // A document read from a file too large for the servers, whose text the
    // user then empties, is measured by its text again: it is followed.
    void emptiedLargeDocumentFollowed()
    {
        QByteArray text;
        const QByteArray line("value = compute(first, second)  # a line of Python\n");
        while (text.size() <= LanguageServices::largestDocument)
            text += line;
        QDir(dir.path()).mkdir(QStringLiteral("src"));
        const QString path = file(QStringLiteral("src/emptied.py"));
        TestSupport::writeFile(path, text);
        LanguageServices services(fakeTable("emptied", {}));
        Document document;
        services.attach(&document);
        document.setPath(path);
        QSignalSpy loaded(&document, &Document::loaded);
        QVERIFY(document.showRead(document.read(), true));
        QVERIFY(loaded.wait(60000));
        QVERIFY(!services.hasServer(&document));
        QTextCursor all(document.textDocument());
        all.select(QTextCursor::Document);
        all.removeSelectedText();
        QVERIFY(document.isModified());
        document.setLanguage(QStringLiteral("Plain Text"));
        document.setLanguage(QStringLiteral("Python"));
        QTRY_COMPARE_WITH_TIMEOUT(starts("emptied"), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(received("emptied", "textDocument/didOpen").size(), 1, 10000);
    }

    // Opened in the window, a file too large for the servers says so in the
    // status bar once the open is over (the open's own note does not hide
    // it), and its document has no server.
    void largeFileNoteInTheWindow()
    {
        QByteArray text;
        const QByteArray line("int value = compute(first, second); // a line of C++\n");
        while (text.size() <= LanguageServices::largestDocument)
            text += line;
        const QString path = makeFile("large.cpp", text);
        MainWindow window;
        window.show();
        TestSupport::dropFile(window, path);
        MdiChild *child = TestSupport::activeDocument(window);
        QVERIFY(child);
        QLabel *note = window.statusBar()->findChildren<QLabel *>().at(0);
        QTRY_COMPARE(note->text(), QStringLiteral("文件过大，未启用语言服务"));
        CodeAssist *assist = window.findChild<CodeAssist *>();
        QVERIFY(assist);
        QVERIFY(!assist->services()->clientOf(child->documentModel()));
        QVERIFY(!assist->services()->hasServer(child->documentModel()));
    }

    // "语言服务" in 设置 is on by default and kept.
    void switchKept()
    {
        {
            MainWindow window;
            QAction *action = window.findChild<QAction *>("action_languageServices");
            QVERIFY(action->isCheckable());
            QVERIFY(action->isChecked());
            action->trigger();
            QVERIFY(!action->isChecked());
        }
        QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
        QCOMPARE(settings.value("LanguageServices").toBool(), false);
        MainWindow window;
        QVERIFY(!window.findChild<QAction *>("action_languageServices")->isChecked());
        window.findChild<QAction *>("action_languageServices")->trigger();
        QCOMPARE(settings.value("LanguageServices").toBool(), true);
    }

private:
    struct CodeAssistFixture
    {
        CodeAssistFixture(TestLspClient *test, const QString &name, const QString &text,
                          const QJsonObject &config = {})
            : services(test->fakeTable(name, config))
        {
            // Named after a file not written: nothing on disk changes under it.
            child->newFileAt(test->file(name + ".py"));
            child->setPlainText(text);
            child->setLanguage(QStringLiteral("Python"));
            assist = new EditorAssist(child, &services);
            services.attach(child->documentModel());
            child->show();
            child->moveCursor(QTextCursor::End);
        }
        ~CodeAssistFixture() { delete child; }
        LanguageServices services;
        MdiChild *child = new MdiChild;
        EditorAssist *assist = nullptr;
    };
};

VARN_TEST_MAIN(TestLspClient)
#include "tst_lspclient.moc"
