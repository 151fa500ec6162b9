#include "mdichild.h"

#include "commandtemplate.h"
#include "documentfile.h"
#include "editorsettings.h"
#include "edittext.h"
#include "encodingprobe.h"
#include "highlighter.h"
#include "htmlexport.h"
#include "htmltags.h"
#include "questions.h"
#include "textloader.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

namespace {
const QColor gutterBackground(33, 33, 33, 255);
// A text longer than this goes in progressively: the first piece (a few
// screens) at once, the rest in pieces of a few milliseconds each.
const int progressiveChars = 1 << 20;
const int firstPieceChars = 64 * 1024;
const int pieceChars = 64 * 1024;
}

MdiChild::MdiChild(QWidget *parent)
    : QPlainTextEdit(parent)
    , settings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
{
    // Room for the gutter until its width is first computed.
    setViewportMargins(50, 0, 0, 0);

    // The text carries no font of its own: it is shown in the document's
    // default font, which is the widget's. A zoom then changes that one font
    // and lays the text out again, where a font in every character's format
    // would be a format change of the whole text, coloured again.
    font = EditorSettings::font(settings);
    setFont(font);
    setTabStopDistance(4 * QFontMetrics(font).boundingRect(QStringLiteral("*")).width());

    connect(document(), &QTextDocument::contentsChanged, this, &MdiChild::contentsChange);
    // Text changes only: the highlighter's colouring passes contentsChanged
    // as well.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        openGLIncluded = -1;
        // An edit that did not come through the keys or a paste (those
        // finish the load first) while the rest is going in.
        if (loader && !loader->isInserting())
            editedWhileLoading = true;
    });

    file = new DocumentFile(this);
    connect(file, &DocumentFile::changed, this, &MdiChild::fileChangedOnDisk);
    connect(file, &DocumentFile::missingChanged, this, &MdiChild::fileMissingChanged);

    lineNumberArea = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::updateRequest, this, &MdiChild::updateLineNumberArea);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &MdiChild::updateLineNumberAreaWidth);
    // The margin fits the gutter from the start: a new, empty document has
    // no block count change that would fit it, and the rest of the reserved
    // room would show as a band of the widget's own colour.
    updateLineNumberAreaWidth(0);
}

// --- The document's file and state -----------------------------------------

// The one writer of the document's file name and of its title. The disk
// watch follows the file last read or written (DocumentFile sets it anew
// after each, as a save replaces the file).
void MdiChild::setCurrentFile(const QString &fileName, const QString &untitledTitle)
{
    path = fileName;
    setWindowTitle(fileName.isEmpty() ? untitledTitle : QFileInfo(fileName).fileName() + QLatin1String("[*]"));
}

void MdiChild::newFile(const QString &title, const QString &text)
{
    setCurrentFile(QString(), title);
    if (!text.isEmpty())
        setPlainText(text);
    // Nothing of the user's is in it yet.
    setUnmodified();
}

// The document's flag and the window's mark are written together: the
// document's own flag too, since colouring the lines that come into view
// passes through contentsChange, which would show the mark again.
void MdiChild::markModified()
{
    document()->setModified(true);
    setWindowModified(true);
}

void MdiChild::setUnmodified()
{
    document()->setModified(false);
    setWindowModified(false);
}

bool MdiChild::hasUnsavedChanges() const
{
    return isWindowModified();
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
    return true;
}

// Reads the document's file (in `codec`, or in the encoding the probe finds)
// and puts its text in; a file that cannot be read losslessly is opened
// read-only with a warning.
bool MdiChild::readFile(const QByteArray &codec, bool colourWhileLoading)
{
    return showRead(file->read(path, codec), colourWhileLoading);
}

bool MdiChild::showRead(const DocumentFile::Read &read, bool colourWhileLoading)
{
    if (!read.ok) {
        showFileError(read.error);
        return false;
    }
    followDiskChanges = true;
    scodec = read.encodingName;
    // Attached before the text goes in, the highlighter colours each line as
    // it is inserted, in that one pass; attached after, every line is laid
    // out and coloured again (0.8 times the time at 20 MB). The full pass it
    // schedules for itself is run at once, while the document is empty. A
    // huge single line is the other way round: it is laid out much faster
    // uncoloured first (7 s against 12 s for one 5 MB line).
    const QString &text = read.decoded.text;
    const bool hugeLine = hasHugeLine(text);
    if (colourWhileLoading && !hugeLine) {
        QCoreApplication::sendPostedEvents(attachHighlighter(), QEvent::MetaCall);
        colourShownBlocks();
    }
    // Wrapping at word boundaries looks for the next blank from every screen
    // line on, which in a huge line without blanks never ends; such a file
    // wraps anywhere.
    setWordWrapMode(hugeLine ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    cancelLoading();
    if (colourWhileLoading && !hugeLine && text.size() > progressiveChars) {
        // Loading is no step to undo: the history starts when it is done.
        document()->setUndoRedoEnabled(false);
        const int first = TextLoader::pieceEnd(text, 0, firstPieceChars);
        setPlainText(text.left(first));
        editedWhileLoading = false;
        loader = new TextLoader(document(), text, first, pieceChars, attachHighlighter(), this);
        connect(loader, &TextLoader::aboutToInsert, this, [this] {
            cursorBeforePiece = {textCursor().anchor(), textCursor().position()};
        });
        connect(loader, &TextLoader::pieceInserted, this, &MdiChild::pieceInserted);
        connect(loader, &TextLoader::finished, this, &MdiChild::loadingFinished);
    } else {
        // The gutter gets its width for the new text first: changed after,
        // it would lay out again what is shown, which for a huge line is all
        // of it.
        fitGutterTo(text.count(QLatin1Char('\n')) + 1);
        setPlainText(text);
    }
    // Scanned here, where the text is at hand, and not again when the run
    // command's template is chosen.
    openGLInFile = CommandTemplate::includesOpenGL(text) ? 1 : 0;
    if (!loader)
        openGLIncluded = openGLInFile;
    // Putting the text in passes through contentsChanged while the document
    // still counts as modified; the file as loaded is not.
    setUnmodified();

    // Read-only because of what was lost, until a read loses nothing; a
    // read-only state the user chose stays.
    mixedLineEndings = read.decoded.mixedLineEndings;
    if (read.decoded.lossy()) {
        readOnlyForLoss = true;
        setReadOnlyA(true);
        warnLossyRead(this, QFileInfo(path).fileName(), scodec, read.decoded);
    } else if (readOnlyForLoss) {
        readOnlyForLoss = false;
        setReadOnlyA(false);
    }
    emit fileFormatChanged();
    return true;
}

QString MdiChild::encodingLabel() const
{
    const TextFile::Format &format = file->format;
    QString label = scodec.isEmpty() ? QString::fromLatin1(format.codec).toUpper() : scodec;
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

bool MdiChild::isLoading() const
{
    return loader != nullptr;
}

// Whatever needs the whole text (saving, searching, a key that edits) puts
// in the rest of a progressive load first.
void MdiChild::finishLoading()
{
    if (loader)
        loader->finish();
}

void MdiChild::cancelLoading()
{
    if (!loader)
        return;
    delete loader;
    loader = nullptr;
    document()->setUndoRedoEnabled(true);
}

// A cursor at the end of the text would move on with every piece appended
// there (and a selection up to the end would grow with it): it stays.
void MdiChild::pieceInserted()
{
    QTextCursor kept = textCursor();
    if (kept.anchor() != cursorBeforePiece.first || kept.position() != cursorBeforePiece.second) {
        kept.setPosition(cursorBeforePiece.first);
        kept.setPosition(cursorBeforePiece.second, QTextCursor::KeepAnchor);
        setTextCursor(kept);
    }
}

// While it went on, contentsChange kept the document unmodified.
void MdiChild::loadingFinished()
{
    loader->deleteLater();
    loader = nullptr;
    document()->setUndoRedoEnabled(true);
    if (!editedWhileLoading) {
        setUnmodified();
        openGLIncluded = openGLInFile;
    }
    emit loaded();
}

void MdiChild::reopenWith(const QByteArray &codec)
{
    if (path.isEmpty())
        return;
    if (hasUnsavedChanges() && !askReopenDiscarding(this, QFileInfo(path).fileName()))
        return;
    const int line = textCursor().blockNumber();
    if (readFile(codec, false))
        moveToLine(line);
}

bool MdiChild::hasHugeLine(const QString &text)
{
    const int huge = 100000;
    int start = 0;
    for (int at = text.indexOf(QLatin1Char('\n')); at >= 0; at = text.indexOf(QLatin1Char('\n'), start)) {
        if (at - start > huge)
            return true;
        start = at + 1;
    }
    return text.size() - start > huge;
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
    // Where the user is stays: the cursor's line and the scrolled place.
    const int line = textCursor().blockNumber();
    const int scrolled = verticalScrollBar()->value();
    // Only an unchanged text can take the file's new end.
    const DocumentFile::Read read = modified || loader ? file->read(path, file->format.codec) : file->readChange(path);
    if (read.ok && read.appended) {
        appendFromDisk(read.decoded.text);
        return;
    }
    if (showRead(read, false)) {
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
    // and U+2028 into a line break.
    const QString text = TextFile::fromRawText(document()->toRawText());
    if (!TextFile::canEncode(text, file->format)
        && !askSaveLossy(this))
        return false;
    if (file->changedOnDisk(fileName)
        && !askOverwriteChanged(this, QFileInfo(fileName).fileName()))
        return false;
    QString error;
    if (!file->write(fileName, text, &error)) {
        showFileError(fileName, error);
        return false;
    }
    followDiskChanges = true;
    setCurrentFile(fileName);
    emit fileFormatChanged();
    setUnmodified();
    // A new document saved as C or C++ is coloured from now on, as it would
    // be had it been opened from that file.
    if (isCSource(path))
        attachHighlighter();
    return true;
}

// Asked on every switch to the document (the run command's template): the
// scan copies the whole text, so its answer is kept until the text changes.
bool MdiChild::includesOpenGL()
{
    if (openGLIncluded < 0)
        openGLIncluded = CommandTemplate::includesOpenGL(toPlainText()) ? 1 : 0;
    return openGLIncluded == 1;
}

bool MdiChild::isCSource(const QString &fileName)
{
    static const QStringList suffixes = {"c", "cc", "cpp", "cxx", "c++", "h", "hh", "hpp", "hxx"};
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

// A document is coloured by one highlighter at most: a second would colour
// every block twice.
Highlighter *MdiChild::attachHighlighter()
{
    if (Highlighter *existing = highlighter())
        return existing;
    return new Highlighter(document());
}

Highlighter *MdiChild::highlighter() const
{
    return document()->findChild<Highlighter *>(QString(), Qt::FindDirectChildrenOnly);
}

// The page is written in the locale's encoding, like a new document.
bool MdiChild::saveHTML(QString filepath)
{
    finishLoading();
    const QByteArray page = HtmlExport::pageBytes(toPlainText(), QFileInfo(filepath).baseName());
    QString error;
    if (DocumentFile::writeBytes(filepath, page, &error))
        return true;
    showFileError(filepath, error);
    return false;
}

void MdiChild::showFileError(const QString &reason)
{
    showFileError(path, reason);
}

void MdiChild::showFileError(const QString &fileName, const QString &reason)
{
    warnFileError(this, fileName, reason);
}

QColor MdiChild::intToColor(int value)
{
    return EditorSettings::intToColor(value);
}

void MdiChild::contentsChange()
{
    // While a load goes on the history is off, and then Qt counts any
    // change as a modification, colouring too; only an edit is one.
    if (loader && !editedWhileLoading)
        setUnmodified();
    // Every edit passes here; the window and its tab need to hear only of a
    // change of the mark.
    if (isWindowModified() != document()->isModified()) {
        if (document()->isModified())
            markModified();
        else
            setUnmodified();
    }
}

void MdiChild::setReadOnlyA(bool b)
{
    if (b == isReadOnly())
        return;
    setReadOnly(b);
    emit readOnlyChanged(b);
}

// The lines a selection takes in: from the start of its first line to the
// end of its last; a selection that ends at the start of a line does not
// take in that line.
QTextCursor MdiChild::selectedLines(const QTextCursor &cursor) const
{
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    QTextBlock last = document()->findBlock(cursor.selectionEnd());
    if (cursor.hasSelection() && last != first && cursor.selectionEnd() == last.position())
        last = last.previous();
    QTextCursor lines(document());
    lines.setPosition(first.position());
    lines.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    return lines;
}

// The selected lines are re-indented whole. Only the indentation and the
// trailing blanks of each line change, so they are rewritten in place, last
// line first, in one edit block (one undo step): replacing the whole
// selection would rebuild every line of it.
void MdiChild::reindent()
{
    finishLoading();
    QTextCursor cursor = textCursor();
    // Nothing selected is one empty line: nothing changes.
    if (!cursor.hasSelection())
        return;
    // A selection that went on to the start of the next line leaves the
    // cursor there.
    const int selectionEnd = cursor.selectionEnd();
    cursor = selectedLines(cursor);
    const int pastLines = selectionEnd > cursor.selectionEnd() ? 1 : 0;
    // Whether the lines start inside a comment or a raw string.
    EditText::CodeState state;
    const QTextBlock firstLine = document()->findBlock(cursor.selectionStart());
    for (QTextBlock block = document()->begin(); block != firstLine; block = block.next())
        EditText::scanBraces(block.text(), state);
    const QString selected = plainSelection(cursor);
    const QStringList before = selected.split(QLatin1Char('\n'));
    const QStringList after = EditText::reindentLines(selected, state);
    for (const QString &line : after)
        qDebug() << line;

    const int start = cursor.selectionStart();
    int end = cursor.selectionEnd();
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (int i = before.size() - 1; i >= 0; --i) {
        const QString &line = before.at(i);
        const int lineStart = end - line.size();
        if (after.at(i) == line) {
            end = lineStart - 1;
            continue;
        }
        int first = 0;
        while (first < line.size() && line.at(first).isSpace())
            ++first;
        int last = line.size();
        while (last > first && line.at(last - 1).isSpace())
            --last;
        if (last < line.size()) {
            edit.setPosition(lineStart + last);
            edit.setPosition(end, QTextCursor::KeepAnchor);
            edit.removeSelectedText();
        }
        const QString tabs = after.at(i).left(after.at(i).size() - (last - first));
        if (line.leftRef(first) != tabs) {
            edit.setPosition(lineStart);
            edit.setPosition(lineStart + first, QTextCursor::KeepAnchor);
            if (tabs.isEmpty())
                edit.removeSelectedText();
            else
                edit.insertText(tabs);
        }
        end = lineStart - 1;
    }
    edit.endEditBlock();
    int length = after.size() - 1;
    for (const QString &line : after)
        length += line.size();
    cursor.setPosition(start + length + pastLines);
    setTextCursor(cursor);
}

void MdiChild::setColor(QPalette::ColorRole role, const QColor &color)
{
    QPalette p = palette();
    p.setColor(role, color);
    setPalette(p);
}

// --- HTML tag tools ---------------------------------------------------------

// The selected text with its line breaks as "\n". Taken from the cursor's
// own text: a QTextDocumentFragment would copy the selection into a
// document of its own first, which costs more than any rewrite of it.
QString MdiChild::selectedText() const
{
    return plainSelection(textCursor());
}

QString MdiChild::plainSelection(const QTextCursor &cursor)
{
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void MdiChild::insertP() { insertAtCursor(HtmlTags::paragraphs(selectedText())); }
void MdiChild::insertH(QString h) { insertAtCursor(HtmlTags::heading(selectedText(), h)); }
void MdiChild::insertBR() { insertAtCursor(QStringLiteral("<br>")); }
void MdiChild::insertB() { insertAtCursor(HtmlTags::bold(selectedText())); }
void MdiChild::insertTR() { insertAtCursor(HtmlTags::tableRows(selectedText())); }
void MdiChild::insertTD() { insertAtCursor(HtmlTags::tableCells(selectedText())); }
void MdiChild::insertDIV(QString se) { insertAtCursor(HtmlTags::divs(selectedText(), se)); }
void MdiChild::insertA(QString se) { insertAtCursor(HtmlTags::links(selectedText(), se)); }
void MdiChild::insertImg(QString se) { insertAtCursor(HtmlTags::image(selectedText(), se)); }
void MdiChild::deleteTag() { insertAtCursor(HtmlTags::withoutTags(selectedText())); }
void MdiChild::deleteBR() { insertAtCursor(HtmlTags::withoutLineBreaks(selectedText())); }

// --- Editing keys -----------------------------------------------------------

// Inserting an empty text changes nothing: the selection stays.
void MdiChild::insertAtCursor(const QString &text)
{
    if (text.isEmpty())
        return;
    finishLoading();
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
}

void MdiChild::insertBracketPair(const QString &pair)
{
    insertPlainText(pair);
    moveCursor(QTextCursor::Left, QTextCursor::MoveAnchor);
    // Remembered, so that typing the closer steps over it. A cursor at the
    // closer's place moves with the text around it.
    autoClosers.erase(std::remove_if(autoClosers.begin(), autoClosers.end(),
                                     [this](const QTextCursor &c) { return !isAutoCloser(c); }),
                      autoClosers.end());
    QTextCursor closer = textCursor();
    closer.clearSelection();
    autoClosers.append(closer);
}

// A remembered closer still counts while the bracket it stands before is
// there: typing over it or deleting it ends it.
bool MdiChild::isAutoCloser(const QTextCursor &closer) const
{
    const QChar c = document()->characterAt(closer.position());
    return c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}');
}

int MdiChild::autoCloserAt(int position) const
{
    for (int i = 0; i < autoClosers.size(); ++i) {
        if (autoClosers.at(i).position() == position && isAutoCloser(autoClosers.at(i)))
            return i;
    }
    return -1;
}

// ")", "]" or "}" typed right before the same bracket that its opener put
// there moves over it.
bool MdiChild::stepOverCloser(QChar closer)
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() || document()->characterAt(cursor.position()) != closer)
        return false;
    const int index = autoCloserAt(cursor.position());
    if (index < 0)
        return false;
    autoClosers.removeAt(index);
    cursor.movePosition(QTextCursor::Right);
    setTextCursor(cursor);
    return true;
}

// Backspace right after an opener whose pair is still empty removes both.
bool MdiChild::deleteEmptyPair()
{
    QTextCursor cursor = textCursor();
    const int at = cursor.position();
    const int closer = autoCloserAt(at);
    if (cursor.hasSelection() || at == 0 || closer < 0)
        return false;
    const QString pair = QString(document()->characterAt(at - 1)) + document()->characterAt(at);
    if (pair != QLatin1String("()") && pair != QLatin1String("[]") && pair != QLatin1String("{}"))
        return false;
    autoClosers.removeAt(closer);
    cursor.setPosition(at - 1);
    cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return true;
}

// Ctrl+/ without a selection toggles the comment of the cursor's line.
void MdiChild::toggleCurrentLineComment()
{
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const EditText::LineEdit edit = EditText::toggleLineCommentAt(block.text(), cursor.positionInBlock());
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(edit.text);
    cursor.setPosition(block.position() + edit.column);
    setTextCursor(cursor);
}

// Replaces the selection with its rewritten text and selects that text, the
// cursor at the same end as before, so that the key can be pressed again
// (and Ctrl+/ pressed twice gives back the text).
void MdiChild::rewriteSelection(const QString &text)
{
    QTextCursor cursor = textCursor();
    const bool cursorAtStart = cursor.position() < cursor.anchor();
    const int start = cursor.selectionStart();
    cursor.insertText(text);
    const int end = start + text.size();
    cursor.setPosition(cursorAtStart ? end : start);
    cursor.setPosition(cursorAtStart ? start : end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

// Shift+Tab takes one level of indentation off each line the selection
// touches (a selection ending at the start of a line leaves that line
// alone), or off the cursor's line; the lines stay selected, up to the same
// line start when the selection went there.
void MdiChild::unindentSelection()
{
    const QTextCursor cursor = textCursor();
    const bool selection = cursor.hasSelection();
    QTextCursor lines = selectedLines(cursor);
    const int start = lines.selectionStart();
    const bool toNextLine = selection && cursor.selectionEnd() > lines.selectionEnd();
    const QString before = plainSelection(lines);
    const QString after = EditText::unindentLines(before);
    if (after == before)
        return;
    const int column = cursor.positionInBlock();
    const int removed = EditText::unindentWidth(before.left(before.indexOf(QLatin1Char('\n'))));
    lines.insertText(after);
    if (selection) {
        lines.setPosition(start);
        lines.setPosition(start + after.size() + (toNextLine ? 1 : 0), QTextCursor::KeepAnchor);
    } else {
        lines.setPosition(start + qMax(0, column - removed));
    }
    setTextCursor(lines);
}

// Keys that only move the cursor, select or copy need not wait for a
// progressive load; the end of the document does.
bool MdiChild::onlyMoves(QKeyEvent *e)
{
    if (e->matches(QKeySequence::MoveToEndOfDocument) || e->matches(QKeySequence::SelectEndOfDocument)
        || e->matches(QKeySequence::SelectAll))
        return false;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return true;
    default:
        return e->matches(QKeySequence::Copy);
    }
}

void MdiChild::insertFromMimeData(const QMimeData *source)
{
    finishLoading();
    QPlainTextEdit::insertFromMimeData(source);
}

void MdiChild::inputMethodEvent(QInputMethodEvent *e)
{
    if (!e->commitString().isEmpty() || !e->preeditString().isEmpty())
        finishLoading();
    QPlainTextEdit::inputMethodEvent(e);
}

void MdiChild::keyPressEvent(QKeyEvent *e)
{
    if (loader && !onlyMoves(e))
        finishLoading();
    const bool control = e->modifiers() & Qt::ControlModifier;

    switch (e->key()) {
    case Qt::Key_ParenLeft:
        insertBracketPair(QStringLiteral("()"));
        return;
    case Qt::Key_BraceLeft:
        insertBracketPair(QStringLiteral("{}"));
        return;
    case Qt::Key_BracketLeft:
        insertBracketPair(QStringLiteral("[]"));
        return;
    case Qt::Key_ParenRight:
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        if (!e->text().isEmpty() && stepOverCloser(e->text().at(0)))
            return;
        break;
    case Qt::Key_Backspace:
        if (e->modifiers() == Qt::NoModifier && deleteEmptyPair())
            return;
        break;
    case Qt::Key_Slash:
        if (!control)
            break;
        if (textCursor().hasSelection())
            rewriteSelection(EditText::toggleLineComments(selectedText()));
        else
            toggleCurrentLineComment();
        return;
    case Qt::Key_Asterisk:
        if (!control)
            break;
        insertAtCursor(EditText::toggleBlockComment(selectedText()));
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return: {
        QTextCursor cursor = textCursor();
        const QString line = cursor.block().text();
        qDebug() << EditText::leadingWhitespace(line);
        if (cursor.hasSelection()) {
            insertAtCursor(EditText::lineBreakFor(line));
        } else {
            const EditText::LineEdit lineBreak = EditText::lineBreakAt(line, cursor.positionInBlock());
            const int at = cursor.position();
            cursor.insertText(lineBreak.text);
            cursor.setPosition(at + lineBreak.column);
            setTextCursor(cursor);
        }
        return;
    }
    case Qt::Key_Tab:
        if (textCursor().hasSelection())
            rewriteSelection(EditText::indentLines(selectedText()));
        else
            insertAtCursor(EditText::indentLines(QString()));
        return;
    case Qt::Key_Backtab:
        unindentSelection();
        return;
    default:
        break;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// --- Wheel zoom -------------------------------------------------------------

void MdiChild::wheelEvent(QWheelEvent *e)
{
    if (QGuiApplication::keyboardModifiers() != Qt::ControlModifier) {
        QPlainTextEdit::wheelEvent(e);
        return;
    }
    const QPoint angle = e->angleDelta();
    zoomText(angle.y() != 0 ? angle.y() : angle.x());
}

void MdiChild::zoomText(int delta)
{
    if (hasOwnFontSizes()) {
        zoomTextFormats(delta);
        return;
    }
    const qreal size = QWidget::font().pointSizeF();
    qDebug() << size;
    if (delta > 0 || size > 1) {
        QFont zoomed = QWidget::font();
        zoomed.setPointSizeF(delta > 0 ? size + 1 : size - 1);
        setFont(zoomed);
    }
}

// Text given a font of its own (the font command on a selection) keeps its
// size through a change of the default font; the zoom then sets one size for
// the whole text in its formats, the slow way.
bool MdiChild::hasOwnFontSizes() const
{
    const QVector<QTextFormat> formats = document()->allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        return format.isCharFormat()
            && (format.hasProperty(QTextFormat::FontPointSize) || format.hasProperty(QTextFormat::FontPixelSize));
    });
}

void MdiChild::zoomTextFormats(int delta)
{
    // The new size is a format change of the whole document, which Qt counts
    // as a modification; the text itself stays as it was, and so does the mark.
    const bool wasModified = hasUnsavedChanges();
    const QTextCursor kept = textCursor();
    selectAll();
    const qreal size = textCursor().charFormat().font().resolve(QWidget::font()).pointSizeF();
    qDebug() << size;
    if (delta > 0 || size > 1) {
        QTextCharFormat format;
        format.setFontPointSize(delta > 0 ? size + 1 : size - 1);
        mergeCurrentCharFormat(format);
    }
    // Taken after the change, so that the gutter shows the new size at once.
    font = currentCharFormat().font().resolve(QWidget::font());
    setTextCursor(kept);
    if (wasModified)
        markModified();
    else
        setUnmodified();
    refreshLineNumberArea();
}

// The widget's font is the text's (Ctrl+wheel, the zoom commands): the
// gutter follows it.
void MdiChild::changeEvent(QEvent *e)
{
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange && lineNumberArea) {
        font = QWidget::font();
        refreshLineNumberArea();
    }
}

void MdiChild::refreshLineNumberArea()
{
    updateLineNumberAreaWidth(0);
    lineNumberArea->update();
}

// --- Line-number gutter -----------------------------------------------------

int MdiChild::lineNumberAreaWidth()
{
    return gutterWidthFor(blockCount());
}

int MdiChild::gutterWidthFor(int lines) const
{
    int max = qMax(1, lines);
    int digits = 1;
    while (max >= 10) {
        max /= 10;
        ++digits;
    }
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('9')) * digits + 5;
}

void MdiChild::updateLineNumberAreaWidth(int /*newBlockCount*/)
{
    fitGutterTo(blockCount());
}

// Called for every change of the text; setting the margins lays out the
// whole editor again, so it is done only when the width changed.
void MdiChild::fitGutterTo(int lines)
{
    const int width = gutterWidthFor(lines);
    if (width == viewportMargins().left() && lineNumberArea->width() == width)
        return;
    setViewportMargins(width, 0, 0, 0);
    // The gutter grows with the margin; otherwise a new digit would be drawn
    // outside it until the next resize of the editor.
    placeLineNumberArea();
}

// The highlighter gives formats to the shown blocks and a screen's worth
// around them (see Highlighter::setShownBlocks); asked on every scroll and
// repaint, as blocks come into view.
void MdiChild::colourShownBlocks()
{
    Highlighter *highlighter = this->highlighter();
    if (!highlighter)
        return;
    const int lines = qMax(1, viewport()->height() / qMax(1, fontMetrics().lineSpacing())) + 1;
    const int margin = qMax(lines, 100);
    const int first = firstVisibleBlock().blockNumber();
    highlighter->setShownBlocks(first - margin, first + lines + margin);
}

void MdiChild::colourEverything()
{
    if (Highlighter *highlighter = this->highlighter())
        highlighter->colourEverything();
}

void MdiChild::updateLineNumberArea(const QRect &rect, int dy)
{
    colourShownBlocks();
    if (dy)
        lineNumberArea->scroll(0, dy);
    else
        lineNumberArea->update(0, rect.y(), lineNumberArea->width(), rect.height());

    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void MdiChild::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    placeLineNumberArea();
}

void MdiChild::placeLineNumberArea()
{
    const QRect cr = contentsRect();
    lineNumberArea->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

void MdiChild::lineNumberAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(lineNumberArea);
    painter.fillRect(event->rect(), QBrush(gutterBackground, Qt::SolidPattern));
    painter.setPen(Qt::white);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());

    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            const QString text = QString::number(number + 1);
            painter.drawText(0, top, lineNumberArea->width(), metrics.boundingRect(text).height(),
                             Qt::AlignRight, text);
        }
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++number;
    }
}

LineNumberArea::LineNumberArea(MdiChild *editor)
    : QWidget(editor)
    , mdiChild(editor)
{
}

QSize LineNumberArea::sizeHint() const
{
    return QSize(mdiChild->lineNumberAreaWidth(), 0);
}

void LineNumberArea::paintEvent(QPaintEvent *event)
{
    mdiChild->lineNumberAreaPaintEvent(event);
}
