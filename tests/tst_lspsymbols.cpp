// The tool bar's symbol list from a language server: the answer to
// documentSymbol read as the list's entries (both of its forms), and the
// list fed from a small server of the tests (lsp/fake_server.py) that
// answers from a table: asked once a batch of edits is sent and only while
// the list is on the screen, a late answer dropped, the list's own symbols
// back when the server goes away.
#include "document.h"
#include "languageservices.h"
#include "lspsymbols.h"
#include "mdichild.h"
#include "serversymbols.h"
#include "symbollist.h"
#include "testsupport.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// "line:column kind name depth", lines and columns from 1.
QStringList describe(const QVector<Symbols::Symbol> &symbols)
{
    QStringList list;
    for (const Symbols::Symbol &s : symbols)
        list << QStringLiteral("%1:%2 %3 %4 %5")
                    .arg(s.line + 1)
                    .arg(s.column + 1)
                    .arg(s.kind == Symbols::Kind::Class ? QStringLiteral("class") : QStringLiteral("fn"))
                    .arg(s.name)
                    .arg(s.depth);
    return list;
}

QJsonObject range(int line, int character)
{
    const QJsonObject at{{"line", line}, {"character", character}};
    return QJsonObject{{"start", at}, {"end", at}};
}

// A DocumentSymbol: its range starts a column before its name.
QJsonObject node(const QString &name, int kind, int line, int character, const QJsonArray &children = {})
{
    QJsonObject symbol{{"name", name},
                       {"kind", kind},
                       {"range", range(line, qMax(0, character - 1))},
                       {"selectionRange", range(line, character)}};
    if (!children.isEmpty())
        symbol.insert("children", children);
    return symbol;
}

// A SymbolInformation.
QJsonObject info(const QString &name, int kind, int line, int character, const QString &container = QString())
{
    QJsonObject symbol{{"name", name},
                       {"kind", kind},
                       {"location", QJsonObject{{"uri", "file:///x.py"}, {"range", range(line, character)}}}};
    if (!container.isNull())
        symbol.insert("containerName", container);
    return symbol;
}

QStringList items(const QComboBox *combo)
{
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i);
    return result;
}

// The protocol's kinds.
enum { Namespace = 3, Class = 5, Method = 6, Field = 8, Constructor = 9, Enum = 10, Function = 12, Variable = 13,
       Struct = 23 };

const char ownText[] = "def own():\n    pass\n# line three\n# line four\n# line five\n# line six\n";

} // namespace

class TestLspSymbols : public TestSupport::FolderTest
{
    Q_OBJECT

    // A table of one server, the fake one, for Python documents.
    QList<LspServerTable::Server> fakeTable(const QString &name, QJsonObject config)
    {
        config.insert("log", file(name + ".log"));
        const QString table = file(name + ".json");
        TestSupport::writeFile(table, QJsonDocument(config).toJson());
        LspServerTable::Server server;
        server.program = QStringLiteral("python3");
        server.arguments = QStringList{QStringLiteral(FAKE_SERVER), table};
        server.package = QStringLiteral("python3");
        server.languages = QStringList{QStringLiteral("Python")};
        return {server};
    }

    // How many messages of `method` the server got.
    int received(const QString &name, const QString &method)
    {
        int count = 0;
        QFile log(file(name + ".log"));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : log.readAll().split('\n')) {
            const QJsonDocument entry = QJsonDocument::fromJson(line);
            count += entry.isObject() && entry.object().value("method").toString() == method;
        }
        return count;
    }

    // A view of a Python document in the fake server, and the list on the
    // screen following it.
    struct Fixture
    {
        Fixture(TestLspSymbols *test, const QString &name, const QJsonObject &config)
            : services(test->fakeTable(name, config))
        {
            combo = new QComboBox(&bar);
            (new QVBoxLayout(&bar))->addWidget(combo);
            list = new SymbolList(combo, &bar);
            feed = new ServerSymbols(&services, list, &bar);
            // Named after a file not written: nothing on disk changes under it.
            child->newFileAt(test->file(name + ".py"));
            child->setPlainText(QString::fromLatin1(ownText));
            child->setLanguage(QStringLiteral("Python"));
            services.attach(child->documentModel());
            child->show();
            bar.show();
            list->follow(child);
        }
        ~Fixture()
        {
            list->follow(nullptr);
            delete child;
        }
        void append(const QString &text)
        {
            QTextCursor cursor(child->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(text);
        }
        LanguageServices services;
        QWidget bar;
        QComboBox *combo = nullptr;
        SymbolList *list = nullptr;
        ServerSymbols *feed = nullptr;
        MdiChild *child = new MdiChild;
    };

    // The server's symbols of ownText.
    static QJsonArray serverTable()
    {
        return QJsonArray{node("Shape", Class, 2, 2, QJsonArray{node("area", Method, 3, 4), node("side", Variable, 3, 9)}),
                          node("helper", Function, 4, 6)};
    }
    const QStringList serverItems{"class Shape", "  Shape.area()", "helper()"};
    const QStringList ownItems{"own()"};

private slots:
    void init() { TestSupport::clearAnswers(); }

    void fromResult_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QJsonArray>("result");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tree")
            << "::"
            << QJsonArray{node("ns", Namespace, 0, 10,
                               QJsonArray{node("Counter", Class, 1, 6,
                                               QJsonArray{node("Counter", Constructor, 3, 4), node("m", Field, 4, 8),
                                                          node("value", Method, 5, 8)}),
                                          node("free", Function, 7, 5)}),
                          node("Counter::set", Method, 9, 13), node("Point", Struct, 10, 7), node("Colour", Enum, 11, 11)}
            << QStringList{"2:7 class Counter 0", "4:5 fn Counter::Counter 1", "6:9 fn Counter::value 1", "8:6 fn free 0",
                           "10:14 fn Counter::set 0", "11:8 class Point 0"};
        QTest::newRow("nested classes")
            << "::"
            << QJsonArray{node("Outer", Class, 0, 6,
                               QJsonArray{node("Inner", Struct, 1, 11, QJsonArray{node("get", Method, 2, 12)})})}
            << QStringList{"1:7 class Outer 0", "2:12 class Outer::Inner 1", "3:13 fn Outer::Inner::get 2"};
        QTest::newRow("nothing inside a function")
            << "::"
            << QJsonArray{node("main", Function, 0, 4, QJsonArray{node("Local", Class, 1, 10), node("x", Variable, 2, 8)})}
            << QStringList{"1:5 fn main 0"};
        QTest::newRow("in the order of the lines")
            << "::" << QJsonArray{node("later", Function, 5, 0), node("first", Function, 1, 0)}
            << QStringList{"2:1 fn first 0", "6:1 fn later 0"};
        QTest::newRow("flat, Python")
            << "."
            << QJsonArray{info("main", Function, 6, 4, ""), info("Shape", Class, 1, 0), info("area", Function, 2, 4, "Shape"),
                          info("side", Variable, 3, 8, "Shape"), info("helper", Function, 4, 4, "other")}
            << QStringList{"2:1 class Shape 0", "3:5 fn Shape.area 1", "5:5 fn helper 0", "7:5 fn main 0"};
        QTest::newRow("flat, qualified container")
            << "::"
            << QJsonArray{info("Box", Class, 0, 6, "ns"), info("Lid", Class, 1, 10, "ns::Box"), info("open", Method, 2, 9, "ns::Box::Lid")}
            << QStringList{"1:7 class Box 0", "2:11 class Box::Lid 1", "3:10 fn Box::Lid::open 2"};
        QTest::newRow("none") << "::" << QJsonArray{} << QStringList{};
    }

    void fromResult()
    {
        QFETCH(QString, separator);
        QFETCH(QJsonArray, result);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(LspSymbols::fromResult(result, separator)), expected);
    }

    // A place at the start of a definition goes to its name in the line.
    void moveToNames_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("expected");
        QTest::newRow("at the def") << "    def area(self):" << "Shape.area" << 4 << 8;
        QTest::newRow("on the name already") << "def helper(x):" << "helper" << 4 << 4;
        QTest::newRow("a whole word") << "class Areas(area):" << "area" << 0 << 12;
        QTest::newRow("not in the line") << "# moved" << "gone" << 2 << 2;
    }

    void moveToNames()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(int, column);
        QFETCH(int, expected);
        Symbols::Symbol symbol;
        symbol.name = name;
        symbol.line = 7;
        symbol.column = column;
        QVector<Symbols::Symbol> symbols{symbol};
        LspSymbols::moveToNames(&symbols, [line](int number) { return number == 7 ? line : QString(); }, ".");
        QCOMPARE(symbols.first().column, expected);
    }

    // The server's names in the list, and choosing one goes to its name;
    // typing asks again once its batch is sent, not at every key.
    void serverSymbolsShown()
    {
        Fixture f(this, "shown", {{"documentSymbol", serverTable()}});
        QTRY_COMPARE_WITH_TIMEOUT(items(f.combo), serverItems, 10000);
        f.combo->activated(1);
        QCOMPARE(f.child->textCursor().blockNumber(), 3);
        QCOMPARE(f.child->textCursor().positionInBlock(), 4);
        QCOMPARE(f.combo->currentIndex(), 1);
        QCOMPARE(received("shown", "textDocument/documentSymbol"), 1);
        f.child->moveCursor(QTextCursor::End);
        QTest::keyClicks(f.child, "# more");
        QTRY_COMPARE_WITH_TIMEOUT(received("shown", "textDocument/documentSymbol"), 2, 10000);
        QCOMPARE(received("shown", "textDocument/didChange"), 1);
        QCOMPARE(items(f.combo), serverItems);
    }

    // Off the screen the list is not asked for; back on it, it is.
    void hiddenListNotAsked()
    {
        Fixture f(this, "hidden", {{"documentSymbol", serverTable()}});
        QTRY_COMPARE_WITH_TIMEOUT(items(f.combo), serverItems, 10000);
        f.bar.hide();
        f.append("# one\n");
        QTRY_COMPARE_WITH_TIMEOUT(received("hidden", "textDocument/didChange"), 1, 10000);
        // A question after the first change would come before the second.
        f.append("# two\n");
        QTRY_COMPARE_WITH_TIMEOUT(received("hidden", "textDocument/didChange"), 2, 10000);
        QCOMPARE(received("hidden", "textDocument/documentSymbol"), 1);
        f.bar.show();
        QTRY_COMPARE_WITH_TIMEOUT(received("hidden", "textDocument/documentSymbol"), 2, 10000);
        QCOMPARE(items(f.combo), serverItems);
    }

    // The answer about the text before an edit never shows; the text as it
    // is now is asked about then.
    void lateAnswerDropped()
    {
        Fixture f(this, "late",
                  {{"documentSymbol", serverTable()}, {"lateSymbols", QJsonArray{node("stale", Function, 1, 0)}}});
        QStringList seen;
        connect(f.combo->model(), &QAbstractItemModel::rowsInserted, this,
                [&seen, &f](const QModelIndex &, int first, int last) {
                    for (int i = first; i <= last; ++i)
                        seen << f.combo->itemText(i);
                });
        QTRY_COMPARE_WITH_TIMEOUT(received("late", "textDocument/documentSymbol"), 1, 10000);
        // The edit comes while the first question waits: its answer, about
        // the text before, is dropped and the text asked about again.
        f.append("# edited\n");
        QTRY_COMPARE_WITH_TIMEOUT(items(f.combo), serverItems, 10000);
        QCOMPARE(received("late", "textDocument/didChange"), 1);
        QCOMPARE(received("late", "textDocument/documentSymbol"), 2);
        QVERIFY2(!seen.contains("stale()"), qPrintable(seen.join(", ")));
    }

    // A server that ends, or the services switched off: the list's own
    // symbols; the server back: its symbols again.
    void serverGoneOwnSymbols()
    {
        Fixture f(this, "gone",
                  {{"documentSymbol", serverTable()}, {"crashOn", "CRASH"}, {"crashOnce", file("gone.crashed")}});
        QTRY_COMPARE_WITH_TIMEOUT(items(f.combo), serverItems, 10000);
        f.append("# CRASH\n");
        QTRY_COMPARE_WITH_TIMEOUT(items(f.combo), ownItems, 10000);
        QVERIFY(QFile::exists(file("gone.crashed")));
        // Started again a second later.
        QTRY_COMPARE_WITH_TIMEOUT(items(f.combo), serverItems, 10000);
        f.services.setEnabled(false);
        QTRY_COMPARE_WITH_TIMEOUT(items(f.combo), ownItems, 10000);
        f.services.setEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(items(f.combo), serverItems, 10000);
    }

    // A server without documentSymbol is not asked; the list is its own.
    void withoutCapabilityNotAsked()
    {
        Fixture f(this, "plain", {});
        QTRY_COMPARE_WITH_TIMEOUT(items(f.combo), ownItems, 10000);
        f.append("# edited\n");
        QTRY_COMPARE_WITH_TIMEOUT(received("plain", "textDocument/didChange"), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(f.services.hasServer(f.child->documentModel()), 10000);
        QCOMPARE(received("plain", "textDocument/documentSymbol"), 0);
        QCOMPARE(items(f.combo), ownItems);
    }
};

VARN_TEST_MAIN(TestLspSymbols)
#include "tst_lspsymbols.moc"
