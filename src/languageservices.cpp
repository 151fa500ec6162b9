#include "languageservices.h"

#include "document.h"
#include "languages.h"
#include "lspclient.h"
#include "lspdocumentsync.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextDocument>
#include <QUrl>

LanguageServices::LanguageServices(const QList<LspServerTable::Server> &table, QObject *parent)
    : QObject(parent)
    , table(table)
{
    for (int i = 0; i < table.size(); ++i)
        clients.append(nullptr);
}

LanguageServices::~LanguageServices()
{
    shutDown();
}

void LanguageServices::setEnabled(bool on)
{
    if (on == enabled)
        return;
    enabled = on;
    if (!on) {
        shutDown();
        return;
    }
    missingNoted.clear();
    largeNoted.clear();
    // Switched on again, a missing server (installed meanwhile?) or one
    // that gave up is tried anew.
    for (LspClient *&client : clients) {
        if (client && (client->state() == LspClient::State::Missing || client->state() == LspClient::State::GaveUp)) {
            restarted.remove(client);
            delete client;
            client = nullptr;
        }
    }
    for (const QPointer<Document> &document : qAsConst(followed)) {
        if (document)
            follow(document);
    }
}

void LanguageServices::attach(Document *document)
{
    for (const QPointer<Document> &known : qAsConst(followed)) {
        if (known == document)
            return;
    }
    followed.append(document);
    connect(document, &Document::pathChanged, this, [this, document] { follow(document); });
    connect(document, &Document::languageChanged, this, [this, document] { follow(document); });
    connect(document, &QObject::destroyed, this, [this, document] { forget(document); });
    follow(document);
}

// The document goes to the server of its language under its path (or a
// name of its own while untitled); a new path or language is a close in
// the old server and an open in the new one.
void LanguageServices::follow(Document *document)
{
    const QString language = document->language();
    QString path = document->path();
    // A file coloured as C/C++ only because nothing else fits it (a .txt,
    // a README) is no program: a compiler's errors would cover all of it.
    const bool source = path.isEmpty() || language != Languages::cpp || Languages::forFileName(path) == language;
    const int server = enabled && source ? LspServerTable::serverFor(table, language) : -1;
    if (server >= 0 && path.isEmpty()) {
        QString &name = untitledNames[document];
        if (name.isEmpty())
            name = QDir::temp().filePath(QStringLiteral("varnedit-untitled-%1").arg(++untitledCount));
        path = name + LspServerTable::untitledSuffix(language);
    }
    const QString uri = server >= 0 ? QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString() : QString();
    LspDocumentSync *sync = syncs.value(document);
    if (sync && sync->uri() == uri && clients.value(server) == sync->client())
        return;
    if (sync) {
        syncs.remove(document);
        delete sync;
        if (found.remove(document))
            emit diagnosticsChanged(document);
        emit serverLeft(document);
    }
    if (server < 0)
        return;
    if (tooLarge(document)) {
        if (!largeNoted.contains(document)) {
            largeNoted.insert(document);
            // Said once the open that led here is over, so that the
            // window's own note of the open does not hide it.
            QMetaObject::invokeMethod(
                this, [this] { emit message(QStringLiteral("文件过大，未启用语言服务")); }, Qt::QueuedConnection);
        }
        return;
    }
    LspClient *client = clientFor(server);
    if (!client)
        return;
    const QString languageId = LspServerTable::languageId(language, path);
    if (table.at(server).compileCommands) {
        const QStringList command = LspServerTable::fallbackCommand(path, languageId);
        if (!command.isEmpty()) {
            const QString file = QFileInfo(path).absoluteFilePath();
            client->notify(QStringLiteral("workspace/didChangeConfiguration"),
                           QJsonObject{{QStringLiteral("settings"),
                                        QJsonObject{{QStringLiteral("compilationDatabaseChanges"),
                                                     QJsonObject{{file, QJsonObject{
                                                                            {QStringLiteral("workingDirectory"),
                                                                             QFileInfo(path).absolutePath()},
                                                                            {QStringLiteral("compilationCommand"),
                                                                             QJsonArray::fromStringList(command)},
                                                                        }}}}}}});
        }
    }
    sync = new LspDocumentSync(document, client, uri, languageId, this);
    syncs.insert(document, sync);
    connect(sync, &LspDocumentSync::sent, this, [this, document] { emit copyChanged(document); });
    sync->open();
}

bool LanguageServices::tooLarge(const Document *document)
{
    const QTextDocument *text = document->textDocument();
    const qint64 characters = text->characterCount() - 1;
    // While a file is read, the language is known before the text is in
    // (an empty text the user made is his own).
    if (document->isLoading() || (text->isEmpty() && !document->isModified()))
        return qMax(characters, document->fileSize()) > largestDocument;
    return characters > largestDocument;
}

// The server of that row, started the first time a document needs it.
LspClient *LanguageServices::clientFor(int server)
{
    if (LspClient *client = clients.at(server)) {
        if (client->state() == LspClient::State::Missing || client->state() == LspClient::State::GaveUp)
            return nullptr;
        if (client->state() == LspClient::State::Off) {
            client->start();
            if (!table.at(server).settings.isEmpty())
                client->notify(QStringLiteral("workspace/didChangeConfiguration"),
                               QJsonObject{{QStringLiteral("settings"), table.at(server).settings}});
        }
        return client->state() == LspClient::State::Missing ? nullptr : client;
    }
    const LspServerTable::Server &entry = table.at(server);
    auto *client = new LspClient(entry, this);
    clients[server] = client;
    connect(client, &LspClient::notification, this, &LanguageServices::notification);
    connect(client, &LspClient::missing, this, [this, server, entry] {
        if (!entry.optional && !missingNoted.contains(server)) {
            missingNoted.insert(server);
            emit message(QStringLiteral("未找到 %1：安装 %2 后可显示错误提示").arg(entry.program, entry.package));
        }
    });
    connect(client, &LspClient::gaveUp, this, [this, client, entry] {
        emit message(QStringLiteral("%1 多次意外退出，已停止").arg(entry.program));
        for (auto it = syncs.begin(); it != syncs.end();) {
            if (it.value()->client() == client) {
                Document *document = it.value()->document();
                delete it.value();
                it = syncs.erase(it);
                if (document && found.remove(document))
                    emit diagnosticsChanged(document);
                if (document)
                    emit serverLeft(document);
            } else {
                ++it;
            }
        }
    });
    // The documents again, after a restart: the old server's copies are gone.
    connect(client, &LspClient::restarting, this, [this, client] {
        restarted.insert(client);
        for (auto it = syncs.begin(); it != syncs.end(); ++it) {
            if (it.value()->client() != client)
                continue;
            if (found.remove(it.key()))
                emit diagnosticsChanged(it.value()->document());
            if (it.value()->document())
                emit serverLeft(it.value()->document());
        }
    });
    auto configure = [client, entry] {
        if (!entry.settings.isEmpty())
            client->notify(QStringLiteral("workspace/didChangeConfiguration"),
                           QJsonObject{{QStringLiteral("settings"), entry.settings}});
    };
    connect(client, &LspClient::ready, this, [this, client, configure] {
        if (restarted.remove(client)) {
            configure();
            reopenAll(client);
            return;
        }
        // The copies sent while it started are there now, and what it can
        // do is known.
        for (LspDocumentSync *sync : syncs.values()) {
            if (sync->client() == client && sync->document())
                emit copyChanged(sync->document());
        }
    });
    client->start();
    configure();
    if (client->state() == LspClient::State::Missing)
        return nullptr;
    return client;
}

void LanguageServices::reopenAll(LspClient *client)
{
    const QList<Document *> documents = [this, client] {
        QList<Document *> list;
        for (LspDocumentSync *sync : qAsConst(syncs)) {
            if (sync->client() == client && sync->document())
                list.append(sync->document());
        }
        return list;
    }();
    for (Document *document : documents) {
        LspDocumentSync *sync = syncs.take(document);
        sync->forgetOpened();
        delete sync;
        follow(document);
    }
}

void LanguageServices::notification(const QString &method, const QJsonObject &params)
{
    if (method != QLatin1String("textDocument/publishDiagnostics"))
        return;
    const QString uri = params.value(QStringLiteral("uri")).toString();
    for (LspDocumentSync *sync : qAsConst(syncs)) {
        if (sync->uri() != uri || !sync->document())
            continue;
        QList<Diagnostic> list;
        const QJsonArray items = params.value(QStringLiteral("diagnostics")).toArray();
        for (const QJsonValue &value : items) {
            const QJsonObject item = value.toObject();
            const QJsonObject range = item.value(QStringLiteral("range")).toObject();
            const QJsonObject start = range.value(QStringLiteral("start")).toObject();
            const QJsonObject end = range.value(QStringLiteral("end")).toObject();
            Diagnostic diagnostic;
            diagnostic.start = {start.value(QStringLiteral("line")).toInt(),
                                start.value(QStringLiteral("character")).toInt()};
            diagnostic.end = {end.value(QStringLiteral("line")).toInt(), end.value(QStringLiteral("character")).toInt()};
            diagnostic.severity = item.value(QStringLiteral("severity")).toInt(1);
            diagnostic.message = item.value(QStringLiteral("message")).toString();
            diagnostic.source = item.value(QStringLiteral("source")).toString();
            list.append(diagnostic);
        }
        found.insert(sync->document(), list);
        emit diagnosticsChanged(sync->document());
        return;
    }
}

void LanguageServices::forget(Document *document)
{
    // The document is being deleted: only its address is still good.
    delete syncs.take(document);
    found.remove(document);
    untitledNames.remove(document);
    largeNoted.remove(document);
    for (int i = followed.size() - 1; i >= 0; --i) {
        if (!followed.at(i) || followed.at(i) == document)
            followed.removeAt(i);
    }
}

QList<LanguageServices::Diagnostic> LanguageServices::diagnostics(const Document *document) const
{
    return found.value(document);
}

bool LanguageServices::hasServer(const Document *document) const
{
    const LspDocumentSync *sync = syncs.value(document);
    return sync && sync->client()->state() == LspClient::State::Running;
}

LspClient *LanguageServices::clientOf(const Document *document) const
{
    const LspDocumentSync *sync = syncs.value(document);
    return sync ? sync->client() : nullptr;
}

QString LanguageServices::uriOf(const Document *document) const
{
    const LspDocumentSync *sync = syncs.value(document);
    return sync ? sync->uri() : QString();
}

bool LanguageServices::request(Document *document, const QString &method, int position,
                               std::function<void(const QJsonValue &)> reply, int *id)
{
    LspDocumentSync *sync = syncs.value(document);
    if (!sync || sync->client()->state() == LspClient::State::Missing
        || sync->client()->state() == LspClient::State::GaveUp)
        return false;
    // The server's copy is the text first.
    sync->flush();
    const LspPositions::Position place = LspPositions::fromDocument(document->textDocument(), position);
    const int requestId = sync->client()->request(
        method,
        QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), sync->uri()}}},
                    {QStringLiteral("position"),
                     QJsonObject{{QStringLiteral("line"), place.line}, {QStringLiteral("character"), place.character}}}},
        std::move(reply));
    if (id)
        *id = requestId;
    return requestId != 0;
}

bool LanguageServices::requestDocument(Document *document, const QString &method,
                                       std::function<void(const QJsonValue &)> reply, int *id)
{
    LspDocumentSync *sync = syncs.value(document);
    if (!sync || sync->client()->state() != LspClient::State::Running)
        return false;
    const int requestId = sync->client()->request(
        method, QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), sync->uri()}}}},
        std::move(reply));
    if (id)
        *id = requestId;
    return requestId != 0;
}

bool LanguageServices::provides(const Document *document, const QString &capability) const
{
    const LspDocumentSync *sync = syncs.value(document);
    if (!sync || sync->client()->state() != LspClient::State::Running)
        return false;
    // true, or an object of options.
    const QJsonValue value = sync->client()->capabilities().value(capability);
    return value.isObject() || (value.isBool() && value.toBool());
}

int LanguageServices::versionOf(const Document *document) const
{
    const LspDocumentSync *sync = syncs.value(document);
    return sync ? sync->version() : 0;
}

void LanguageServices::cancel(Document *document, int id)
{
    if (LspDocumentSync *sync = syncs.value(document))
        sync->client()->cancel(id);
}

void LanguageServices::shutDown()
{
    QList<QPointer<Document>> left;
    for (LspDocumentSync *sync : qAsConst(syncs))
        left.append(sync->document());
    qDeleteAll(syncs);
    syncs.clear();
    restarted.clear();
    const QList<const Document *> had = found.keys();
    found.clear();
    // All asked first, then waited for together: a second at most.
    for (LspClient *client : qAsConst(clients)) {
        if (client)
            client->requestShutDown();
    }
    QElapsedTimer clock;
    clock.start();
    for (LspClient *client : qAsConst(clients)) {
        if (client)
            client->shutDown(int(qMax<qint64>(1, LspClient::exitWaitMs - clock.elapsed())));
    }
    for (const Document *document : had)
        emit diagnosticsChanged(const_cast<Document *>(document));
    for (const QPointer<Document> &document : qAsConst(left)) {
        if (document)
            emit serverLeft(document);
    }
}
