#include "openglincludes.h"

#include "commandtemplate.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Up to this length the whole plain text is taken for the scan, the fastest
// way through Qt's document (a 20 MB text in 90 ms); a longer one is taken
// a piece of whole lines at a time, so that its text is not held twice for
// a moment at the end of its load (40 MB more at the peak of a 20 MB file).
const int wholeTextChars = 4 * 1024 * 1024;
const int pieceChars = 256 * 1024;

// The document's text a few hundred thousand characters at a time, each
// piece whole lines, as the plain text would show them (a no-break space
// as a blank, a line separator as a line break).
bool scanPieces(const QTextDocument *document)
{
    const int end = document->characterCount() - 1;
    for (int from = 0; from < end;) {
        const QTextBlock last = document->findBlock(qMin(end - 1, from + pieceChars));
        const int to = qMax(from + 1, qMin(end, last.position() + last.length() - 1));
        QTextCursor piece(const_cast<QTextDocument *>(document));
        piece.setPosition(from);
        piece.setPosition(to, QTextCursor::KeepAnchor);
        QString text = piece.selectedText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        text.replace(QChar::Nbsp, QLatin1Char(' '));
        if (CommandTemplate::includesOpenGL(text))
            return true;
        from = to + 1;
    }
    return false;
}

} // namespace

OpenGLIncludes::OpenGLIncludes(QObject *parent)
    : QObject(parent)
{
}

bool OpenGLIncludes::includes(QTextDocument *document)
{
    auto scan = scans.find(document);
    if (scan == scans.end()) {
        // A later document at the same address is not this one.
        connect(document, &QObject::destroyed, this, [this, document] { scans.remove(document); });
        connect(document, &QTextDocument::contentsChange, this,
                [this, document](int position, int, int added) { changed(document, position, added); });
        scan = scans.insert(document, Scan{});
    }
    // Qt reports the changes only of a document with a layout (every
    // editor's has one); a bare document is scanned again once changed.
    if (scan->known && scan->revision != document->revision()
        && !document->findChild<QAbstractTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly))
        scan->known = false;
    scan->revision = document->revision();
    if (!scan->known) {
        scan->found = document->characterCount() > wholeTextChars
                          ? scanPieces(document)
                          : CommandTemplate::includesOpenGL(document->toPlainText());
        scan->known = true;
    }
    return scan->found;
}

// Only the lines an edit touched can have become include lines; whether
// one that was is still there is not known without looking at all of them.
void OpenGLIncludes::changed(QTextDocument *document, int position, int added)
{
    Scan &scan = scans[document];
    if (!scan.known)
        return;
    if (scan.found || added > pieceChars) {
        scan.known = false;
        return;
    }
    const QTextBlock first = document->findBlock(position);
    const QTextBlock last = document->findBlock(position + added);
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (block.text().contains(QLatin1String("<GL/"))) {
            scan.known = false;
            return;
        }
        if (block == last)
            break;
    }
}
