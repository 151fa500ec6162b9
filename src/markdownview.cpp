// The rendered Markdown beside its source, following the typing.
#include "markdownview.h"

#include "markdownpreview.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextDocument>

MarkdownView::MarkdownView(QWidget *parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("markdownView"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &MarkdownView::followLink);
    // A burst of keys renders once, after it.
    delay.setSingleShot(true);
    delay.setInterval(delayMs);
    connect(&delay, &QTimer::timeout, this, &MarkdownView::render);
}

void MarkdownView::showDocument(QTextDocument *shown, const QString &filePath)
{
    if (source)
        disconnect(source, nullptr, this, nullptr);
    source = shown;
    folder = filePath.isEmpty() ? QString() : QFileInfo(filePath).absolutePath();
    delay.stop();
    if (source)
        connect(source, &QTextDocument::contentsChanged, &delay, qOverload<>(&QTimer::start));
    render();
}

void MarkdownView::render()
{
    delay.stop();
    if (!source) {
        clear();
        return;
    }
    const int scrolled = verticalScrollBar()->value();
    // Images and links written relative to the file are found beside it.
    setSearchPaths(folder.isEmpty() ? QStringList() : QStringList{folder});
    const QUrl base = folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder + QLatin1Char('/'));
    document()->setBaseUrl(base);
    setHtml(MarkdownPreview::convert(source->toPlainText()));
    document()->setBaseUrl(base);
    verticalScrollBar()->setValue(scrolled);
}

MarkdownView::LinkTarget MarkdownView::linkTarget(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? LinkTarget::Nothing : LinkTarget::Desktop;
    if (scheme.isEmpty() && url.path().isEmpty() && url.hasFragment())
        return LinkTarget::Anchor;
    if ((scheme.isEmpty() || scheme == QLatin1String("file")) && !url.path().isEmpty())
        return LinkTarget::Editor;
    return LinkTarget::Nothing;
}

void MarkdownView::followLink(const QUrl &url)
{
    switch (linkTarget(url)) {
    case LinkTarget::Desktop:
        QDesktopServices::openUrl(url);
        break;
    case LinkTarget::Anchor:
        scrollToAnchor(url.fragment());
        break;
    case LinkTarget::Editor: {
        QString path = url.scheme().isEmpty() ? url.path(QUrl::FullyDecoded) : url.toLocalFile();
        if (QFileInfo(path).isRelative()) {
            if (folder.isEmpty())
                return;
            path = QDir(folder).absoluteFilePath(path);
        }
        emit openFile(QDir::cleanPath(path));
        break;
    }
    case LinkTarget::Nothing:
        break;
    }
}
