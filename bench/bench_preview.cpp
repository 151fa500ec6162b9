// 预览 of a 100 KB Markdown file in a shown main window: the work of one
// update on the editor's thread (where the keys wait: the page, made on a
// thread of its own, taken in, laid out and painted), the time until it is
// shown, and, beside them, md4c's conversion alone and Qt's own Markdown import
// (QTextDocument::setMarkdown) of the same text into a bare browser; and a
// key typed into the source while the preview is shown (the update waits
// for a pause in the typing, so the key pays nothing for it).
// Run: bench_preview [KB] [rounds]
// Target: at most 100 ms per update at 100 KB.
#include "benchsupport.h"
#include "mainwindow.h"
#include "markdownpreview.h"
#include "markdownview.h"
#include "mdichild.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

QString markdownSample(int bytes)
{
    const QString unit = QStringLiteral(
        "## A section with *emphasis* and `code`\n\n"
        "A paragraph of ordinary text that runs on for a while, with a [link](https://example.org/page) "
        "and **strong words**, as notes and README files have them. 中文的句子也在这里。\n\n"
        "- first item\n- second item with `inline code`\n  - nested item\n\n"
        "| name | value |\n|------|-------|\n| one  | 1     |\n| two  | 2     |\n\n"
        "```cpp\nint main() { return 0; }\n```\n\n"
        "> a quoted line\n\n");
    QString text = QStringLiteral("# The document\n\n");
    while (text.toUtf8().size() < bytes)
        text += unit;
    return text;
}

// One update, as the typing's pause starts it: the time until the new page
// is shown, and the work it takes on the editor's thread (the render call,
// then the longest turn of the event loop meanwhile, which takes the page
// in, lays it out and paints it), where the keys wait.
struct Update
{
    double shown = 0;
    double editorThread = 0;
};

Update timeUpdate(MarkdownView *view)
{
    Update result;
    bool done = false;
    double longest = 0;
    QElapsedTimer turn;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, BenchSupport::ms(turn));
        turn.restart();
    });
    const QMetaObject::Connection shown = QObject::connect(view, &MarkdownView::rendered, [&] {
        view->document()->documentLayout()->documentSize();
        view->viewport()->repaint();
        done = true;
    });
    QElapsedTimer t;
    t.start();
    view->render();
    const double call = BenchSupport::ms(t);
    turn.start();
    ticker.start();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    longest = std::max(longest, BenchSupport::ms(turn));
    result.shown = BenchSupport::ms(t);
    result.editorThread = call + longest;
    QObject::disconnect(shown);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::isolate(home);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Varn"));
    QCoreApplication::setApplicationName(QStringLiteral("VarnEdit"));
    const int kb = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 9;
    const QString text = markdownSample(kb * 1024);
    const QString path = QDir(home.path()).filePath(QStringLiteral("sample.md"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
    }

    MainWindow w;
    w.resize(1400, 900);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    TestSupport::dropFile(w, path);
    w.ui->action_markdownPreview->trigger();
    auto *view = w.findChild<MarkdownView *>();
    QApplication::processEvents();

    QVector<double> update, shownAfter, convert, qtImport, key;
    QTextBrowser bare;
    bare.resize(view->size());
    bare.show();
    for (int i = 0; i < rounds; ++i) {
        const Update one = timeUpdate(view);
        update.append(one.editorThread);
        shownAfter.append(one.shown);
        QElapsedTimer t;
        t.start();
        const QString html = MarkdownPreview::convert(text);
        convert.append(BenchSupport::ms(t));
        Q_UNUSED(html);
        t.restart();
        bare.document()->setMarkdown(text);
        bare.document()->documentLayout()->documentSize();
        bare.viewport()->repaint();
        qtImport.append(BenchSupport::ms(t));
    }
    MdiChild *source = TestSupport::activeDocument(w);
    source->setFocus();
    source->moveCursor(QTextCursor::End);
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(source, Qt::Key_A);
        source->viewport()->repaint();
        key.append(BenchSupport::ms(t));
    }
    // The update the typing asked for, once it paused.
    QTest::qWait(MarkdownView::delayMs + 100);
    while (view->isRendering())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const bool followed = view->toPlainText().contains(QStringLiteral("aaa"));

    std::printf("preview of %d KB of Markdown, median of %d\n", kb, rounds);
    std::printf("  update, work on the editor's thread %7.1f ms   target <= 100 ms   %s\n",
                BenchSupport::median(update), BenchSupport::median(update) <= 100 ? "ok" : "OVER");
    std::printf("  update, until the page is shown    %8.1f ms\n", BenchSupport::median(shownAfter));
    std::printf("  md4c's HTML alone                  %8.1f ms\n", BenchSupport::median(convert));
    std::printf("  Qt's setMarkdown, bare browser     %8.1f ms\n", BenchSupport::median(qtImport));
    std::printf("  key typed with the preview shown   %8.1f ms\n", BenchSupport::median(key));
    std::printf("  preview followed the typing        %s\n", followed ? "yes" : "NO");
    return 0;
}
