#ifndef DOCUMENT_H
#define DOCUMENT_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <future>
#include <optional>

#include "documentfile.h"
#include "indentation.h"
#include "textfile.h"

class QPlainTextEdit;
class QTextDocument;
class ShownBlocksHighlighter;
class TextLoader;

// One open document without its window: the text (a QTextDocument), its
// file, the progressive load of a long file, and the one copy of its state
// (path, format, modified, read-only, language, indentation, missing on
// disk), each with one setter and one change signal. It reads, saves and
// follows the disk, and never asks: where the user has to decide, it
// returns or signals what is needed and the window asks.
class Document : public QObject
{
    Q_OBJECT

public:
    // The window that lays out what a read puts in (wrap mode, gutter,
    // colouring); a document with none puts its text in by itself.
    class View
    {
    public:
        virtual ~View() = default;
        // Called before the text of a read goes in.
        virtual void prepareText(bool hugeLine, bool colorWhileLoading, int lines, bool progressive) = 0;
        virtual void putText(const QString &text) = 0;
        // The editor a progressive load keeps the user's cursor in.
        virtual QPlainTextEdit *loadingEditor() = 0;
    };

    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    QTextDocument *textDocument() const { return text; }
    void setView(View *view) { this->view = view; }
    View *currentView() const { return view; }

    // --- The file ------------------------------------------------------------

    QString path() const { return filePath; }
    void setPath(const QString &path);

    // How an open of `path` must go: refused (too large), after asking (a
    // large file), or at once.
    enum class OpenCheck { Fine, TooLarge, AskLarge };
    static OpenCheck checkOpen(const QString &path);

    // Reads the file (in `codec`, or in the encoding the probe finds);
    // showRead() puts its text in, false when the read failed (its error
    // for the window to show). A file that cannot be read losslessly goes
    // read-only (the window tells why).
    DocumentFile::Read read(const QByteArray &codec = QByteArray()) { return file->read(filePath, codec); }
    bool showRead(const DocumentFile::Read &read, bool colorWhileLoading);
    // Not writable where it is: the document stays read-only until saved
    // somewhere.
    void checkWritable();

    enum class SaveResult { Saved, Failed, NeedsLossConsent, NeedsOverwriteConsent };
    // Saves under `fileName`, which becomes the document's; what the window
    // must ask first comes back, and it calls again with the answers.
    SaveResult saveTo(const QString &fileName, bool lossAccepted, bool overwriteAccepted, QString *error);

    // A document named after a file not there yet.
    void makeNewAt(const QString &fileName);
    // Unsaved text recovered after a crash takes the place of the text, as
    // one step to undo, and the document is modified. With `missingFile`
    // an untitled document takes that name: its file is gone, and a save
    // creates it again. With `format` saves write that format.
    void recoverText(const QString &text, const QString &missingFile,
                     const std::optional<TextFile::Format> &format = std::nullopt);

    // --- The format ----------------------------------------------------------

    // What the next saves write: encoding, byte-order mark, line ending.
    TextFile::Format format() const { return file->format; }
    // The encoding name as the status bar shows it (the probe's name).
    QString encodingName() const { return codecName; }
    // Where the encoding the file was read in is a guess, the other
    // encodings it may be in (see EncodingProbe::Choice::others).
    QList<QByteArray> encodingGuesses() const { return otherEncodings; }
    // The encoding the document is read and saved in, with "BOM" when the
    // file has a byte-order mark, and its line ending: "UTF-8 BOM · CRLF".
    QString encodingLabel() const;
    // Said in the status bar when the file as last read mixes kinds of line
    // breaks, which a save makes all alike; empty otherwise.
    QString lineEndingNotice() const;
    // False when `codec` loses characters of the text and `lossAccepted`
    // is not given: the window asks and calls again.
    bool setSaveEncoding(const QByteArray &codec, bool byteOrderMark, bool lossAccepted);
    // 换行符: later saves write this line ending; the document counts as
    // changed.
    void setLineEnding(TextFile::LineEnding ending);
    void forgetEncodingGuesses() { otherEncodings.clear(); }

    // --- Modified ------------------------------------------------------------

    // The text differs from its file (or the file is gone): closing asks,
    // running saves first. One rule: Qt's flag, which during a load counts
    // only the user's edits and the changes that marked the document.
    bool isModified() const { return modified; }
    void setModified(bool modified);

    // --- Read-only -----------------------------------------------------------

    enum class ReadOnlyReason { None, Chosen, LostCharacters, Unwritable };
    bool isReadOnly() const { return readOnly; }
    ReadOnlyReason readOnlyReason() const;
    // The user's choice.
    void setReadOnly(bool readOnly);
    // The file as opened may not be written (its permissions, an immutable
    // file, a read-only file system): the document opens read-only, until
    // it is saved somewhere.
    bool isFileUnwritable() const { return fileUnwritable; }

    // --- Language and indentation -------------------------------------------

    // The language the document is coloured as (see Languages): chosen by
    // the file's name or content when it is read or saved under a new name,
    // or from the 语言 menu. Plain text for a new document.
    QString language() const;
    void setLanguage(const QString &name);
    // Colours the document in its language (as C/C++ when none is chosen
    // yet), unless it is coloured already; returns its highlighter, none
    // for plain text.
    ShownBlocksHighlighter *attachHighlighter();
    ShownBlocksHighlighter *highlighter() const;
    // Colours the blocks that were never shown, as for printing.
    void colorEverything();
    // What one level of indentation is in this document; found in the file
    // as it is read, until the user chooses one.
    Indentation indentation() const { return indent; }
    // Chosen by the user: a new read keeps it.
    void setIndentation(const Indentation &indentation);

    // --- The disk ------------------------------------------------------------

    // The file was deleted or renamed on disk since it was read or saved:
    // a save creates it again.
    bool isMissingOnDisk() const { return file->isMissing(); }
    // The size in bytes of the file as last read or saved (0 for none).
    qint64 fileSize() const { return file->knownFileSize(); }
    // What a change on disk needs before it is read again.
    struct DiskChange
    {
        qint64 size = 0;
        bool tooLarge = false;   // no more followed
        bool modified = false;   // ask before the local changes go
        bool grownLarge = false; // ask before a large file is read
    };
    DiskChange diskChange() const;
    void stopFollowingDisk() { followDiskChanges = false; }
    DocumentFile::Read readChange(bool whole);
    void appendFromDisk(const QString &tail);
    // What the recovery journal of a long document may begin on: while the
    // document is unmodified, its text is its file's bytes read again in
    // `codec` (not so after a save in an encoding that could change
    // characters), and `digest` is theirs. False when not (no file, a file
    // changed on disk or gone). While a load goes on, the text is still
    // coming: the journal begins on the file's whole text.
    bool journalBase(QByteArray *codec, std::shared_future<QByteArray> *digest) const;

    // --- The progressive load ------------------------------------------------

    // A long file is still going in (see TextLoader); finishLoading() puts
    // the rest in at once.
    TextLoader *loader() const { return textLoader; }
    bool isLoading() const { return textLoader != nullptr; }
    void finishLoading();
    void cancelLoading();
    // While a long file goes in: the whole text it leads to, with the edits
    // made meanwhile (see TextLoader::wholeText()); a null string otherwise.
    QString textWhileLoading() const;

    // A line over 100,000 characters: such a text is laid out uncoloured
    // first and wraps anywhere.
    static bool hasHugeLine(const QString &text);

signals:
    void pathChanged(const QString &path);
    // The encoding, byte-order mark or line ending of the file changed (a
    // read, a reopen in another encoding, a save).
    void fileFormatChanged();
    void modifiedChanged(bool modified);
    // Read-only or editable again, by the user's choice or because the file
    // could not be read losslessly or written.
    void readOnlyChanged(bool readOnly);
    // Coloured as another language.
    void languageChanged();
    // The indentation was found in the file or chosen.
    void indentationChanged();
    // The file went missing on disk, or is there again.
    void missingOnDiskChanged(bool missing);
    // The file changed on disk (see diskChange()).
    void changedOnDisk();
    void pieceLoaded();
    void loaded(bool editedMeanwhile);

private:
    void contentsChange();
    void markModified();
    void setUnmodified();
    void showModified(bool modified);
    void setReadOnlyState(bool readOnly);
    void takeIndentation(const Indentation &indentation);
    void loadingFinished(bool editedMeanwhile);
    void fileMissingChanged(bool missing);

    QTextDocument *text;
    DocumentFile *file;
    View *view = nullptr;
    TextLoader *textLoader = nullptr;
    QString filePath;
    QString codecName;
    QList<QByteArray> otherEncodings;
    bool mixedLineEndings = false;
    bool modified = false;
    bool readOnly = false;
    bool readOnlyForLoss = false;
    bool fileUnwritable = false;
    // Cleared when the user declined to read a changed file again.
    bool followDiskChanges = true;
    QString languageName; // empty until chosen or found
    Indentation indent;
    // The user chose the indentation: a new read of the file keeps it.
    bool indentationChosen = false;
    // Marked modified while a load went on (a line ending chosen, the file
    // gone on disk): the end of the load leaves the mark.
    bool markedWhileLoading = false;
    // The text's revision at which the user agreed that the save encoding
    // loses characters; -1 when not.
    int lossAcceptedRevision = -1;
    // The text as last read or saved is what its file's bytes read as (see
    // journalBase).
    bool textReadsAsFile = false;
};

#endif
