// The symbol list's finders, as tables of texts and the symbols found in
// them: "line:column kind name" each.
#include "languages.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "symbollist.h"
#include "splitview.h"
#include "symbols.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QTextBlock>

namespace {

QString describe(const Symbols::Symbol &s)
{
    const char *kind = s.kind == Symbols::Kind::Class ? "class" : s.kind == Symbols::Kind::Heading ? "h" : "fn";
    return QStringLiteral("%1:%2 %3%4 %5")
        .arg(s.line + 1)
        .arg(s.column + 1)
        .arg(QString::fromLatin1(kind))
        .arg(s.kind == Symbols::Kind::Heading ? QString::number(s.depth + 1) : QString())
        .arg(s.name);
}

QStringList describe(const QVector<Symbols::Symbol> &symbols)
{
    QStringList result;
    for (const Symbols::Symbol &s : symbols)
        result << describe(s);
    return result;
}

} // namespace

class TestSymbols : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    void cpp_data();
    void cpp();
    void otherLanguages_data();
    void otherLanguages();
    void symbolAt();
    void chooseMovesCursor();
    void followsEdits();
    void givenSymbols();
    void longDocumentWhenOpened();
    void splitViewInUse();
};

void TestSymbols::cpp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("function") << "int main(int argc, char **argv)\n{\n    return 0;\n}\n" << QStringList{"1:5 fn main"};
    QTest::newRow("declaration only") << "int f(int);\nvoid g();\n" << QStringList{};
    QTest::newRow("class with members")
        << "class Counter : public QObject\n{\npublic:\n    int value() const { return m; }\n    void set(int v);\n};\n"
        << QStringList{"1:7 class Counter", "4:9 fn Counter::value"};
    QTest::newRow("out of line member") << "void Counter::set(int v)\n{\n    m = v;\n}\n" << QStringList{"1:6 fn Counter::set"};
    QTest::newRow("namespace") << "namespace a {\nnamespace {\nvoid f() {}\n}\n}\n" << QStringList{"3:6 fn f"};
    QTest::newRow("namespace with a macro") << "namespace std _GLIBCXX_VISIBILITY(default)\n{\ntemplate<typename T> class shared_ptr {\n};\n}\n"
                                            << QStringList{"3:28 class shared_ptr"};
    QTest::newRow("extern C") << "extern \"C\" {\nint g(void) { return 1; }\n}\n" << QStringList{"2:5 fn g"};
    QTest::newRow("in a comment") << "/* void f() { } */\n// void g() {\nvoid h() {}\n" << QStringList{"3:6 fn h"};
    QTest::newRow("in a string") << "const char *s = \"void f() {\";\nvoid h() {}\n" << QStringList{"2:6 fn h"};
    QTest::newRow("raw string") << "auto s = R\"x(void f() { )\" } )x\";\nvoid h() {}\n" << QStringList{"2:6 fn h"};
    QTest::newRow("braces in char literals") << "char a = '{';\nvoid h() { char b = '}'; }\nvoid i() {}\n"
                                             << QStringList{"2:6 fn h", "3:6 fn i"};
    QTest::newRow("preprocessor") << "#define F(x) { x }\n#if 0\n#endif\nvoid h() {}\n" << QStringList{"4:6 fn h"};
    QTest::newRow("nothing inside bodies") << "void h() {\n    if (x) {\n        g();\n    }\n    auto l = [](int) { };\n}\n"
                                           << QStringList{"1:6 fn h"};
    QTest::newRow("initializer is no function") << "int a[] = {1, 2};\nstatic auto l = [](int) { return 1; };\n"
                                                << QStringList{};
    QTest::newRow("constructor with initializers")
        << "Foo::Foo(int x)\n    : a(x), b{x}\n{\n}\nvoid after() {}\n" << QStringList{"1:1 fn Foo::Foo", "5:6 fn after"};
    QTest::newRow("destructor and operators")
        << "Foo::~Foo() {}\nbool operator==(const A &, const A &) { return true; }\nvoid Foo::operator()(int) {}\n"
        << QStringList{"1:1 fn Foo::~Foo", "2:6 fn operator==", "3:6 fn Foo::operator()"};
    QTest::newRow("template class and function")
        << "template <typename T> class Box {\n};\ntemplate <class T>\nT get(T t) { return t; }\n"
        << QStringList{"1:29 class Box", "4:3 fn get"};
    QTest::newRow("exported class name") << "class Q_CORE_EXPORT QString : public Base\n{\n};\n" << QStringList{"1:21 class QString"};
    QTest::newRow("struct and enum") << "struct Point { int x; };\nenum class Colour { Red };\n" << QStringList{"1:8 class Point"};
    QTest::newRow("macro line before") << "Q_DECLARE_METATYPE(Foo)\nvoid after() {}\n" << QStringList{"2:6 fn after"};
    QTest::newRow("qualifiers") << "int Foo::get() const noexcept override {\n}\nauto f() -> int {\n}\n"
                                << QStringList{"1:5 fn Foo::get", "3:6 fn f"};
}

void TestSymbols::cpp()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(Symbols::find(Languages::cpp, text)), expected);
}

void TestSymbols::otherLanguages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("python") << "Python"
                            << "import os\nclass Shape:\n    def area(self):\n        pass\n\nasync def main():\n    x = 1\n"
                            << QStringList{"2:7 class Shape", "3:9 fn Shape.area", "6:11 fn main"};
    QTest::newRow("python docstring") << "Python" << "\"\"\"\ndef not_me():\n\"\"\"\ndef me():\n    pass\n"
                                      << QStringList{"4:5 fn me"};
    QTest::newRow("java") << "Java"
                          << "@Deprecated\npublic class Main extends Base implements Runnable {\n"
                             "    @Override\n    public void run() throws Exception {\n        if (x) { }\n    }\n"
                             "    interface Inner { void f(); }\n}\n"
                          << QStringList{"2:14 class Main", "4:17 fn Main::run", "7:15 class Main::Inner"};
    QTest::newRow("shell") << "Bash" << "#!/bin/sh\nbuild() {\n  make\n}\nfunction clean {\n  rm -f x\n}\necho done\n"
                           << QStringList{"2:1 fn build", "5:10 fn clean"};
    QTest::newRow("markdown") << "Markdown"
                              << "# Title\n\nText\n## Part one ##\n```\n# not a heading\n```\nSetext\n======\n"
                              << QStringList{"1:3 h1 Title", "4:4 h2 Part one", "8:1 h1 Setext"};
    QTest::newRow("no rules") << "INI Files" << "[a]\nb=c\n" << QStringList{};
}

void TestSymbols::otherLanguages()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(Symbols::find(language, text)), expected);
}

void TestSymbols::symbolAt()
{
    const QVector<Symbols::Symbol> symbols = Symbols::cLike(QStringLiteral("\nvoid a() {\n}\n\nvoid b() {\n}\n"));
    QCOMPARE(symbols.size(), 2);
    QCOMPARE(Symbols::symbolAt(symbols, 0), -1);
    QCOMPARE(Symbols::symbolAt(symbols, 1), 0);
    QCOMPARE(Symbols::symbolAt(symbols, 3), 0);
    QCOMPARE(Symbols::symbolAt(symbols, 4), 1);
    QCOMPARE(Symbols::symbolAt(symbols, 99), 1);
}

namespace {

QComboBox *symbolCombo(MainWindow &w)
{
    return w.ui->mainToolBar->findChild<QComboBox *>(QStringLiteral("comboBox_symbols"));
}

QStringList items(QComboBox *combo)
{
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i);
    return result;
}

} // namespace

// The tool bar's list holds the document's functions; choosing one puts the
// cursor on its name, and the list then shows it.
void TestSymbols::chooseMovesCursor()
{
    MainWindow w;
    // Wide enough for the whole tool bar.
    w.resize(1600, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TestSupport::dropFile(w, makeFile(QStringLiteral("a.cpp"), "int first()\n{\n    return 1;\n}\n\nclass Box\n{\n    int second() { return 2; }\n};\n"));
    MdiChild *child = TestSupport::activeDocument(w);
    QVERIFY(child);
    QComboBox *combo = symbolCombo(w);
    QVERIFY(combo);
    QTRY_COMPARE(items(combo), (QStringList{"first()", "class Box", "  Box::second()"}));
    combo->activated(2);
    QCOMPARE(child->textCursor().blockNumber(), 7);
    QCOMPARE(child->textCursor().positionInBlock(), 8);
    QCOMPARE(combo->currentIndex(), 2);
    // Moving the cursor shows the symbol it is in.
    QTextCursor cursor = child->textCursor();
    cursor.setPosition(child->document()->findBlockByNumber(2).position());
    child->setTextCursor(cursor);
    QCOMPARE(combo->currentIndex(), 0);
}

// An edit shows in the list a while later; another document has its own.
void TestSymbols::followsEdits()
{
    MainWindow w;
    // Wide enough for the whole tool bar.
    w.resize(1600, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TestSupport::dropFile(w, makeFile(QStringLiteral("b.py"), "def one():\n    pass\n"));
    MdiChild *child = TestSupport::activeDocument(w);
    QVERIFY(child);
    QComboBox *combo = symbolCombo(w);
    QTRY_COMPARE(items(combo), QStringList{"one()"});
    QTextCursor cursor(child->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\ndef two():\n    pass\n"));
    QTRY_COMPARE(items(combo), (QStringList{"one()", "two()"}));
    TestSupport::dropFile(w, makeFile(QStringLiteral("c.md"), "# Top\n\n## Below\n"));
    QTRY_COMPARE(items(combo), (QStringList{"Top", "  Below"}));
    TestSupport::dropFile(w, makeFile(QStringLiteral("d.ini"), "[x]\n"));
    QTRY_VERIFY(items(combo).isEmpty());
    QVERIFY(!combo->isEnabled());
}

// Symbols another source gives (a language server) take the place of the
// editor's own.
void TestSymbols::givenSymbols()
{
    MainWindow w;
    // Wide enough for the whole tool bar.
    w.resize(1600, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TestSupport::dropFile(w, makeFile(QStringLiteral("e.cpp"), "void own() {}\n\nvoid other() {}\n"));
    MdiChild *child = TestSupport::activeDocument(w);
    QComboBox *combo = symbolCombo(w);
    QTRY_COMPARE(items(combo), (QStringList{"own()", "other()"}));
    auto *list = w.findChild<SymbolList *>();
    QVERIFY(list);
    Symbols::Symbol given;
    given.name = QStringLiteral("fromServer");
    given.line = 2;
    list->setSymbols(child->document(), {given});
    QCOMPARE(items(combo), QStringList{"fromServer()"});
    combo->activated(0);
    QCOMPARE(child->textCursor().blockNumber(), 2);
    list->clearSymbols(child->document());
    QTRY_COMPARE(items(combo), (QStringList{"own()", "other()"}));
}

// A long document's symbols are not looked for after every edit, only when
// the list is opened; the list holds a bounded number of them.
void TestSymbols::longDocumentWhenOpened()
{
    MainWindow w;
    w.resize(1600, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ui->action_new->trigger();
    MdiChild *child = TestSupport::activeDocument(w);
    QVERIFY(child);
    QString text;
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
        text += QStringLiteral("int function%1(int x)\n{\n    return x + %1;\n}\n\n").arg(i);
    child->setLanguage(Languages::cpp);
    child->setPlainText(text);
    QComboBox *combo = symbolCombo(w);
    QTest::qWait(1000);
    QCOMPARE(combo->count(), 0);
    QVERIFY(combo->isEnabled());
    QTest::mouseClick(combo, Qt::LeftButton);
    QTRY_VERIFY(combo->count() > 0);
    combo->hidePopup();
    QCOMPARE(combo->count(), 5001);
    QCOMPARE(combo->itemText(0), QStringLiteral("function0()"));
    QVERIFY(combo->itemText(5000).startsWith(QStringLiteral("……还有 ")));
}

// Split, the list follows the view in use: its cursor's symbol is shown,
// choosing one moves that view's cursor, and after the split ends the list
// still follows the document.
void TestSymbols::splitViewInUse()
{
    MainWindow w;
    w.resize(1600, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    TestSupport::dropFile(w, makeFile(QStringLiteral("s.cpp"), "int first()\n{\n    return 1;\n}\n\nint second()\n{\n    return 2;\n}\n"));
    MdiChild *first = TestSupport::activeDocument(w);
    QVERIFY(first);
    QComboBox *combo = symbolCombo(w);
    QTRY_COMPARE(items(combo), (QStringList{"first()", "second()"}));
    w.ui->action_splitSideBySide->trigger();
    SplitView *split = SplitView::of(w.ui->mdiArea->currentSubWindow());
    QVERIFY(split);
    MdiChild *second = split->second();
    split->switchView();
    QCOMPARE(TestSupport::activeDocument(w), second);
    QTRY_COMPARE(items(combo), (QStringList{"first()", "second()"}));
    QTextCursor cursor(second->document()->findBlockByNumber(7));
    second->setTextCursor(cursor);
    QCOMPARE(combo->currentIndex(), 1);
    combo->activated(0);
    QCOMPARE(second->textCursor().blockNumber(), 0);
    QCOMPARE(first->textCursor().blockNumber(), 0);
    first->setTextCursor(QTextCursor(first->document()->findBlockByNumber(7)));
    QCOMPARE(combo->currentIndex(), 0);
    w.ui->action_splitSideBySide->trigger();
    QVERIFY(!SplitView::of(w.ui->mdiArea->currentSubWindow()));
    QTRY_COMPARE(items(combo), (QStringList{"first()", "second()"}));
    first->setTextCursor(QTextCursor(first->document()->findBlockByNumber(7)));
    QCOMPARE(combo->currentIndex(), 1);
}

VARN_TEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
