// A document's file: reading it (progressively when it is long), saving
// it, and following it on disk. The questions these raise are the window's.
#include "document.h"

#include "editorsettings.h"
#include "languages.h"
#include "shownblockshighlighter.h"
#include "textloader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTextCursor>
#include <QTextDocument>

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

Document::OpenCheck Document::checkOpen(const QString &path)
{
    // Refused before the question: no answer makes such a file fit.
    const QFileInfo info(path);
    if (info.isFile() && info.size() > DocumentFile::maxFileBytes)
        return OpenCheck::TooLarge;
    if (info.isFile() && info.size() > DocumentFile::largeFileBytes)
        return OpenCheck::AskLarge;
    return OpenCheck::Fine;
}

void Document::checkWritable()
{
    // Not left to fail at the first save.
    if (!DocumentFile::isWritable(filePath)) {
        fileUnwritable = true;
        setReadOnlyState(true);
    }
}

bool Document::showRead(const DocumentFile::Read &read, bool colorWhileLoading)
{
    if (!read.ok)
        return false;
    followDiskChanges = true;
    textReadsAsFile = true;
    codecName = read.encodingName;
    // A file read again in its encoding after a change on disk stays a guess.
    if (read.probed)
        otherEncodings = read.otherEncodings;
    const QString &content = read.decoded.text;
    // The language of a file read for the first time, by its name or
    // else its first line; read again, the file keeps the language.
    if (languageName.isEmpty()) {
        languageName = Languages::forFile(filePath, content.left(1024).toUtf8());
        emit languageChanged();
    }
    const bool hugeLine = hasHugeLine(content);
    const int lines = content.count(QLatin1Char('\n')) + 1;
    const bool progressive = colorWhileLoading && !hugeLine && content.size() > progressiveChars;
    // The window lays out for the text to come (and ends a load going on).
    if (view)
        view->prepareText(hugeLine, colorWhileLoading, lines, progressive);
    else
        cancelLoading();
    const auto putText = [this](const QString &part) {
        if (view) {
            view->putText(part);
            return;
        }
        text->setUndoRedoEnabled(false);
        text->setPlainText(part);
        text->setUndoRedoEnabled(true);
    };
    if (progressive) {
        // The loader turns the history off until it is done (loading is no
        // step to undo) and keeps the user's cursor.
        const int first = TextLoader::pieceEnd(content, 0, firstPieceChars);
        putText(content.left(first));
        QPlainTextEdit *editor = view ? view->loadingEditor() : nullptr;
        if (editor)
            textLoader = new TextLoader(editor, content, first, pieceChars, attachHighlighter(), this);
        else
            textLoader = new TextLoader(text, content, first, pieceChars, attachHighlighter(), this);
        connect(textLoader, &TextLoader::pieceInserted, this, &Document::pieceLoaded);
        connect(textLoader, &TextLoader::finished, this, &Document::loadingFinished);
#ifdef __GLIBC__
        // Each piece is freed once it is in, but glibc keeps the freed room
        // in its heap, where the growing document does not take it (its
        // arrays are mapped on their own): given back a few megabytes at a
        // time, it no longer adds up to the size of the text at the end.
        connect(textLoader, &TextLoader::pieceInserted, textLoader, [pieces = 0]() mutable {
            if (++pieces % trimEveryPieces == 0)
                malloc_trim(0);
        });
#endif
    } else {
        putText(content);
    }
    // Putting the text in passes through contentsChanged while the document
    // still counts as modified; the file as loaded is not.
    setUnmodified();
    lossAcceptedRevision = -1;
    if (!indentationChosen) {
        const QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
        takeIndentation(Indentation::detect(content, EditorSettings::indentation(settings)));
    }

    // Read-only because of what was lost, until a read loses nothing; a
    // read-only state the user chose stays.
    mixedLineEndings = read.decoded.mixedLineEndings;
    if (read.decoded.lossy()) {
        readOnlyForLoss = true;
        setReadOnlyState(true);
    } else if (readOnlyForLoss) {
        readOnlyForLoss = false;
        if (!fileUnwritable)
            setReadOnlyState(false);
    }
    emit fileFormatChanged();
    return true;
}

Document::SaveResult Document::saveTo(const QString &fileName, bool lossAccepted, bool overwriteAccepted,
                                      QString *error)
{
    finishLoading();
    // The raw text (the plain text would turn every U+00A0 into a blank
    // and U+2028 into a line break), encoded once, which also tells whether
    // the encoding holds every character.
    bool lossless = true;
    const QByteArray bytes = TextFile::encodeDocument(*text, file->format, &lossless);
    if (!lossless && lossAcceptedRevision != text->revision() && !lossAccepted)
        return SaveResult::NeedsLossConsent;
    if (file->changedOnDisk(fileName) && !overwriteAccepted)
        return SaveResult::NeedsOverwriteConsent;
    if (!file->writeEncoded(fileName, bytes, error))
        return SaveResult::Failed;
    followDiskChanges = true;
    // Saved elsewhere, a document of a file it could not write is editable
    // again (unless what its read lost keeps it read-only).
    if (fileUnwritable) {
        fileUnwritable = false;
        if (!readOnlyForLoss)
            setReadOnlyState(false);
    }
    // Encoded losslessly in a Unicode encoding, the text reads back as it is.
    const QByteArray codec = file->format.codec;
    textReadsAsFile = lossless && (codec.startsWith("UTF-8") || codec.startsWith("UTF-16") || codec.startsWith("UTF-32"));
    const bool renamed = fileName != filePath;
    setPath(fileName);
    emit fileFormatChanged();
    setUnmodified();
    // A document saved under a new name is coloured from now on as it would
    // be had it been opened from that file (a new one saved as x.py as
    // Python); a name that says nothing keeps the language it had.
    if (renamed) {
        const QString byName = Languages::forFileName(filePath);
        if (!byName.isEmpty())
            setLanguage(byName);
    }
    return SaveResult::Saved;
}

// The size rules of opening apply to a file changed on disk: one grown past
// what the editor holds is not read again, one grown past the large-file
// size only after asking.
Document::DiskChange Document::diskChange() const
{
    DiskChange change;
    change.size = QFileInfo(filePath).size();
    change.tooLarge = change.size > DocumentFile::maxFileBytes;
    change.modified = modified;
    change.grownLarge = change.size > DocumentFile::largeFileBytes && file->knownFileSize() <= DocumentFile::largeFileBytes;
    return change;
}

// Only an unchanged text can take the file's new end.
DocumentFile::Read Document::readChange(bool whole)
{
    return whole || textLoader ? file->read(filePath, file->format.codec) : file->readChange(filePath);
}

// What a program added at the end of the file goes in at the end. Like a
// whole new read, it is no step to undo.
void Document::appendFromDisk(const QString &tail)
{
    text->setUndoRedoEnabled(false);
    QTextCursor end(text);
    end.movePosition(QTextCursor::End);
    end.insertText(tail);
    text->setUndoRedoEnabled(true);
    setUnmodified();
}

// Removed or renamed on disk: the text is now only here, so closing asks,
// and the window tells that a save creates the file again.
void Document::fileMissingChanged(bool missing)
{
    if (missing)
        markModified();
    emit missingOnDiskChanged(missing);
}

bool Document::journalBase(QByteArray *codec, std::shared_future<QByteArray> *digest) const
{
    if (filePath.isEmpty() || !textReadsAsFile || file->isMissing() || file->changedOnDisk(filePath))
        return false;
    *digest = file->knownBytesDigest(filePath);
    *codec = file->format.codec;
    return digest->valid();
}

bool Document::hasHugeLine(const QString &text)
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
