// Find in files: the matching of a file's bytes, the names and folders it
// passes over, and the search from the 编辑 menu into the output pane, with
// its links, its last line and 停止.
#include "findinfiles.h"
#include "findinfilescontroller.h"
#include "findinfilesdialog.h"
#include "mainwindow.h"
#include "mdichild.h"
#include "outputwriter.h"
#include "testsupport.h"
#include "ui_findinfilesdialog.h"
#include "ui_mainwindow.h"

#include <QSettings>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTextBlock>
#include <QTextBrowser>

using TextSearch::Options;
using TextSearch::Query;

Q_DECLARE_METATYPE(TextSearch::Options)

namespace {

// "line:column:length" of each result, the column from 1.
QStringList places(const QVector<FindInFiles::Match> &matches)
{
    QStringList result;
    for (const FindInFiles::Match &m : matches)
        result << QStringLiteral("%1:%2:%3").arg(m.line).arg(m.column + 1).arg(m.length);
    return result;
}

Options options(bool caseSensitive, bool wholeWords = false, bool regularExpression = false)
{
    Options o;
    o.caseSensitive = caseSensitive;
    o.wholeWords = wholeWords;
    o.regularExpression = regularExpression;
    return o;
}

QString paneText(MainWindow &w)
{
    return w.ui->textBrowser->toPlainText();
}

QStringList paneLines(MainWindow &w)
{
    QStringList lines = paneText(w).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList paneLinks(MainWindow &w)
{
    QStringList result;
    for (QTextBlock b = w.ui->textBrowser->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString href = it.fragment().charFormat().anchorHref();
            if (!href.isEmpty())
                result << href;
        }
    }
    return result;
}

FindInFilesController *controller(MainWindow &w)
{
    return w.findChild<FindInFilesController *>();
}

// Waits for the search's last line in the pane.
bool waitForSearch(MainWindow &w)
{
    auto *finder = w.findChild<FindInFiles *>();
    auto *writer = w.findChild<OutputWriter *>();
    return QTest::qWaitFor([&] { return !finder->isRunning() && !writer->hasPending(); }, 60000);
}

} // namespace

class TestFindInFiles : public TestSupport::FolderTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { QSettings().clear(); }
    void cleanup() { TestSupport::clearAnswers(); }
    void matchLines_data();
    void matchLines();
    void lineNumbersAcrossPieces();
    void binary();
    void decodeLine();
    void excerpt();
    void names_data();
    void names();
    void skippedFolders();
    void linkTargets_data();
    void linkTargets();
    void searchFromMenu();
    void patterns();
    void openResult();
    void stopWithAction();
    void stopWithEscape();
    void newSearchStopsOld();
    void runTakesPane();
    void dialogRefuses();
    void browse();

private:
    QString tree;
};

void TestFindInFiles::initTestCase()
{
    tree = file(QStringLiteral("tree"));
    makeFile(QStringLiteral("tree/main.c"), "int main(void)\n{\n    return needle();\n}\n");
    makeFile(QStringLiteral("tree/sub/util.h"), "// header\r\nint Needle(void);\r\n");
    makeFile(QStringLiteral("tree/notes.txt"), "a needle and\nanother needle\n");
    makeFile(QStringLiteral("tree/image.bin"), QByteArray("needle\0\0\x01needle", 15));
    makeFile(QStringLiteral("tree/.git/config"), "needle = 1\n");
    makeFile(QStringLiteral("tree/node_modules/x/index.js"), "needle();\n");
}

void TestFindInFiles::matchLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("term");
    QTest::addColumn<Options>("opts");
    QTest::addColumn<QStringList>("expected");
    const QByteArray three = "alpha Beta\nbeta gamma\nno\n";
    QTest::newRow("ignoring case") << three << "beta" << options(false) << QStringList{"1:7:4", "2:1:4"};
    QTest::newRow("case counts") << three << "beta" << options(true) << QStringList{"2:1:4"};
    QTest::newRow("last line without line feed") << QByteArray("x\ny\nthe end") << "end" << options(false)
                                                 << QStringList{"3:5:3"};
    QTest::newRow("carriage returns") << QByteArray("a\r\nb end\r\n") << "end" << options(true) << QStringList{"2:3:3"};
    QTest::newRow("one result a line") << QByteArray("ab ab ab\n") << "ab" << options(true) << QStringList{"1:1:2"};
    QTest::newRow("whole word later in line") << QByteArray("cab ab\n") << "ab" << options(true, true)
                                              << QStringList{"1:5:2"};
    QTest::newRow("no whole word") << QByteArray("cab abc\n") << "ab" << options(true, true) << QStringList{};
    QTest::newRow("expression") << QByteArray("m_a = 1;\nx;\nm_bc;\n") << "m_\\w+" << options(true, false, true)
                                << QStringList{"1:1:3", "3:1:4"};
    QTest::newRow("expression never spans lines") << QByteArray("a\nb\n") << "a\\s*b" << options(true, false, true)
                                                  << QStringList{};
    QTest::newRow("utf-8") << QByteArray("naïve café\n") << QStringLiteral("café") << options(true)
                           << QStringList{"1:7:4"};
    QTest::newRow("latin-1 line") << QByteArray("ok\ncaf\xe9" " au lait\n") << QStringLiteral("café") << options(true)
                                  << QStringList{"2:1:4"};
    QTest::newRow("ascii term in latin-1 line") << QByteArray("\xe9t\xe9" " needle\n") << "needle" << options(false)
                                                << QStringList{"1:5:6"};
    QTest::newRow("kelvin sign ignoring case") << QByteArray("1 \xe2\x84\xaa" "elvin\n") << "kelvin" << options(false)
                                               << QStringList{"1:3:6"};
    QTest::newRow("long s ignoring case") << QByteArray("the \xc5\xbf" "un\n") << "sun" << options(false)
                                          << QStringList{"1:5:3"};
    QTest::newRow("empty term") << three << "" << options(false) << QStringList{};
    QTest::newRow("empty line ends") << QByteArray("\n\nx\n\n") << "x" << options(false) << QStringList{"3:1:1"};
}

void TestFindInFiles::matchLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, term);
    QFETCH(Options, opts);
    QFETCH(QStringList, expected);
    QCOMPARE(places(FindInFiles::matchBuffer(bytes, Query(term, opts))), expected);
}

// A file is searched a block at a time: the numbers go on from the block
// before.
void TestFindInFiles::lineNumbersAcrossPieces()
{
    QByteArray bytes;
    for (int i = 1; i <= 5000; ++i)
        bytes += (i % 1000 == 0 ? QByteArray("hit ") : QByteArray("miss ")) + QByteArray::number(i) + '\n';
    int lines = 0;
    const auto matches = FindInFiles::matchLines(bytes.constData(), bytes.size(), Query(QStringLiteral("HIT")), 101, &lines);
    QCOMPARE(lines, 5000);
    QCOMPARE(places(matches), (QStringList{"1100:1:3", "2100:1:3", "3100:1:3", "4100:1:3", "5100:1:3"}));
    QCOMPARE(matches.at(0).text, QStringLiteral("hit 1000"));
}

void TestFindInFiles::binary()
{
    QVERIFY(FindInFiles::isBinary(QByteArray("ab\0c", 4)));
    QVERIFY(!FindInFiles::isBinary(QByteArray("abc")));
    QByteArray late(9000, 'x');
    late[8500] = '\0';
    QVERIFY(!FindInFiles::isBinary(late));
    late[8000] = '\0';
    QVERIFY(FindInFiles::isBinary(late));
}

void TestFindInFiles::decodeLine()
{
    const QByteArray utf8 = "中文 ok";
    QCOMPARE(FindInFiles::decodeLine(utf8.constData(), utf8.size()), QStringLiteral("中文 ok"));
    // One bad byte: the whole line is Latin-1, every byte one character.
    const QByteArray mixed = "中" "\xff";
    QCOMPARE(FindInFiles::decodeLine(mixed.constData(), mixed.size()), QString::fromLatin1(mixed));
    // An overlong form is no UTF-8.
    const QByteArray overlong = "\xc0\xaf";
    QCOMPARE(FindInFiles::decodeLine(overlong.constData(), overlong.size()), QString::fromLatin1(overlong));
}

void TestFindInFiles::excerpt()
{
    const FindInFiles::Match indented = FindInFiles::excerpt(QStringLiteral("\t    x = y;"), 5, 1);
    QCOMPARE(indented.text, QStringLiteral("x = y;"));
    QCOMPARE(indented.textStart, 0);
    QCOMPARE(indented.column, 5);
    const QString longLine = QString(1000, QLatin1Char('a')) + QStringLiteral("HIT") + QString(1000, QLatin1Char('b'));
    const FindInFiles::Match cut = FindInFiles::excerpt(longLine, 1000, 3);
    QVERIFY(cut.text.size() < 300);
    QVERIFY(cut.text.startsWith(QStringLiteral("…")));
    QVERIFY(cut.text.endsWith(QStringLiteral("…")));
    QCOMPARE(cut.text.mid(cut.textStart, 3), QStringLiteral("HIT"));
}

void TestFindInFiles::names_data()
{
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("none: all") << "" << "anything" << true;
    QTest::newRow("first") << "*.c;*.h" << "main.c" << true;
    QTest::newRow("second") << "*.c;*.h" << "util.h" << true;
    QTest::newRow("other") << "*.c;*.h" << "notes.txt" << false;
    QTest::newRow("case counts") << "*.c" << "MAIN.C" << false;
    QTest::newRow("commas and blanks") << " *.txt, *.md " << "a.md" << true;
    QTest::newRow("whole name") << "*.c" << "main.cpp" << false;
    QTest::newRow("question mark") << "?.h" << "a.h" << true;
}

void TestFindInFiles::names()
{
    QFETCH(QString, patterns);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(FindInFiles::nameMatches(name, FindInFiles::parsePatterns(patterns)), matches);
}

void TestFindInFiles::skippedFolders()
{
    for (const char *name : {".git", ".svn", ".hg", "node_modules"})
        QVERIFY2(FindInFiles::skipsFolder(QString::fromLatin1(name)), name);
    for (const char *name : {"src", "git", ".github", "build"})
        QVERIFY2(!FindInFiles::skipsFolder(QString::fromLatin1(name)), name);
}

void TestFindInFiles::linkTargets_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/tmp/a.c";
    QTest::newRow("colons and blanks") << "/tmp/a:12:3/b c.c";
    QTest::newRow("chinese, percent, hash") << "/tmp/中文 %41#x.txt";
}

void TestFindInFiles::linkTargets()
{
    QFETCH(QString, path);
    FindInFiles::Match match;
    match.line = 12;
    match.column = 4;
    match.length = 6;
    const QString href = FindInFilesController::hrefFor(path, match);
    // As the pane hands a click on it back.
    const FindInFilesController::Target target =
        FindInFilesController::parseTarget(QUrl::fromPercentEncoding(QUrl(href).toString(QUrl::FullyEncoded).toUtf8()));
    QVERIFY(target.valid);
    QCOMPARE(target.path, path);
    QCOMPARE(target.line, 12);
    QCOMPARE(target.column, 4);
    QCOMPARE(target.length, 6);
    // The run's links are not a result's.
    QVERIFY(!FindInFilesController::parseTarget(QStringLiteral("main.cpp:3:4: error:")).valid);
}

// 编辑 → 在文件中查找 with the document's folder: the text files' lines, not
// the binary file's nor those under .git and node_modules, then the count.
void TestFindInFiles::searchFromMenu()
{
    MainWindow w;
    w.show();
    TestSupport::dropFile(w, tree + QStringLiteral("/main.c"));
    QVERIFY(TestSupport::activeDocument(w));
    QAction *entry = TestSupport::menuEntry(w.ui->menu_edit, QStringLiteral("在文件中查找"));
    QVERIFY(entry);
    QCOMPARE(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    QString folderShown;
    TestSupport::whenModal([&](QWidget *widget) {
        auto *dialog = qobject_cast<FindInFilesDialog *>(widget);
        QVERIFY(dialog);
        folderShown = dialog->ui->lineEdit_folder->text();
        dialog->ui->lineEdit_term->setText(QStringLiteral("needle"));
        dialog->ui->checkBox_caseSensitive->setChecked(false);
        dialog->accept();
    });
    entry->trigger();
    QCOMPARE(TestSupport::pendingAnswers(), 0);
    QCOMPARE(folderShown, tree);
    QVERIFY(w.ui->textBrowser->isVisible());
    QVERIFY(waitForSearch(w));
    const QStringList lines = paneLines(w);
    QCOMPARE(lines.mid(1, lines.size() - 2),
             (QStringList{"main.c:3: return needle();", "notes.txt:1: a needle and", "notes.txt:2: another needle",
                          "sub/util.h:2: int Needle(void);"}));
    QVERIFY2(lines.last().startsWith(QStringLiteral("找到 4 行，在 3 个文件中（搜索了 3 个文件，跳过了 1 个二进制文件，用时 ")),
             qPrintable(lines.last()));
    QVERIFY(lines.last().endsWith(QStringLiteral(" 秒）")));
    QCOMPARE(paneLinks(w).size(), 4);
    QVERIFY(!w.ui->action_stop->isEnabled());
}

void TestFindInFiles::patterns()
{
    MainWindow w;
    FindInFiles::Request request;
    request.folder = tree;
    request.patterns = FindInFiles::parsePatterns(QStringLiteral("*.c;*.h"));
    request.query = Query(QStringLiteral("needle"), options(true));
    controller(w)->start(request);
    QVERIFY(waitForSearch(w));
    const QStringList lines = paneLines(w);
    QCOMPARE(lines.mid(1, lines.size() - 2), QStringList{"main.c:3: return needle();"});
    QVERIFY2(lines.last().startsWith(QStringLiteral("找到 1 行，在 1 个文件中（搜索了 2 个文件，用时 ")),
             qPrintable(lines.last()));

    // Beyond the list's limit the lines are counted, not listed.
    request.patterns.clear();
    request.query = Query(QStringLiteral("needle"));
    request.listLimit = 2;
    controller(w)->start(request);
    QVERIFY(waitForSearch(w));
    const QStringList cut = paneLines(w);
    QCOMPARE(cut.size(), 5);
    QCOMPARE(cut.at(3), QStringLiteral("只列出前 2 行，其余的只计数，仍在查找……"));
    QVERIFY2(cut.last().startsWith(QStringLiteral("找到 4 行，在 3 个文件中")), qPrintable(cut.last()));
    QVERIFY2(cut.last().endsWith(QStringLiteral("；只列出了前 2 行")), qPrintable(cut.last()));
}

// A click on a result opens its file with the match selected.
void TestFindInFiles::openResult()
{
    MainWindow w;
    w.show();
    FindInFiles::Request request;
    request.folder = tree;
    request.patterns = QStringList{QStringLiteral("*.h")};
    request.query = Query(QStringLiteral("needle"), options(false));
    controller(w)->start(request);
    QVERIFY(waitForSearch(w));
    const QStringList targets = paneLinks(w);
    QCOMPARE(targets.size(), 1);
    QVERIFY(!TestSupport::activeDocument(w));
    emit w.ui->textBrowser->anchorClicked(QUrl(targets.at(0)));
    MdiChild *child = TestSupport::activeDocument(w);
    QVERIFY(child);
    QCOMPARE(QFileInfo(child->path).canonicalFilePath(), QFileInfo(tree + QStringLiteral("/sub/util.h")).canonicalFilePath());
    QCOMPARE(child->textCursor().selectedText(), QStringLiteral("Needle"));
    QCOMPARE(child->textCursor().block().blockNumber(), 1);
    // Again: the same window, not a second one.
    emit w.ui->textBrowser->anchorClicked(QUrl(targets.at(0)));
    QCOMPARE(w.ui->mdiArea->subWindowList().size(), 1);
}

namespace {

// A folder whose search takes long: a file of text that goes on for
// gigabytes (a hole: no disk, no time to make).
QString slowTree(TestSupport::FolderTest *, const QString &root)
{
    const QString path = root + QStringLiteral("/slow/big.txt");
    if (!QFileInfo::exists(path)) {
        TestSupport::writeFile(path, QByteArray(9000, 'x') + "\nneedle\n");
        TestSupport::resizeFile(path, qint64(64) * 1024 * 1024 * 1024);
        TestSupport::writeFile(root + QStringLiteral("/slow/a.txt"), "needle\n");
    }
    return root + QStringLiteral("/slow");
}

} // namespace

void TestFindInFiles::stopWithAction()
{
    MainWindow w;
    FindInFiles::Request request;
    request.folder = slowTree(this, dir.path());
    request.query = Query(QStringLiteral("needle"));
    controller(w)->start(request);
    QVERIFY(controller(w)->isSearching());
    QVERIFY(w.ui->action_stop->isEnabled());
    w.ui->action_stop->trigger();
    QVERIFY(waitForSearch(w));
    QVERIFY2(paneLines(w).last().startsWith(QStringLiteral("已停止：")), qPrintable(paneLines(w).last()));
    QVERIFY(!w.ui->action_stop->isEnabled());
}

void TestFindInFiles::stopWithEscape()
{
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    FindInFiles::Request request;
    request.folder = slowTree(this, dir.path());
    request.query = Query(QStringLiteral("needle"));
    controller(w)->start(request);
    w.ui->textBrowser->setFocus();
    QTest::keyClick(w.ui->textBrowser, Qt::Key_Escape);
    QVERIFY(waitForSearch(w));
    QVERIFY2(paneLines(w).last().startsWith(QStringLiteral("已停止：")), qPrintable(paneLines(w).last()));
}

// The second search stops the first: the pane holds only its own.
void TestFindInFiles::newSearchStopsOld()
{
    MainWindow w;
    FindInFiles::Request slow;
    slow.folder = slowTree(this, dir.path());
    slow.query = Query(QStringLiteral("needle"));
    controller(w)->start(slow);
    FindInFiles::Request quick;
    quick.folder = tree;
    quick.patterns = QStringList{QStringLiteral("*.c")};
    quick.query = Query(QStringLiteral("return"));
    controller(w)->start(quick);
    QVERIFY(waitForSearch(w));
    QTest::qWait(50);
    const QStringList lines = paneLines(w);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).contains(QStringLiteral("“return”")));
    QCOMPARE(lines.at(1), QStringLiteral("main.c:3: return needle();"));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("找到 1 行")));
}

// A run empties the pane for its output: the search that wrote there stops.
void TestFindInFiles::runTakesPane()
{
    MainWindow w;
    FindInFiles::Request request;
    request.folder = slowTree(this, dir.path());
    request.query = Query(QStringLiteral("needle"));
    controller(w)->start(request);
    w.findChild<OutputWriter *>()->clear();
    QVERIFY(QTest::qWaitFor([&] { return !controller(w)->isSearching(); }, 60000));
}

// No term, a bad expression or a missing folder: the dialog says so and stays.
void TestFindInFiles::dialogRefuses()
{
    FindInFilesDialog dialog;
    FindInFiles::Request request;
    request.folder = tree;
    dialog.setRequest(request);
    dialog.show();
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.ui->label_message->text().isEmpty());
    dialog.ui->lineEdit_term->setText(QStringLiteral("a("));
    dialog.ui->checkBox_regularExpression->setChecked(true);
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.ui->label_message->text().startsWith(QStringLiteral("正则表达式有误")));
    dialog.ui->checkBox_regularExpression->setChecked(false);
    dialog.ui->lineEdit_folder->setText(tree + QStringLiteral("/missing"));
    dialog.accept();
    QVERIFY(dialog.isVisible());
    dialog.ui->lineEdit_folder->setText(tree + QStringLiteral("/main.c"));
    dialog.accept();
    QVERIFY(dialog.isVisible());
    dialog.ui->lineEdit_folder->setText(tree);
    dialog.accept();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// "浏览" chooses the folder in a folder dialog.
void TestFindInFiles::browse()
{
    FindInFilesDialog dialog;
    FindInFiles::Request request;
    request.folder = dir.path();
    dialog.setRequest(request);
    TestSupport::whenModal([this](QWidget *widget) { TestSupport::chooseFile(widget, tree + QStringLiteral("/sub")); });
    dialog.ui->pushButton_browse->click();
    QCOMPARE(TestSupport::pendingAnswers(), 0);
    QCOMPARE(dialog.ui->lineEdit_folder->text(), tree + QStringLiteral("/sub"));
    QCOMPARE(dialog.request().folder, tree + QStringLiteral("/sub"));
}

VARN_TEST_MAIN(TestFindInFiles)
#include "tst_findinfiles.moc"
