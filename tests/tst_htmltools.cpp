// The HTML tools and the export as the user reaches them: the tool-bar
// actions and the heading box on the active document, and "导出HTML".
#include "mainwindow.h"
#include "mdichild.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCodec>
#include <QTimer>
#include <QTemporaryDir>

class TestHtmlTools : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    MainWindow *w = nullptr;
    MdiChild *child = nullptr;

    void selectAllOf(const QString &text)
    {
        child->setPlainText(text);
        child->selectAll();
    }
    QLineEdit *commandLine() { return w->ui->mainToolBar->findChild<QLineEdit *>(); }
    QString status() { return w->ui->statusBar->findChildren<QLabel *>().at(0)->text(); }
    // Chooses an existing file from the dialog's own event loop, where the
    // dialog's question whether to replace it can be answered in turn.
    static void chooseLater(QWidget *dialog, const QString &path)
    {
        QTimer::singleShot(0, dialog, [dialog, path] { TestSupport::chooseFile(dialog, path); });
    }

private slots:
    void init()
    {
        w = new MainWindow;
        w->show();
        w->ui->action_new->trigger();
        child = qobject_cast<MdiChild *>(w->ui->mdiArea->currentSubWindow()->widget());
    }

    void cleanup()
    {
        TestSupport::clearAnswers();
        delete w;
    }

    void actionsRewriteTheSelection_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("p") << "action_p" << "" << "a\n\nb" << "<p>a</p>\n<p>b</p>";
        QTest::newRow("br") << "action_br" << "" << "gone" << "<br>";
        QTest::newRow("b") << "action_b" << "" << "x" << "<b>x</b>";
        QTest::newRow("tr") << "action_tr" << "" << "x" << "<tr>x</tr>";
        QTest::newRow("td") << "action_td" << "" << "x" << "<td>x</td>";
        QTest::newRow("div") << "action_div" << " id=d" << "x" << "<div id=d>x</div>";
        QTest::newRow("a") << "action_a" << "href=u" << "x" << "<a href=u>x</a>";
        QTest::newRow("img") << "action_img" << "p.png" << "x" << "<img src=\"p.png\">";
        QTest::newRow("deleteTag") << "action_deleteTag" << "" << "<i>a</i> b" << "a b";
        QTest::newRow("deleteBR") << "action_deleteBR" << "" << "a\nb" << "ab";
        QTest::newRow("only empty lines stay selected") << "action_p" << "" << "\n\n" << "\n\n";
    }

    void actionsRewriteTheSelection()
    {
        QFETCH(QString, action);
        QFETCH(QString, attributes);
        QFETCH(QString, text);
        selectAllOf(text);
        commandLine()->setText(attributes);
        w->findChild<QAction *>(action)->trigger();
        QTEST(child->toPlainText(), "result");
        // One undo step takes it back.
        if (child->toPlainText() != text) {
            child->undo();
            QCOMPARE(child->toPlainText(), text);
        }
    }

    // The document's own tool operations, as the main window's slots
    // reach them.
    void documentOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("insertP") << "insertP" << "a<br>b" << "<p>a</p>\n<p>b</p>";
        QTest::newRow("insertH") << "insertH" << "a" << "<h4>a</h4>";
        QTest::newRow("insertBR") << "insertBR" << "gone" << "<br>";
        QTest::newRow("insertB") << "insertB" << "x\ny" << "<b>x\ny</b>";
        QTest::newRow("insertTR") << "insertTR" << "x" << "<tr>x</tr>";
        QTest::newRow("insertTD") << "insertTD" << "x" << "<td>x</td>";
        QTest::newRow("insertDIV") << "insertDIV" << "x" << "<div id=d>x</div>";
        QTest::newRow("insertA") << "insertA" << "x" << "<a id=d>x</a>";
        QTest::newRow("insertImg") << "insertImg" << "x" << "<img src=\" id=d\">";
        QTest::newRow("deleteTag") << "deleteTag" << "<i>a</i> b" << "a b";
        QTest::newRow("deleteBR") << "deleteBR" << "a\nb" << "ab";
    }

    void documentOperations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, text);
        selectAllOf(text);
        const QString attributes = QStringLiteral(" id=d");
        if (operation == "insertP")
            child->insertP();
        else if (operation == "insertH")
            child->insertH("h4");
        else if (operation == "insertBR")
            child->insertBR();
        else if (operation == "insertB")
            child->insertB();
        else if (operation == "insertTR")
            child->insertTR();
        else if (operation == "insertTD")
            child->insertTD();
        else if (operation == "insertDIV")
            child->insertDIV(attributes);
        else if (operation == "insertA")
            child->insertA(attributes.mid(1));
        else if (operation == "insertImg")
            child->insertImg(attributes);
        else if (operation == "deleteTag")
            child->deleteTag();
        else
            child->deleteBR();
        QTEST(child->toPlainText(), "result");
    }

    void headingBox()
    {
        auto *box = w->ui->mainToolBar->findChild<QComboBox *>();
        selectAllOf("a\nb");
        box->setCurrentText("h2");
        QCOMPARE(child->toPlainText(), QStringLiteral("<h2>a</h2>\n<h2>b</h2>"));
        child->selectAll();
        box->setCurrentText("h2"); // already current: no signal, nothing inserted
        QCOMPARE(child->toPlainText(), QStringLiteral("<h2>a</h2>\n<h2>b</h2>"));
    }

    void withoutDocumentNothingHappens()
    {
        w->ui->mdiArea->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const char *name : {"action_p", "action_br", "action_b", "action_tr", "action_td", "action_div",
                                 "action_a", "action_img", "action_deleteTag", "action_deleteBR",
                                 "action_exportHTML"})
            w->findChild<QAction *>(name)->trigger();
        w->ui->mainToolBar->findChild<QComboBox *>()->setCurrentText("h3");
        QCOMPARE(TestSupport::pendingAnswers(), 0);
    }

    void exportWritesThePage()
    {
        const QString doc = dir.filePath("notes.old.txt");
        TestSupport::writeFile(doc, "Title \xe4\xb8\xad\xe6\x96\x87\n<b>a</b> & b\n");
        delete w;
        w = new MainWindow;
        w->show();
        TestSupport::dropFile(*w, doc);
        child = TestSupport::activeDocument(*w);
        // The page is UTF-8, as it says, whatever the locale's encoding.
        QTextCodec *locale = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
        const auto restore = qScopeGuard([locale] { QTextCodec::setCodecForLocale(locale); });

        QString proposed;
        TestSupport::whenModal([&](QWidget *d) {
            proposed = qobject_cast<QFileDialog *>(d)->selectedFiles().value(0);
            TestSupport::chooseFile(d, dir.filePath("page.html"));
        });
        w->ui->action_exportHTML->trigger();
        QCOMPARE(proposed, dir.filePath("notes.htm"));
        QCOMPARE(status(), QStringLiteral("导出：page.htm"));
        const QByteArray page = TestSupport::readFile(dir.filePath("page.html"));
        QVERIFY(page.contains("<title>page</title>"));
        QVERIFY(page.contains("<head>\n<meta charset='utf-8'>\n"));
        QVERIFY2(page.endsWith("<body>\n<h1>Title \xe4\xb8\xad\xe6\x96\x87</h1>\n<p>&lt;b&gt;a&lt;/b&gt; &amp; b</p>\n"
                               "<p></p>\n</body>\n</html>"),
                 page.constData());
        // The document itself is as it was.
        QCOMPARE(child->path, doc);
        QVERIFY(!child->isWindowModified());

        // A target that cannot be written: the warning, and the status stays.
        QString warning;
        TestSupport::whenModal([&](QWidget *d) { TestSupport::chooseFile(d, dir.filePath("missing/x.htm")); });
        TestSupport::answerMessageBox("OK", &warning);
        w->ui->action_exportHTML->trigger();
        QVERIFY(warning.startsWith(QStringLiteral("错误| %1:\n").arg(dir.filePath("missing/x.htm"))));
        QCOMPARE(status(), QStringLiteral("导出：page.htm"));

        // Cancelled: nothing.
        TestSupport::whenModal(TestSupport::rejectDialog);
        w->ui->action_exportHTML->trigger();
        QCOMPARE(status(), QStringLiteral("导出：page.htm"));
    }

    // The export never offers to write over its own document, and asks when
    // the user picks that file all the same, by its name or through a link.
    void exportOverTheDocumentAsks()
    {
        const QString doc = dir.filePath("index.htm");
        const QByteArray source = "<p>source</p>\n";
        TestSupport::writeFile(doc, source);
        const QString link = dir.filePath("link.htm");
        QVERIFY(QFile::link(doc, link));
        TestSupport::dropFile(*w, doc);
        child = TestSupport::activeDocument(*w);
        const QString before = status();

        QString proposed;
        TestSupport::whenModal([&](QWidget *d) {
            proposed = qobject_cast<QFileDialog *>(d)->selectedFiles().value(0);
            chooseLater(d, doc);
        });
        TestSupport::answerMessageBox("Yes"); // the file dialog's own "replace it?"
        QString question, defaultAnswer;
        TestSupport::whenModal([&](QWidget *box) {
            question = TestSupport::messageText(box);
            defaultAnswer = qobject_cast<QMessageBox *>(box)->defaultButton()->text();
            qobject_cast<QMessageBox *>(box)->defaultButton()->click(); // Enter
        });
        w->ui->action_exportHTML->trigger();
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QCOMPARE(proposed, dir.filePath("index-export.htm"));
        QCOMPARE(question, QStringLiteral("“index.htm”就是正在导出的文档，导出会用网页覆盖它的内容，是否继续？"));
        QCOMPARE(defaultAnswer, QStringLiteral("否"));
        QCOMPARE(TestSupport::readFile(doc), source);
        QCOMPARE(status(), before);

        // Through a link, answered "是": the page replaces the file.
        TestSupport::whenModal([&](QWidget *d) { chooseLater(d, link); });
        TestSupport::answerMessageBox("Yes");
        TestSupport::answerMessageBox(QStringLiteral("是"), &question);
        w->ui->action_exportHTML->trigger();
        QCOMPARE(TestSupport::pendingAnswers(), 0);
        QVERIFY(question.contains(QStringLiteral("“link.htm”就是正在导出的文档")));
        QVERIFY(TestSupport::readFile(doc).contains("<h1>&lt;p&gt;source&lt;/p&gt;</h1>"));
        QCOMPARE(status(), QStringLiteral("导出：link.htm"));
    }

    void untitledExportProposesUntitled()
    {
        QString proposed;
        TestSupport::whenModal([&](QWidget *d) {
            proposed = qobject_cast<QFileDialog *>(d)->selectedFiles().value(0);
            TestSupport::rejectDialog(d);
        });
        w->ui->action_exportHTML->trigger();
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("未命名.htm"));
    }
};

VARN_TEST_MAIN(TestHtmlTools)
#include "tst_htmltools.moc"
