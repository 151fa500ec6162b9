// The pieces of the language services that are text alone: the protocol's
// frames, places as servers count them (UTF-16 units), the fallback
// compile command, and the completion lists.
#include "completionpopup.h"
#include "diagnosticsview.h"
#include "lspframing.h"
#include "lsppositions.h"
#include "lspservertable.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextDocument>

using LspPositions::Position;
Q_DECLARE_METATYPE(Position)

class TestLspText : public QObject
{
    Q_OBJECT

private slots:
    void encodeFrame()
    {
        const QByteArray frame = LspFraming::encode(QJsonObject{{"id", 1}, {"text", QStringLiteral("中")}});
        const QByteArray body = "{\"id\":1,\"text\":\"" + QStringLiteral("中").toUtf8() + "\"}";
        // The length counts bytes, not characters.
        QCOMPARE(frame, "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    // However the bytes arrive, the same messages come out.
    void readFrames_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("broken");
        const QByteArray a = LspFraming::encode(QJsonObject{{"id", 1}});
        const QByteArray b = LspFraming::encode(QJsonObject{{"method", QStringLiteral("x")}, {"p", "中文"}});
        const QStringList both = {"{\"id\":1}", "{\"method\":\"x\",\"p\":\"中文\"}"};
        QTest::newRow("one piece") << QList<QByteArray>{a + b} << both << false;
        QTest::newRow("byte by byte") << [&] {
            QList<QByteArray> bytes;
            for (char c : a + b)
                bytes.append(QByteArray(1, c));
            return bytes;
        }() << both << false;
        QTest::newRow("cut in the header") << QList<QByteArray>{a.left(7), a.mid(7) + b} << both << false;
        QTest::newRow("cut in a UTF-8 character")
            << QList<QByteArray>{a + b.left(b.size() - 4), b.right(4)} << both << false;
        QTest::newRow("other header") << QList<QByteArray>{
            "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\nContent-Length: 8\r\n\r\n{\"id\":1}"}
                                      << QStringList{"{\"id\":1}"} << false;
        QTest::newRow("no JSON dropped")
            << QList<QByteArray>{"Content-Length: 3\r\n\r\nnot" + a} << QStringList{"{\"id\":1}"} << false;
        QTest::newRow("no length") << QList<QByteArray>{a + "X-Other: 1\r\n\r\n{}" + b} << QStringList{"{\"id\":1}"}
                                   << true;
    }

    void readFrames()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, messages);
        QFETCH(bool, broken);
        LspFraming::Reader reader;
        QStringList read;
        for (const QByteArray &piece : pieces) {
            for (const QJsonObject &message : reader.feed(piece))
                read.append(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        }
        QCOMPARE(read, messages);
        QCOMPARE(reader.broken(), broken);
        if (!broken)
            QCOMPARE(reader.pending(), 0);
    }

    // Offsets into a text and the servers' places, both ways.
    void positions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<Position>("position");
        QTest::newRow("ASCII start") << "ab\ncd" << 0 << Position{0, 0};
        QTest::newRow("ASCII line end") << "ab\ncd" << 2 << Position{0, 2};
        QTest::newRow("ASCII second line") << "ab\ncd" << 4 << Position{1, 1};
        QTest::newRow("ASCII text end") << "ab\ncd" << 5 << Position{1, 2};
        QTest::newRow("CJK") << "中文\n汉字x" << 5 << Position{1, 2};
        // U+1F600 is two UTF-16 units, as the protocol counts it.
        QTest::newRow("surrogate pair") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << 3 << Position{0, 3};
        QTest::newRow("CRLF second line") << "ab\r\ncd" << 5 << Position{1, 1};
        QTest::newRow("CRLF line end") << "ab\r\ncd" << 2 << Position{0, 2};
        QTest::newRow("CR alone") << "ab\rcd" << 4 << Position{1, 1};
        QTest::newRow("empty lines") << "\n\n\nx" << 3 << Position{3, 0};
    }

    void positions()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(Position, position);
        const Position found = LspPositions::fromOffset(text, offset);
        QCOMPARE(found.line, position.line);
        QCOMPARE(found.character, position.character);
        QCOMPARE(LspPositions::toOffset(text, position), offset);
    }

    // A server's place that is not on the text is brought onto it.
    void positionsKeptOnText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Position>("position");
        QTest::addColumn<int>("offset");
        QTest::newRow("past the line's end") << "ab\ncd" << Position{0, 9} << 2;
        QTest::newRow("past the last line") << "ab\ncd" << Position{7, 0} << 5;
        QTest::newRow("inside a surrogate pair") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << Position{0, 2} << 1;
        QTest::newRow("past a CRLF line's end") << "ab\r\ncd" << Position{0, 3} << 2;
    }

    void positionsKeptOnText()
    {
        QFETCH(QString, text);
        QFETCH(Position, position);
        QFETCH(int, offset);
        QCOMPARE(LspPositions::toOffset(text, position), offset);
        // The text document's blocks give the same places (line breaks as
        // the editor holds them).
        if (!text.contains(QLatin1Char('\r'))) {
            QTextDocument document(text);
            QCOMPARE(LspPositions::toDocument(&document, position), offset);
        }
    }

    void documentPositions()
    {
        QTextDocument document(QString::fromUtf8("int x;\n中文\xF0\x9F\x98\x80;\n"));
        const Position place = LspPositions::fromDocument(&document, 7 + 4);
        QCOMPARE(place.line, 1);
        QCOMPARE(place.character, 4);
        QCOMPARE(LspPositions::toDocument(&document, {1, 4}), 11);
    }

    // Where a replaced text ended: the end of an edit's range in the
    // server's copy, across lines.
    void advance_data()
    {
        QTest::addColumn<Position>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Position>("end");
        QTest::newRow("nothing") << Position{2, 3} << "" << Position{2, 3};
        QTest::newRow("in the line") << Position{2, 3} << "abc" << Position{2, 6};
        QTest::newRow("across lines") << Position{2, 3} << "ab\ncdef\ngh" << Position{4, 2};
        QTest::newRow("to a line's start") << Position{0, 5} << "x\n" << Position{1, 0};
        QTest::newRow("CJK across lines") << Position{0, 1} << "中\n文字" << Position{1, 2};
        QTest::newRow("surrogate pair") << Position{1, 0} << QString::fromUtf8("\xF0\x9F\x98\x80") << Position{1, 2};
        QTest::newRow("CRLF") << Position{0, 0} << "a\r\nb\r\n" << Position{2, 0};
    }

    void advance()
    {
        QFETCH(Position, start);
        QFETCH(QString, text);
        QFETCH(Position, end);
        const Position found = LspPositions::advance(start, text);
        QCOMPARE(found.line, end.line);
        QCOMPARE(found.character, end.character);
    }

    // C as C17 and C++ as C++17 with the file's folder to include from,
    // unless a compilation database says how.
    void fallbackCommand()
    {
        QTemporaryDir dir;
        const QString c = dir.filePath("src/a.c");
        const QString cpp = dir.filePath("src/b.cpp");
        TestSupport::writeFile(c, "int main(void) { return 0; }\n");
        TestSupport::writeFile(cpp, "int main() {}\n");
        const QString folder = dir.filePath("src");
        QCOMPARE(LspServerTable::languageId(QStringLiteral("C/C++"), c), QStringLiteral("c"));
        QCOMPARE(LspServerTable::languageId(QStringLiteral("C/C++"), cpp), QStringLiteral("cpp"));
        QCOMPARE(LspServerTable::languageId(QStringLiteral("Python"), "x.py"), QStringLiteral("python"));
        QStringList command = LspServerTable::fallbackCommand(c, "c");
        QVERIFY(command.contains("-std=c17"));
        QVERIFY(command.contains("-I" + folder));
        QCOMPARE(command.last(), c);
        command = LspServerTable::fallbackCommand(cpp, "cpp");
        QVERIFY(command.contains("-std=c++17"));
        QVERIFY(!command.contains("-std=c17"));
        TestSupport::writeFile(dir.filePath("compile_flags.txt"), "-std=c99\n");
        QVERIFY(LspServerTable::fallbackCommand(c, "c").isEmpty());
        QFile::remove(dir.filePath("compile_flags.txt"));
        TestSupport::writeFile(dir.filePath("build/compile_commands.json"), "[]\n");
        QVERIFY(LspServerTable::fallbackCommand(c, "c").isEmpty());
    }

    void serverTable()
    {
        const QList<LspServerTable::Server> table = LspServerTable::standard();
        const int clangd = LspServerTable::serverFor(table, QStringLiteral("C/C++"));
        const int pylsp = LspServerTable::serverFor(table, QStringLiteral("Python"));
        QVERIFY(clangd >= 0 && pylsp >= 0);
        QCOMPARE(table.at(clangd).program, QStringLiteral("clangd"));
        QCOMPARE(table.at(pylsp).program, QStringLiteral("pylsp"));
        QCOMPARE(table.at(pylsp).package, QStringLiteral("python3-pylsp"));
        QCOMPARE(LspServerTable::serverFor(table, QStringLiteral("Plain Text")), -1);
    }

    void completionFilter()
    {
        const QList<CompletionPopup::Item> items = {
            {"printf(const char *, ...)", "int", "printf"}, {"Print", "", "Print"}, {"puts", "", "puts"}};
        QStringList names;
        for (const CompletionPopup::Item &item : CompletionPopup::filtered(items, "pri"))
            names.append(item.insert);
        // The same case first.
        QCOMPARE(names, QStringList({"printf", "Print"}));
        QCOMPARE(CompletionPopup::filtered(items, "").size(), 3);
        QVERIFY(CompletionPopup::filtered(items, "x").isEmpty());
    }

    void completionFromServer()
    {
        const QJsonObject result = QJsonDocument::fromJson(R"json({"isIncomplete":false,"items":[
            {"label":" printf(const char *restrict format, ...)","detail":"int","insertText":"printf","sortText":"2"},
            {"label":"pow(double, double)","textEdit":{"newText":"pow(${1:x})","range":{}},"sortText":"1"},
            {"label":"PI"}]})json").object();
        const QList<CompletionPopup::Item> items = CompletionPopup::fromServer(result);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).insert, QStringLiteral("pow"));
        QCOMPARE(items.at(1).label, QStringLiteral("printf(const char *restrict format, ...)"));
        QCOMPARE(items.at(1).detail, QStringLiteral("int"));
        QCOMPARE(items.at(1).insert, QStringLiteral("printf"));
        QCOMPARE(items.at(2).insert, QStringLiteral("PI"));
        // A bare list.
        QCOMPARE(CompletionPopup::fromServer(QJsonArray{QJsonObject{{"label", "x1"}}}).size(), 1);
    }

    void completionFromWords()
    {
        QStringList words;
        for (const CompletionPopup::Item &item :
             CompletionPopup::fromWords("int counter = 0; counter++; co 123abc 中文名;", {"int", "return"}, "co"))
            words.append(item.insert);
        QCOMPARE(words, QStringList({"counter", "int", "return", "中文名"}));
    }

    void countText()
    {
        QCOMPARE(DiagnosticsView::countText(2, 1), QStringLiteral("2 个错误，1 个警告"));
        QCOMPARE(DiagnosticsView::countText(0, 3), QStringLiteral("0 个错误，3 个警告"));
        QCOMPARE(DiagnosticsView::countText(0, 0), QString());
    }
};

VARN_TEST_MAIN(TestLspText)
#include "tst_lsptext.moc"
