// 预览: the active Markdown document rendered beside its source, again a
// moment after typing, with its relative images, in the editor's colours;
// its links go to the desktop (http and https) or to the editor.
#include "mainwindow.h"
#include "markdownview.h"
#include "mdichild.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QDesktopServices>
#include <QDockWidget>
#include <QImage>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>

class TestMarkdownView : public TestSupport::FolderTest
{
    Q_OBJECT

public slots:
    void openedByDesktop(const QUrl &url) { desktopUrls.append(url); }

private:
    QList<QUrl> desktopUrls;

    static MarkdownView *viewOf(MainWindow &w) { return w.findChild<MarkdownView *>(); }

    void openWithPreview(MainWindow &w, const QString &path)
    {
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TestSupport::dropFile(w, path);
        w.ui->action_markdownPreview->trigger();
        QVERIFY(viewOf(w)->isVisible());
        // The page is made on a thread of its own.
        QTRY_VERIFY(!viewOf(w)->isRendering());
    }

    // The images of the rendered page: their names and whether each was found.
    static QMap<QString, bool> images(QTextDocument *page)
    {
        QMap<QString, bool> found;
        for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat()) {
                    const QString name = format.toImageFormat().name();
                    const QVariant image = page->resource(QTextDocument::ImageResource, QUrl(name));
                    // The browser hands over a file's bytes, a resource put in its image.
                    found.insert(name, !image.toByteArray().isEmpty() || !image.value<QImage>().isNull());
                }
            }
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openedByDesktop");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openedByDesktop");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openedByDesktop");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "openedByDesktop");
    }

    void init()
    {
        QSettings().clear();
        TestSupport::setArguments({QStringLiteral("varnedit")});
        desktopUrls.clear();
    }

    void cleanup() { TestSupport::clearAnswers(); }

    void rendersAndFollowsTyping()
    {
        MainWindow w;
        openWithPreview(w, makeFile("typing.md", "# 标题\n\n*强调* 文字\n"));
        MarkdownView *view = viewOf(w);
        QCOMPARE(view->document()->firstBlock().text(), QStringLiteral("标题"));
        QCOMPARE(view->document()->firstBlock().blockFormat().headingLevel(), 1);
        QVERIFY(!view->toPlainText().contains('#'));
        QVERIFY(!view->toPlainText().contains('*'));

        MdiChild *source = TestSupport::activeDocument(w);
        source->moveCursor(QTextCursor::End);
        source->setFocus();
        QTest::keyClick(source, Qt::Key_Return);
        QTest::keyClicks(source, "## second");
        // Not at every key: a moment after the last one.
        QVERIFY(!view->toPlainText().contains("second"));
        QTest::qWait(MarkdownView::delayMs + 100);
        QTRY_VERIFY(view->toPlainText().contains("second"));
        QTextBlock last = view->document()->lastBlock();
        while (last.isValid() && last.text().isEmpty())
            last = last.previous();
        QCOMPARE(last.text().trimmed(), QStringLiteral("second"));
        QCOMPARE(last.blockFormat().headingLevel(), 2);
        // F5's page stays what it was: the source is not touched.
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), 1);
    }

    void relativeImagesFromTheFilesFolder()
    {
        QImage picture(7, 5, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QDir().mkpath(file("pictures/img"));
        QVERIFY(picture.save(file("pictures/img/dot.png")));
        MainWindow w;
        openWithPreview(w, makeFile("pictures/page.md", "![点](img/dot.png) ![无](img/missing.png)\n"));
        const QMap<QString, bool> found = images(viewOf(w)->document());
        QCOMPARE(found.value("img/dot.png"), true);
        QCOMPARE(found.value("img/missing.png", true), false);
    }

    // In the colours of the editor the source is shown in.
    void inTheEditorsColours()
    {
        MainWindow w;
        openWithPreview(w, makeFile("colours.md", "# Heading\n\nSome text in the page.\n"));
        MdiChild *source = TestSupport::activeDocument(w);
        QCOMPARE(viewOf(w)->palette().color(QPalette::Base), source->palette().color(QPalette::Base));
        QCOMPARE(viewOf(w)->palette().color(QPalette::Text), source->palette().color(QPalette::Text));
        // The text is drawn in that colour, on that background.
        const QImage shot = viewOf(w)->viewport()->grab().toImage();
        const QColor text = source->palette().color(QPalette::Text);
        const QColor base = source->palette().color(QPalette::Base);
        int inText = 0;
        int inBase = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                inText += pixel == text;
                inBase += pixel == base;
            }
        }
        QVERIFY2(inText > 20, qPrintable(QString::number(inText)));
        QVERIFY(inBase > shot.width() * shot.height() / 2);
    }

    // Another kind of document shows nothing; the preview comes back with
    // the Markdown document.
    void followsTheActiveDocument()
    {
        MainWindow w;
        openWithPreview(w, makeFile("follow.md", "# one\n"));
        // A page still being made for the Markdown text is not shown over
        // the next document's.
        viewOf(w)->render();
        TestSupport::dropFile(w, makeFile("follow.cpp", "int main() {}\n"));
        QCOMPARE(viewOf(w)->toPlainText(), QString());
        QTRY_VERIFY(!viewOf(w)->isRendering());
        QApplication::processEvents();
        QCOMPARE(viewOf(w)->toPlainText(), QString());
        w.ui->mdiArea->setActiveSubWindow(w.ui->mdiArea->subWindowList().at(0));
        QTRY_COMPARE(viewOf(w)->toPlainText().trimmed(), QStringLiteral("one"));
        // Hidden, it follows nothing.
        w.ui->action_markdownPreview->trigger();
        QVERIFY(!viewOf(w)->isVisible());
        QCOMPARE(viewOf(w)->shownDocument(), nullptr);
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("toDesktop");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://example.org/a?b=1" << true << "";
        QTest::newRow("http") << "http://example.org/" << true << "";
        QTest::newRow("relative file") << "notes/other.md" << false << "links/notes/other.md";
        QTest::newRow("file URL") << "file://%1/links/notes/other.md" << false << "links/notes/other.md";
        QTest::newRow("mailto") << "mailto:a@example.org" << false << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << false << "";
        QTest::newRow("anchor") << "#part" << false << "";
    }

    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, toDesktop);
        QFETCH(QString, opened);
        makeFile("links/notes/other.md", "other\n");
        link.replace("%1", dir.path());
        MainWindow w;
        openWithPreview(w, makeFile("links/page.md", QStringLiteral("[go](%1)\n").arg(link).toUtf8()));
        emit viewOf(w)->anchorClicked(QUrl(link));
        QCOMPARE(desktopUrls, toDesktop ? QList<QUrl>{QUrl(link)} : QList<QUrl>());
        QCOMPARE(w.ui->mdiArea->subWindowList().size(), opened.isEmpty() ? 1 : 2);
        if (!opened.isEmpty())
            QCOMPARE(TestSupport::activeDocument(w)->path, file(opened));
    }
};

VARN_TEST_MAIN(TestMarkdownView)
#include "tst_markdownview.moc"
