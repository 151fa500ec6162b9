// A document's state: modified, read-only, language, indentation, format,
// and the progressive load of a long file. Reading and saving the file are
// in document_file.cpp.
#include "document.h"

#include "editorsettings.h"
#include "highlighter.h"
#include "languagehighlighter.h"
#include "languages.h"
#include "plaintextlayout.h"
#include "shownblockshighlighter.h"
#include "textloader.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalBlocker>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDocument>

Document::Document(QObject *parent)
    : QObject(parent)
    , text(new QTextDocument(this))
    , file(new DocumentFile(this))
{
    // Shown by plain-text editors, which lay it out only in this form.
    text->setDocumentLayout(new PlainTextLayout(text));
    const QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    indent = EditorSettings::indentation(settings);
    connect(text, &QTextDocument::contentsChanged, this, &Document::contentsChange);
    // Qt's flag set from outside (undone to the saved text, or cleared).
    connect(text, &QTextDocument::modificationChanged, this, &Document::contentsChange);
    connect(file, &DocumentFile::changed, this, [this] {
        if (followDiskChanges)
            emit changedOnDisk();
    });
    connect(file, &DocumentFile::missingChanged, this, &Document::fileMissingChanged);
}

Document::~Document()
{
    // The highlighters go with the text, and may pass its signals on the way.
    disconnect(text, nullptr, this, nullptr);
    delete textLoader;
    textLoader = nullptr;
}

// The one writer of the document's file name. The disk watch follows the
// file last read or written (DocumentFile sets it anew after each, as a save
// replaces the file).
void Document::setPath(const QString &path)
{
    if (path == filePath)
        return;
    filePath = path;
    emit pathChanged(path);
}

void Document::makeNewAt(const QString &fileName)
{
    textReadsAsFile = false;
    setPath(fileName);
    languageName = Languages::forFile(filePath);
    emit languageChanged();
    attachHighlighter();
    setUnmodified();
}

void Document::recoverText(const QString &content, const QString &missingFile,
                           const std::optional<TextFile::Format> &format)
{
    if (!missingFile.isEmpty())
        setPath(missingFile);
    finishLoading();
    QTextCursor all(text);
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(content);
    all.endEditBlock();
    if (format) {
        file->format = *format;
        codecName = QString::fromLatin1(format->codec).toUpper();
        otherEncodings.clear();
    }
    // The same text as the file's is still a document to be saved.
    markModified();
    if (format)
        emit fileFormatChanged();
}

// --- Modified -----------------------------------------------------------

void Document::setModified(bool on)
{
    if (on)
        markModified();
    else
        setUnmodified();
}

// Qt's flag is written too, since colouring the lines that come into view
// passes through contentsChange, which would show the mark again.
void Document::markModified()
{
    if (textLoader)
        markedWhileLoading = true;
    text->setModified(true);
    showModified(true);
}

void Document::setUnmodified()
{
    text->setModified(false);
    showModified(false);
}

void Document::contentsChange()
{
    // While a load goes on the history is off, and then Qt counts any
    // change as a modification, colouring too; only an edit of the user's
    // is one, and shows at once, or a change that marked the document
    // modified by itself. (Once the load is in, the loader makes those
    // edits again with the history on, and Qt's flag is right.)
    if (textLoader && !textLoader->isReplaying()) {
        const bool edited = textLoader->editedMeanwhile() || markedWhileLoading;
        if (text->isModified() != edited)
            text->setModified(edited);
    }
    // Every edit passes here; the windows need to hear only of a change of
    // the mark.
    showModified(text->isModified());
}

void Document::showModified(bool on)
{
    if (modified == on)
        return;
    modified = on;
    emit modifiedChanged(on);
}

// --- Read-only ----------------------------------------------------------

void Document::setReadOnly(bool on)
{
    setReadOnlyState(on);
}

void Document::setReadOnlyState(bool on)
{
    if (on == readOnly)
        return;
    readOnly = on;
    emit readOnlyChanged(on);
}

Document::ReadOnlyReason Document::readOnlyReason() const
{
    if (!readOnly)
        return ReadOnlyReason::None;
    if (readOnlyForLoss)
        return ReadOnlyReason::LostCharacters;
    if (fileUnwritable)
        return ReadOnlyReason::Unwritable;
    return ReadOnlyReason::Chosen;
}

// --- Language and indentation -------------------------------------------

// A document is coloured by one highlighter at most: a second would colour
// every block twice.
ShownBlocksHighlighter *Document::attachHighlighter()
{
    if (ShownBlocksHighlighter *existing = highlighter())
        return existing;
    if (languageName.isEmpty()) {
        languageName = Languages::cpp;
        emit languageChanged();
    }
    if (languageName == Languages::plainText)
        return nullptr;
    const KSyntaxHighlighting::Definition definition = Languages::definition(languageName);
    if (definition.isValid())
        return new LanguageHighlighter(definition, text);
    return new Highlighter(text);
}

ShownBlocksHighlighter *Document::highlighter() const
{
    return text->findChild<ShownBlocksHighlighter *>(QString(), Qt::FindDirectChildrenOnly);
}

void Document::colorEverything()
{
    if (ShownBlocksHighlighter *colouring = highlighter())
        colouring->colorEverything();
}

QString Document::language() const
{
    return languageName.isEmpty() ? Languages::plainText : languageName;
}

// The old highlighter takes its formats with it; the new one colours the
// whole document again (formats only where it is shown, which the windows
// tell it on languageChanged).
void Document::setLanguage(const QString &name)
{
    if (name == language() && (highlighter() || name == Languages::plainText))
        return;
    finishLoading();
    languageName = name;
    delete highlighter();
    attachHighlighter();
    emit languageChanged();
}

void Document::setIndentation(const Indentation &indentation)
{
    indentationChosen = true;
    takeIndentation(indentation);
}

void Document::takeIndentation(const Indentation &indentation)
{
    if (indentation == indent)
        return;
    indent = indentation;
    emit indentationChanged();
}

// --- The format ---------------------------------------------------------

QString Document::encodingLabel() const
{
    const TextFile::Format &format = file->format;
    // The probe's name where it is the codec the file is saved in; a file
    // `file` calls ASCII is read and saved as UTF-8, and says so.
    QTextCodec *saved = QTextCodec::codecForName(format.codec);
    QString label = !codecName.isEmpty() && QTextCodec::codecForName(codecName.toLatin1()) == saved
                        ? codecName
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

bool Document::setSaveEncoding(const QByteArray &codec, bool byteOrderMark, bool lossAccepted)
{
    TextFile::Format format = file->format;
    format.codec = codec;
    format.byteOrderMark = byteOrderMark && (codec == "UTF-8" || codec.startsWith("UTF-16") || codec.startsWith("UTF-32"));
    if (format.codec == file->format.codec && format.byteOrderMark == file->format.byteOrderMark)
        return true;
    finishLoading();
    // Asked now, while the old encoding can still be kept; the save then
    // does not ask again for the same text.
    const bool lossless = TextFile::canEncode(TextFile::fromRawText(text->toRawText()), format);
    if (!lossless && !lossAccepted)
        return false;
    lossAcceptedRevision = lossless ? -1 : text->revision();
    file->format = format;
    codecName = QString::fromLatin1(codec).toUpper();
    otherEncodings.clear();
    markModified();
    emit fileFormatChanged();
    return true;
}

void Document::setLineEnding(TextFile::LineEnding ending)
{
    if (ending == file->format.lineEnding)
        return;
    file->format.lineEnding = ending;
    markModified();
    emit fileFormatChanged();
}

QString Document::lineEndingNotice() const
{
    if (!mixedLineEndings)
        return QString();
    const TextFile::LineEnding ending = file->format.lineEnding;
    const QString name = ending == TextFile::LineEnding::CRLF ? QStringLiteral("CRLF")
                         : ending == TextFile::LineEnding::CR ? QStringLiteral("CR")
                                                              : QStringLiteral("LF");
    return QStringLiteral("此文件混用换行符，保存时将统一为 %1").arg(name);
}

// --- The progressive load -----------------------------------------------

// Whatever needs the whole text (saving, searching, undo) puts in the rest
// of a progressive load first.
void Document::finishLoading()
{
    if (textLoader)
        textLoader->finish();
}

void Document::cancelLoading()
{
    delete textLoader;
    textLoader = nullptr;
    markedWhileLoading = false;
}

QString Document::textWhileLoading() const
{
    return textLoader ? textLoader->wholeText() : QString();
}

// While it went on, contentsChange kept the document unmodified; an edit
// in the meantime leaves it modified (the loader has made it a step to
// undo, back to the file's text), and so does a change that marked it so (a
// line ending chosen, the file gone on disk), for good: no undo clears that
// mark.
void Document::loadingFinished(bool editedMeanwhile)
{
    textLoader->deleteLater();
    textLoader = nullptr;
    if (markedWhileLoading) {
        // Qt keeps a modified mark for good only when it is set while the
        // document is unmodified; set while it is modified by edits, undoing
        // them would clear it. Cleared and set again quietly, as the
        // document stays modified all the same.
        const QSignalBlocker quiet(text);
        text->setModified(false);
        text->setModified(true);
    } else if (!editedMeanwhile) {
        setUnmodified();
    }
    markedWhileLoading = false;
    emit loaded(editedMeanwhile);
}
