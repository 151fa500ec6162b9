#ifndef MARKDOWNVIEW_H
#define MARKDOWNVIEW_H

#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QThreadPool>
#include <QTimer>

class QTextDocument;

// "预览": a Markdown text shown rendered (md4c's HTML, see MarkdownPreview),
// again a moment after each change, with the relative images and links of
// the file's folder. The page is made on a thread of its own (reading the
// HTML of 100 KB of Markdown takes Qt longer than a keystroke may wait);
// the view only takes the finished page and lays it out. A click on a link hands http and https addresses to the
// desktop, takes a local file to the editor (openFile) and a "#name" to its
// place in the page; any other address does nothing.
class MarkdownView : public QTextBrowser
{
    Q_OBJECT

public:
    // How long after a change the text is rendered again.
    static constexpr int delayMs = 300;

    explicit MarkdownView(QWidget *parent = nullptr);

    // Follows `source`, the text of the file `filePath` (empty: none, the
    // relative addresses then refer to nothing); null shows nothing.
    void showDocument(QTextDocument *source, const QString &filePath);
    QTextDocument *shownDocument() const { return source; }
    // Renders the text now, keeping the place scrolled to; the page is
    // shown when it is made (rendered()).
    void render();
    // Whether a page is being made.
    bool isRendering() const { return busy; }

    // The page takes the text and background colours of `editor`, now and
    // whenever they change (the theme, the stored colours of a read).
    void followColoursOf(QWidget *editor);

    // What a click on a link does.
    enum class LinkTarget { Desktop, Editor, Anchor, Nothing };
    static LinkTarget linkTarget(const QUrl &url);

signals:
    void openFile(const QString &path);
    // The page of the text as it was at the last render() is shown.
    void rendered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followLink(const QUrl &url);
    void takeColours();
    void startPage();
    void showPage(QTextDocument *page, quint64 forRequest);

    QPointer<QTextDocument> source;
    QPointer<QWidget> colours;
    QString folder;
    QTimer delay;
    // One page made at a time; a render asked for meanwhile waits for it.
    QThreadPool maker;
    bool busy = false;
    bool again = false;
    // The request a page is made for: one made for an older request (the
    // view has turned to another text since) is thrown away.
    quint64 request = 0;
    QPointer<QTextDocument> page;
};

#endif
