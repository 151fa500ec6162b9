#ifndef MARKDOWNVIEW_H
#define MARKDOWNVIEW_H

#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QTimer>

class QTextDocument;

// "预览": a Markdown text shown rendered (md4c's HTML, see MarkdownPreview),
// again a moment after each change, with the relative images and links of
// the file's folder. A click on a link hands http and https addresses to the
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
    // Renders the text now, keeping the place scrolled to.
    void render();

    // What a click on a link does.
    enum class LinkTarget { Desktop, Editor, Anchor, Nothing };
    static LinkTarget linkTarget(const QUrl &url);

signals:
    void openFile(const QString &path);

private:
    void followLink(const QUrl &url);

    QPointer<QTextDocument> source;
    QString folder;
    QTimer delay;
};

#endif
