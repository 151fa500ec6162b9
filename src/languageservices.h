#ifndef LANGUAGESERVICES_H
#define LANGUAGESERVICES_H

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

#include "lsppositions.h"
#include "lspservertable.h"

class Document;
class LspClient;
class LspDocumentSync;

// The language servers of the open documents: the first document of a
// language with a server starts that server in the background, and each
// document is kept in step with its server while its path and language
// say it belongs there. What the servers find (diagnostics) is kept here
// per document; the views ask for completions, definitions and hovers
// through request(). Nothing runs for languages without a server, nor
// when the services are switched off.
class LanguageServices : public QObject
{
    Q_OBJECT

public:
    explicit LanguageServices(const QList<LspServerTable::Server> &table = LspServerTable::standard(),
                              QObject *parent = nullptr);
    // Shuts the servers down.
    ~LanguageServices() override;

    // Off: every document closed and every server shut down; on again:
    // the open documents find their servers again.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled; }

    // Follows the document from now on, until it is deleted.
    void attach(Document *document);

    struct Diagnostic
    {
        LspPositions::Position start;
        LspPositions::Position end;
        // 1 error, 2 warning, 3 information, 4 hint.
        int severity = 1;
        QString message;
        QString source;
    };
    QList<Diagnostic> diagnostics(const Document *document) const;

    // The document is in a server that runs.
    bool hasServer(const Document *document) const;
    // Asks the document's server `method` ("textDocument/completion", ...)
    // at a place of the document's text; false when it has no server.
    // Returns the request's id through `id`, for cancel().
    bool request(Document *document, const QString &method, int position,
                 std::function<void(const QJsonValue &result)> reply, int *id = nullptr);
    void cancel(Document *document, int id);
    // Asks the document's server `method` ("textDocument/documentSymbol")
    // about the whole of its copy as last sent; false when it has no server.
    bool requestDocument(Document *document, const QString &method,
                         std::function<void(const QJsonValue &result)> reply, int *id = nullptr);
    // The document's server runs and says it has `capability`
    // ("documentSymbolProvider", ...).
    bool provides(const Document *document, const QString &capability) const;
    // The version of the server's copy, which grows with every message
    // that changes it (0: not in a server).
    int versionOf(const Document *document) const;
    // The address a document goes by in its server.
    QString uriOf(const Document *document) const;

    // "shutdown" and "exit" to every server; kills those still running a
    // second later.
    void shutDown();

    // For the figures: the document's server, or none.
    LspClient *clientOf(const Document *document) const;

    // A document longer than this (in characters, or in bytes of its file
    // while its text is still to come) is given to no server: a server's
    // copy and the messages that carry it would hold the whole text several
    // times over (a 20 MB file doubled the editor's peak memory), and the
    // server itself takes many times the text (clangd over 450 MB for 20 MB
    // of C++). One note in the status bar says so.
    static const qint64 largestDocument = 8 * 1024 * 1024;
    static bool tooLarge(const Document *document);

signals:
    void diagnosticsChanged(Document *document);
    // The server's copy of the document is new: opened, changed by a batch
    // of edits, or its server has just become ready.
    void copyChanged(Document *document);
    // The document is no longer in a server: the server ended, gave up or
    // was switched off, or the document went to another language.
    void serverLeft(Document *document);
    // A note for the status bar: a missing server, one that gave up.
    void message(const QString &text);

private:
    void follow(Document *document);
    LspClient *clientFor(int server);
    void reopenAll(LspClient *client);
    void notification(const QString &method, const QJsonObject &params);
    void forget(Document *document);

    QList<LspServerTable::Server> table;
    bool enabled = true;
    QList<LspClient *> clients; // by row of the table, made when first needed
    QSet<int> missingNoted;
    // Documents too large for a server, noted once each.
    QSet<const Document *> largeNoted;
    // Ended unasked and being started again: its documents are opened in
    // it again once it is ready.
    QSet<LspClient *> restarted;
    QList<QPointer<Document>> followed;
    QHash<const Document *, LspDocumentSync *> syncs;
    QHash<const Document *, QList<Diagnostic>> found;
    QHash<const Document *, QString> untitledNames;
    int untitledCount = 0;
};

#endif
