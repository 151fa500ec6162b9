// The rendered Markdown beside its source, following the typing.
#include "markdownview.h"

#include "markdownpreview.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QCoreApplication>
#include <QTextDocument>
#include <QThread>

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
    maker.setMaxThreadCount(1);
}

void MarkdownView::showDocument(QTextDocument *shown, const QString &filePath)
{
    if (source)
        disconnect(source, nullptr, this, nullptr);
    source = shown;
    folder = filePath.isEmpty() ? QString() : QFileInfo(filePath).absolutePath();
    delay.stop();
    // A page on its way is for the text shown before.
    ++request;
    if (source)
        connect(source, &QTextDocument::contentsChanged, &delay, qOverload<>(&QTimer::start));
    render();
}

void MarkdownView::render()
{
    delay.stop();
    if (!source) {
        ++request;
        setDocument(nullptr);
        clear();
        delete page;
        return;
    }
    if (busy) {
        again = true;
        return;
    }
    startPage();
}

// The page is made from a copy of the text, on the maker's thread: a text
// document that no other thread touches may be made there (Qt's text
// classes are reentrant); it moves to this thread when done.
void MarkdownView::startPage()
{
    busy = true;
    again = false;
    const QString text = source->toPlainText();
    // Images and links written relative to the file are found beside it.
    setSearchPaths(folder.isEmpty() ? QStringList() : QStringList{folder});
    const QUrl base = folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder + QLatin1Char('/'));
    const QFont shownFont = font();
    const quint64 forRequest = request;
    QThread *home = thread();
    QPointer<MarkdownView> self(this);
    maker.start([text, base, shownFont, forRequest, home, self = std::move(self)]() mutable {
        auto *made = new QTextDocument;
        made->setUndoRedoEnabled(false);
        made->setDefaultFont(shownFont);
        made->setBaseUrl(base);
        made->setHtml(MarkdownPreview::convert(text));
        made->moveToThread(home);
        // The view is looked at on its own thread only.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [made, forRequest, self = std::move(self)] {
                if (self)
                    self->showPage(made, forRequest);
                else
                    delete made;
            },
            Qt::QueuedConnection);
    });
}

void MarkdownView::showPage(QTextDocument *made, quint64 forRequest)
{
    busy = false;
    if (forRequest != request || !source) {
        delete made;
    } else {
        const int scrolled = verticalScrollBar()->value();
        made->setParent(this);
        QTextDocument *before = page;
        page = made;
        setDocument(made);
        delete before;
        // A page set in does not take the browser's text colour (it would be
        // drawn in the default one) until the palette changes: it is given
        // again.
        const QPalette shown = palette();
        setPalette(QPalette());
        setPalette(shown);
        verticalScrollBar()->setValue(scrolled);
        emit rendered();
    }
    if (again && source)
        startPage();
}

void MarkdownView::followColoursOf(QWidget *editor)
{
    if (colours == editor)
        return;
    if (colours)
        colours->removeEventFilter(this);
    colours = editor;
    if (colours) {
        colours->installEventFilter(this);
        takeColours();
    }
}

bool MarkdownView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == colours && event->type() == QEvent::PaletteChange)
        takeColours();
    return QTextBrowser::eventFilter(watched, event);
}

void MarkdownView::takeColours()
{
    QPalette shown = palette();
    shown.setColor(QPalette::Text, colours->palette().color(QPalette::Text));
    shown.setColor(QPalette::Base, colours->palette().color(QPalette::Base));
    setPalette(shown);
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
