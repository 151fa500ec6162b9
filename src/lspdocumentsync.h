#ifndef LSPDOCUMENTSYNC_H
#define LSPDOCUMENTSYNC_H

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class Document;
class LspClient;

// Keeps a language server's copy of one document in step with its text:
// opened with the whole text, then sent only what changed, as ranges of
// the server's copy. Edits are gathered and sent together 300 ms after the
// last one, or once they have waited a second while typing goes on (so at
// most one message every 300 ms), and at once before a request that needs
// the server's copy to be the text.
class LspDocumentSync : public QObject
{
    Q_OBJECT

public:
    LspDocumentSync(Document *document, LspClient *client, const QString &uri, const QString &languageId,
                    QObject *parent = nullptr);
    // Closes the document in the server.
    ~LspDocumentSync() override;

    QString uri() const { return documentUri; }
    Document *document() const { return doc; }
    LspClient *client() const { return server; }
    // Sends the whole text (again, after a restart of the server); waits
    // for a long load to end first.
    void open();
    // Sends what changed since the last message, if anything did.
    void flush();
    int version() const { return documentVersion; }
    // The server that had the document is gone: nothing to close.
    void forgetOpened() { opened = false; }

    static const int batchMs = 300;
    static const int longestWaitMs = 1000;

signals:
    // The server's copy is new: the whole text or a batch of changes has
    // just been sent (at most once a batch, never per key).
    void sent();

private:
    void contentsChange(int position, int removed, int added);

    QPointer<Document> doc;
    LspClient *server;
    QString documentUri;
    QString language;
    int documentVersion = 0;
    bool opened = false;
    // The text as the server has it.
    QString copy;
    // What changed since: [dirtyStart, dirtyEnd) of the text, which is
    // dirtyDelta characters longer than the copy's part.
    int dirtyStart = -1;
    int dirtyEnd = 0;
    int dirtyDelta = 0;
    QTimer batch;
    // Since the first edit not sent.
    QElapsedTimer waiting;
};

#endif
