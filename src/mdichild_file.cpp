// A document's file as its window sees it: what to ask before a read, a
// save or a reload (the Document does them), how the text of a read is laid
// out, and where the cursor goes while a long file goes in.
#include "mdichild.h"

#include "shownblockshighlighter.h"
#include "documentquestions.h"
#include "questions.h"
#include "textloader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextLayout>

namespace {
// A line this long is laid out unlike the others.
const int hugeLineChars = 100000;
}

bool MdiChild::loadFile(QString filename)
{
    setCurrentFile(filename);

    if (!DocumentQuestions::mayOpen(this, path))
        return false;
    // Sized while still empty: done after, it would lay out the whole text
    // once more.
    useStoredColours();
    showMaximized();
    if (!readFile(QByteArray(), true))
        return false;
    attachHighlighter();
    doc->checkWritable();
    return true;
}

// Reads the document's file (in `codec`, or in the encoding the probe finds)
// and puts its text in; a file that cannot be read losslessly is opened
// read-only with a warning.
bool MdiChild::readFile(const QByteArray &codec, bool colorWhileLoading)
{
    const DocumentFile::Read read = doc->read(codec);
    doc->showRead(read, colorWhileLoading);
    return showRead(read);
}

// Attached before the text goes in, the highlighter colours each line as it
// is inserted, in that one pass; attached after, every line is laid out and
// coloured again (0.8 times the time at 20 MB). The full pass it schedules
// for itself is run at once, while the document is empty. A huge single
// line is the other way round: it is laid out much faster uncoloured first
// (7 s against 12 s for one 5 MB line).
void MdiChild::prepareText(bool hugeLine, bool colorWhileLoading, int lines, bool progressive)
{
    if (colorWhileLoading && !hugeLine) {
        if (ShownBlocksHighlighter *highlighter = attachHighlighter())
            QCoreApplication::sendPostedEvents(highlighter, QEvent::MetaCall);
        colorShownBlocks();
    }
    // Wrapping at word boundaries looks for the next blank from every screen
    // line on, which in a huge line without blanks never ends; such a file
    // wraps anywhere.
    setWordWrapMode(hugeLine ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->cancelLoading();
    linesComing = 0;
    wantedPlace.clear();
    // Every edit of a huge line shapes it again as a whole: without kerning
    // and ligatures (which scripts that need shaping still get) that takes
    // a third less time. Set while the text is not in yet, as a font change
    // lays out everything again.
    const QFont::StyleStrategy shaping = hugeLine ? QFont::PreferNoShaping : QFont::PreferDefault;
    if (QWidget::font().styleStrategy() != shaping) {
        QFont shown = QWidget::font();
        shown.setStyleStrategy(shaping);
        setPlainText(QString());
        setFont(shown);
    }
    // The gutter gets its width for the whole text first: changed after, it
    // would lay out again what is shown, which for a huge line is all of it,
    // and while pieces go in, every block in at each new digit. A huge line
    // is laid out once, its data kept from the start (see
    // keepLayoutsOfHugeLines): not again for its first paint.
    if (progressive)
        linesComing = lines;
    fitGutterTo(lines);
}

void MdiChild::aboutToEdit()
{
    if (loader())
        loader()->aboutToEdit(textCursor().selectionStart(), textCursor().selectionEnd());
}

// An editor that is in view but not painted yet starts its load at once.
bool MdiChild::isLoadWaiting() const
{
    return loader() && loader()->isWaiting() && viewport()->visibleRegion().isEmpty();
}

// The document has settled its modified mark; the cursor goes where goTo()
// wanted it.
void MdiChild::loadingFinished()
{
    // Lines removed meanwhile may leave a digit fewer.
    linesComing = 0;
    updateLineNumberAreaWidth(0);
    wantedPlace.place(false);
    emit loaded();
}

void MdiChild::reopenWith(const QByteArray &codec)
{
    if (path.isEmpty())
        return;
    if (hasUnsavedChanges() && !askReopenDiscarding(this, QFileInfo(path).fileName()))
        return;
    // A document never shown is read as when it was opened, and still waits
    // to be shown; the place its cursor is to go to stays.
    const WantedPlace::Kept kept = wantedPlace.keep();
    doc->forgetEncodingGuesses();
    if (readFile(codec, isLoadWaiting()))
        wantedPlace.returnTo(kept, isLoading(), false);
}

// Qt frees a line's shaping data once the line is laid out and builds it
// again for the whole paragraph whenever it next needs it, for each blink
// of the cursor among others: in a huge line that is a third of a second
// every half second. Such a line keeps its data: the lines of a text as it
// is read, and any line an edit makes huge or splits off one (called from
// contentsChange, before Qt lays the change out).
void MdiChild::keepLayoutsOfHugeLines(int position, int length)
{
    // Qt may count the final paragraph mark in the length.
    const QTextBlock last = document()->findBlock(qMin(position + length, document()->characterCount() - 1));
    for (QTextBlock block = document()->findBlock(position); block.isValid(); block = block.next()) {
        if (block.length() > hugeLineChars && !block.layout()->cacheEnabled())
            block.layout()->setCacheEnabled(true);
        if (block == last)
            break;
    }
}

// Another program changed the file (see DocumentQuestions::mayReload); a
// save still asks before it overwrites a change not read in.
void MdiChild::fileChangedOnDisk()
{
    const bool modified = hasUnsavedChanges();
    if (!DocumentQuestions::mayReload(this, doc))
        return;
    // Where the user is stays (see WantedPlace::keep). A document never
    // shown is read as when it was opened, and still waits to be shown.
    const WantedPlace::Kept kept = wantedPlace.keep();
    const bool waiting = isLoadWaiting();
    const DocumentFile::Read read = doc->readChange(modified);
    // What a program added at the end of the file goes in at the end.
    if (read.ok && read.appended) {
        doc->appendFromDisk(read.decoded.text);
        wantedPlace.keepSelection(kept);
        return;
    }
    doc->showRead(read, waiting);
    if (showRead(read))
        wantedPlace.returnTo(kept, isLoading(), true);
}

void MdiChild::showFileError(const QString &fileName, const QString &reason)
{
    warnFileError(this, fileName, reason);
}

void MdiChild::newFileAt(const QString &fileName)
{
    setCurrentFile(fileName);
    // A file of the user's, coloured as the files read from disk are.
    useStoredColours();
    doc->makeNewAt(fileName);
}

void MdiChild::useStoredColours()
{
    QPalette p = palette();
    p.setColor(QPalette::Text, EditorSettings::textColor(settings));
    p.setBrush(QPalette::Base, QBrush(EditorSettings::baseColor(settings)));
    setPalette(p);
}
