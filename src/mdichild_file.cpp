// A document's file: reading it (progressively when it is long), reading
// it again in another encoding or after another program changed it, and
// saving it.
#include "mdichild.h"

#include "documentfile.h"
#include "editorsettings.h"
#include "languages.h"
#include "shownblockshighlighter.h"
#include "questions.h"
#include "textloader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextCodec>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// A text longer than this goes in progressively: the first piece (a few
// screens) at once, the rest in pieces of a few milliseconds each.
const int progressiveChars = 1 << 20;
const int firstPieceChars = 64 * 1024;
const int pieceChars = 64 * 1024;
// The freed pieces are given back to the system after this many.
const int trimEveryPieces = 32;
// A line this long is laid out unlike the others.
const int hugeLineChars = 100000;
}

bool MdiChild::loadFile(QString filename)
{
    setCurrentFile(filename);

    // Refused before the question: no answer makes such a file fit.
    const QFileInfo info(path);
    if (info.isFile() && info.size() > DocumentFile::maxFileBytes) {
        showFileError(DocumentFile::tooLargeText(info.size()));
        return false;
    }
    if (info.isFile() && info.size() > DocumentFile::largeFileBytes && !askOpenLarge(this, info.size()))
        return false;
    // Sized while still empty: done after, it would lay out the whole text
    // once more.
    QPalette p = palette();
    p.setColor(QPalette::Text, EditorSettings::textColor(settings));
    p.setBrush(QPalette::Base, QBrush(EditorSettings::baseColor(settings)));
    setPalette(p);
    showMaximized();
    if (!readFile(QByteArray(), true))
        return false;
    attachHighlighter();
    // Not left to fail at the first save.
    if (!DocumentFile::isWritable(path)) {
        fileUnwritable = true;
        setReadOnlyA(true);
    }
    return true;
}

// Reads the document's file (in `codec`, or in the encoding the probe finds)
// and puts its text in; a file that cannot be read losslessly is opened
// read-only with a warning.
bool MdiChild::readFile(const QByteArray &codec, bool colorWhileLoading)
{
    return showRead(file->read(path, codec), colorWhileLoading);
}

bool MdiChild::showRead(const DocumentFile::Read &read, bool colorWhileLoading)
{
    if (!read.ok) {
        showFileError(read.error);
        return false;
    }
    followDiskChanges = true;
    textReadsAsFile = true;
    scodec = read.encodingName;
    // A file read again in its encoding after a change on disk stays a guess.
    if (read.probed)
        otherEncodings = read.otherEncodings;
    // Attached before the text goes in, the highlighter colours each line as
    // it is inserted, in that one pass; attached after, every line is laid
    // out and coloured again (0.8 times the time at 20 MB). The full pass it
    // schedules for itself is run at once, while the document is empty. A
    // huge single line is the other way round: it is laid out much faster
    // uncoloured first (7 s against 12 s for one 5 MB line).
    const QString &text = read.decoded.text;
    // The language of a file read for the first time, by its name or
    // else its first line; read again, the file keeps the language.
    if (languageName.isEmpty()) {
        languageName = Languages::forFile(path, text.left(1024).toUtf8());
        emit languageChanged();
    }
    const bool hugeLine = hasHugeLine(text);
    if (colorWhileLoading && !hugeLine) {
        if (ShownBlocksHighlighter *highlighter = attachHighlighter())
            QCoreApplication::sendPostedEvents(highlighter, QEvent::MetaCall);
        colorShownBlocks();
    }
    // Wrapping at word boundaries looks for the next blank from every screen
    // line on, which in a huge line without blanks never ends; such a file
    // wraps anywhere.
    setWordWrapMode(hugeLine ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    cancelLoading();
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
    // and while pieces go in, every block in at each new digit.
    const int lines = text.count(QLatin1Char('\n')) + 1;
    if (colorWhileLoading && !hugeLine && text.size() > progressiveChars) {
        linesComing = lines;
        fitGutterTo(lines);
        // The loader turns the history off until it is done (loading is no
        // step to undo) and keeps the user's cursor.
        const int first = TextLoader::pieceEnd(text, 0, firstPieceChars);
        setPlainText(text.left(first));
        loader = new TextLoader(this, text, first, pieceChars, attachHighlighter(), this);
        connect(loader, &TextLoader::pieceInserted, this, &MdiChild::placeWantedCursor);
        connect(loader, &TextLoader::finished, this, &MdiChild::loadingFinished);
#ifdef __GLIBC__
        // Each piece is freed once it is in, but glibc keeps the freed room
        // in its heap, where the growing document does not take it (its
        // arrays are mapped on their own): given back a few megabytes at a
        // time, it no longer adds up to the size of the text at the end.
        connect(loader, &TextLoader::pieceInserted, loader, [pieces = 0]() mutable {
            if (++pieces % trimEveryPieces == 0)
                malloc_trim(0);
        });
#endif
    } else {
        fitGutterTo(lines);
        // A huge line is laid out once, its data kept from the start (see
        // keepLayoutsOfHugeLines): not again for its first paint.
        setPlainText(text);
    }
    // Putting the text in passes through contentsChanged while the document
    // still counts as modified; the file as loaded is not.
    setUnmodified();
    lossAcceptedRevision = -1;
    if (!indentationChosen)
        takeIndentation(Indentation::detect(text, EditorSettings::indentation(settings)));

    // Read-only because of what was lost, until a read loses nothing; a
    // read-only state the user chose stays.
    mixedLineEndings = read.decoded.mixedLineEndings;
    if (read.decoded.lossy()) {
        readOnlyForLoss = true;
        setReadOnlyA(true);
        warnLossyRead(this, QFileInfo(path).fileName(), scodec, read.decoded);
    } else if (readOnlyForLoss) {
        readOnlyForLoss = false;
        if (!fileUnwritable)
            setReadOnlyA(false);
    }
    emit fileFormatChanged();
    return true;
}

QString MdiChild::encodingLabel() const
{
    const TextFile::Format &format = file->format;
    // The probe's name where it is the codec the file is saved in; a file
    // `file` calls ASCII is read and saved as UTF-8, and says so.
    QTextCodec *saved = QTextCodec::codecForName(format.codec);
    QString label = !scodec.isEmpty() && QTextCodec::codecForName(scodec.toLatin1()) == saved
                        ? scodec
                        : QString::fromLatin1(saved ? saved->name() : format.codec).toUpper();
    if (!otherEncodings.isEmpty())
        label += QLatin1Char('?');
    if (format.byteOrderMark)
        label += QStringLiteral(" BOM");
    switch (format.lineEnding) {
    case TextFile::LineEnding::LF:
        return label + QStringLiteral(" · LF");
    case TextFile::LineEnding::CRLF:
        return label + QStringLiteral(" · CRLF");
    case TextFile::LineEnding::CR:
        return label + QStringLiteral(" · CR");
    }
    return label;
}

TextFile::Format MdiChild::saveFormat() const
{
    return file->format;
}

bool MdiChild::setSaveEncoding(const QByteArray &codec, bool byteOrderMark)
{
    TextFile::Format format = file->format;
    format.codec = codec;
    format.byteOrderMark = byteOrderMark && (codec == "UTF-8" || codec.startsWith("UTF-16") || codec.startsWith("UTF-32"));
    if (format.codec == file->format.codec && format.byteOrderMark == file->format.byteOrderMark)
        return true;
    finishLoading();
    // Asked now, while the old encoding can still be kept; the save then
    // does not ask again for the same text.
    const bool lossless = TextFile::canEncode(TextFile::fromRawText(document()->toRawText()), format);
    if (!lossless && !askSaveLossy(this))
        return false;
    lossAcceptedRevision = lossless ? -1 : document()->revision();
    file->format = format;
    scodec = QString::fromLatin1(codec).toUpper();
    otherEncodings.clear();
    markModified();
    emit fileFormatChanged();
    return true;
}

void MdiChild::setLineEnding(TextFile::LineEnding ending)
{
    if (ending == file->format.lineEnding)
        return;
    file->format.lineEnding = ending;
    markModified();
    emit fileFormatChanged();
}

void MdiChild::aboutToEdit()
{
    if (loader)
        loader->aboutToEdit(textCursor().selectionStart(), textCursor().selectionEnd());
}

bool MdiChild::isLoading() const
{
    return loader != nullptr;
}

QString MdiChild::textWhileLoading() const
{
    return loader ? loader->wholeText() : QString();
}

// Whatever needs the whole text (saving, searching, undo) puts in the rest
// of a progressive load first.
void MdiChild::finishLoading()
{
    if (loader)
        loader->finish();
}

// An editor that is in view but not painted yet starts its load at once.
bool MdiChild::isLoadWaiting() const
{
    return loader && loader->isWaiting() && viewport()->visibleRegion().isEmpty();
}

void MdiChild::cancelLoading()
{
    delete loader;
    loader = nullptr;
    linesComing = 0;
    wantedPlace = GoToLine::Position();
    markedWhileLoading = false;
}

void MdiChild::goTo(const GoToLine::Position &position)
{
    wantedPlace = GoToLine::Position();
    if (!position.isValid())
        return;
    // While pieces go in, the last line may be in only in part.
    if (!loader || position.line < blockCount()) {
        GoToLine::moveCursor(this, position);
        return;
    }
    wantedPlace = position;
    cursorAtWanted = {textCursor().anchor(), textCursor().position()};
}

// The place goTo() is still to put the cursor at; none once the user moved
// the cursor.
GoToLine::Position MdiChild::pendingPlace() const
{
    const QTextCursor cursor = textCursor();
    if (cursor.anchor() != cursorAtWanted.first || cursor.position() != cursorAtWanted.second)
        return GoToLine::Position();
    return wantedPlace;
}

GoToLine::Position MdiChild::cursorPlace() const
{
    const GoToLine::Position pending = pendingPlace();
    if (pending.isValid())
        return pending;
    const QTextCursor cursor = textCursor();
    return {cursor.blockNumber() + 1, cursor.positionInBlock() + 1};
}

// After each piece, and when the load ends.
void MdiChild::placeWantedCursor()
{
    if (!wantedPlace.isValid() || (loader && wantedPlace.line >= blockCount()))
        return;
    const GoToLine::Position position = pendingPlace();
    wantedPlace = GoToLine::Position();
    GoToLine::moveCursor(this, position);
}

// While it went on, contentsChange kept the document unmodified; an edit
// in the meantime leaves it modified (the loader has made it a step to
// undo, back to the file's text), and so does a change that marked it so (a
// line ending chosen, the file gone on disk), for good: no undo clears that
// mark. The cursor goes where goTo() wanted it.
void MdiChild::loadingFinished(bool editedMeanwhile)
{
    loader->deleteLater();
    loader = nullptr;
    // Lines removed meanwhile may leave a digit fewer.
    linesComing = 0;
    updateLineNumberAreaWidth(0);
    if (markedWhileLoading) {
        // Qt keeps a modified mark for good only when it is set while the
        // document is unmodified; set while it is modified by edits, undoing
        // them would clear it. Cleared and set again quietly, as the
        // document stays modified all the same.
        const QSignalBlocker quiet(document());
        document()->setModified(false);
        document()->setModified(true);
    } else if (!editedMeanwhile) {
        setUnmodified();
    }
    markedWhileLoading = false;
    placeWantedCursor();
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
    const int line = textCursor().blockNumber();
    const GoToLine::Position pending = pendingPlace();
    otherEncodings.clear();
    if (!readFile(codec, isLoadWaiting()))
        return;
    if (pending.isValid())
        goTo(pending);
    else
        moveToLine(line);
}

bool MdiChild::journalBase(QByteArray *codec, std::shared_future<QByteArray> *digest) const
{
    if (path.isEmpty() || loader || !textReadsAsFile || file->isMissing() || file->changedOnDisk(path))
        return false;
    *digest = file->knownBytesDigest(path);
    *codec = file->format.codec;
    return digest->valid();
}

bool MdiChild::hasHugeLine(const QString &text)
{
    const int huge = hugeLineChars;
    int start = 0;
    for (int at = text.indexOf(QLatin1Char('\n')); at >= 0; at = text.indexOf(QLatin1Char('\n'), start)) {
        if (at - start > huge)
            return true;
        start = at + 1;
    }
    return text.size() - start > huge;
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

void MdiChild::moveToLine(int line)
{
    const QTextBlock block = document()->findBlockByNumber(qMin(line, blockCount() - 1));
    QTextCursor cursor = textCursor();
    cursor.setPosition(block.position());
    setTextCursor(cursor);
}

// Another program changed the file: without local changes it is read again
// quietly; with them the user decides. The size rules of opening apply: a
// file grown past what the editor holds is not read again, one grown past
// the large-file size only after asking. Once the user declined (or the
// file got too large), further changes go unheeded until the next read or
// save; a save still asks before it overwrites them.
void MdiChild::fileChangedOnDisk()
{
    if (!followDiskChanges)
        return;
    const QString name = QFileInfo(path).fileName();
    const qint64 size = QFileInfo(path).size();
    if (size > DocumentFile::maxFileBytes) {
        followDiskChanges = false;
        warnGrownTooLarge(this, name, size, DocumentFile::maxFileBytes);
        return;
    }
    const bool modified = hasUnsavedChanges();
    if (modified && !askReloadChanged(this, name))
        return;
    if (size > DocumentFile::largeFileBytes && file->knownFileSize() <= DocumentFile::largeFileBytes
        && !askReloadGrown(this, name, size)) {
        followDiskChanges = false;
        return;
    }
    // Where the user is stays: the cursor's line (or the place it is still
    // to go to) and the scrolled place. A document never shown is read as
    // when it was opened, and still waits to be shown.
    const int line = textCursor().blockNumber();
    const GoToLine::Position pending = pendingPlace();
    const bool waiting = isLoadWaiting();
    const int scrolled = verticalScrollBar()->value();
    // Only an unchanged text can take the file's new end.
    const DocumentFile::Read read = modified || loader ? file->read(path, file->format.codec) : file->readChange(path);
    if (read.ok && read.appended) {
        appendFromDisk(read.decoded.text);
        return;
    }
    if (showRead(read, waiting)) {
        if (pending.isValid())
            goTo(pending);
        else
            moveToLine(line);
        verticalScrollBar()->setValue(scrolled);
    }
}

// What a program added at the end of the file goes in at the end; the
// cursor, the selection and the scrolled place stay. Like a whole new read,
// it is no step to undo.
void MdiChild::appendFromDisk(const QString &tail)
{
    const QTextCursor user = textCursor();
    const int anchor = user.anchor();
    const int position = user.position();
    const int scrolled = verticalScrollBar()->value();
    document()->setUndoRedoEnabled(false);
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(tail);
    document()->setUndoRedoEnabled(true);
    QTextCursor kept(document());
    kept.setPosition(anchor);
    kept.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(kept);
    verticalScrollBar()->setValue(scrolled);
    setUnmodified();
}

// Removed or renamed on disk: the text is now only here, so closing asks,
// and the window tells that a save creates the file again.
void MdiChild::fileMissingChanged(bool missing)
{
    if (missing)
        markModified();
    emit missingOnDiskChanged(missing);
}

bool MdiChild::isMissingOnDisk() const
{
    return file->isMissing();
}

QString MdiChild::lineEndingNotice() const
{
    if (!mixedLineEndings)
        return QString();
    const TextFile::LineEnding ending = file->format.lineEnding;
    const QString name = ending == TextFile::LineEnding::CRLF ? QStringLiteral("CRLF")
                         : ending == TextFile::LineEnding::CR ? QStringLiteral("CR")
                                                              : QStringLiteral("LF");
    return QStringLiteral("此文件混用换行符，保存时将统一为 %1").arg(name);
}

bool MdiChild::save()
{
    return saveTo(path);
}

// The document keeps its old file when the new one cannot be written.
bool MdiChild::saveAs(const QString &fileName)
{
    return saveTo(fileName);
}

bool MdiChild::saveTo(const QString &fileName)
{
    finishLoading();
    // The raw text: the plain text would turn every U+00A0 into a blank
    // and U+2028 into a line break. Encoded once, which also tells whether
    // the encoding holds every character; the text itself is not kept.
    bool lossless = true;
    const QByteArray bytes = TextFile::encodeRawText(document()->toRawText(), file->format, &lossless);
    if (!lossless && lossAcceptedRevision != document()->revision() && !askSaveLossy(this))
        return false;
    if (file->changedOnDisk(fileName)
        && !askOverwriteChanged(this, QFileInfo(fileName).fileName()))
        return false;
    QString error;
    if (!file->writeEncoded(fileName, bytes, &error)) {
        showFileError(fileName, error);
        return false;
    }
    followDiskChanges = true;
    // Saved elsewhere, a document of a file it could not write is editable
    // again (unless what its read lost keeps it read-only).
    if (fileUnwritable) {
        fileUnwritable = false;
        if (!readOnlyForLoss)
            setReadOnlyA(false);
    }
    // Encoded losslessly in a Unicode encoding, the text reads back as it is.
    const QByteArray codec = file->format.codec;
    textReadsAsFile = lossless && (codec.startsWith("UTF-8") || codec.startsWith("UTF-16") || codec.startsWith("UTF-32"));
    const bool renamed = fileName != path;
    setCurrentFile(fileName);
    emit fileFormatChanged();
    setUnmodified();
    // A document saved under a new name is coloured from now on as it would
    // be had it been opened from that file (a new one saved as x.py as
    // Python); a name that says nothing keeps the language it had.
    if (renamed) {
        const QString byName = Languages::forFileName(path);
        if (!byName.isEmpty())
            setLanguage(byName);
    }
    return true;
}

void MdiChild::showFileError(const QString &reason)
{
    showFileError(path, reason);
}

void MdiChild::showFileError(const QString &fileName, const QString &reason)
{
    warnFileError(this, fileName, reason);
}

void MdiChild::newFileAt(const QString &fileName)
{
    textReadsAsFile = false;
    setCurrentFile(fileName);
    // A file of the user's, coloured as the files read from disk are.
    QPalette p = palette();
    p.setColor(QPalette::Text, EditorSettings::textColor(settings));
    p.setBrush(QPalette::Base, QBrush(EditorSettings::baseColor(settings)));
    setPalette(p);
    languageName = Languages::forFile(path);
    emit languageChanged();
    attachHighlighter();
    setUnmodified();
}
