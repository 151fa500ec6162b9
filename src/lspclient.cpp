#include "lspclient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QStandardPaths>

namespace {
const int restartsAllowed = 3;
}

LspClient::LspClient(const LspServerTable::Server &server, QObject *parent)
    : QObject(parent)
    , entry(server)
{
    restartTimer.setSingleShot(true);
    connect(&restartTimer, &QTimer::timeout, this, &LspClient::start);
}

LspClient::~LspClient()
{
    shutDown();
}

void LspClient::start()
{
    if (process)
        return;
    const QString program = QStandardPaths::findExecutable(entry.program);
    if (program.isEmpty()) {
        currentState = State::Missing;
        emit missing();
        return;
    }
    currentState = State::Starting;
    initialized = false;
    shuttingDown = false;
    serverCapabilities = QJsonObject();
    reader = LspFraming::Reader();
    process = new QProcess(this);
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this, &LspClient::readOutput);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &LspClient::ended);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
    qDebug() << "language server" << program << entry.arguments;
    process->start(program, entry.arguments);
    initialize();
}

void LspClient::initialize()
{
    const QJsonObject capabilities{
        {QStringLiteral("textDocument"),
         QJsonObject{
             {QStringLiteral("synchronization"), QJsonObject{{QStringLiteral("didSave"), false}}},
             {QStringLiteral("publishDiagnostics"), QJsonObject{{QStringLiteral("relatedInformation"), false}}},
             {QStringLiteral("completion"),
              QJsonObject{{QStringLiteral("completionItem"), QJsonObject{{QStringLiteral("snippetSupport"), false}}}}},
             {QStringLiteral("hover"),
              QJsonObject{{QStringLiteral("contentFormat"), QJsonArray{QStringLiteral("plaintext")}}}},
             {QStringLiteral("definition"), QJsonObject{}},
             {QStringLiteral("documentSymbol"),
              QJsonObject{{QStringLiteral("hierarchicalDocumentSymbolSupport"), true}}},
         }},
        {QStringLiteral("workspace"), QJsonObject{{QStringLiteral("configuration"), false}}},
    };
    QJsonObject params{
        {QStringLiteral("processId"), qint64(QCoreApplication::applicationPid())},
        {QStringLiteral("clientInfo"), QJsonObject{{QStringLiteral("name"), QCoreApplication::applicationName()}}},
        {QStringLiteral("rootUri"), QJsonValue::Null},
        {QStringLiteral("capabilities"), capabilities},
    };
    if (!entry.initializationOptions.isEmpty())
        params.insert(QStringLiteral("initializationOptions"), entry.initializationOptions);
    const int id = nextId++;
    replies.insert(id, [this](const QJsonValue &result) {
        serverCapabilities = result.toObject().value(QStringLiteral("capabilities")).toObject();
        write(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                          {QStringLiteral("method"), QStringLiteral("initialized")},
                          {QStringLiteral("params"), QJsonObject{}}});
        initialized = true;
        currentState = State::Running;
        const QList<QJsonObject> queued = waiting;
        waiting.clear();
        for (const QJsonObject &message : queued)
            write(message);
        emit ready();
    });
    write(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                      {QStringLiteral("id"), id},
                      {QStringLiteral("method"), QStringLiteral("initialize")},
                      {QStringLiteral("params"), params}});
}

void LspClient::write(const QJsonObject &message)
{
    if (!process)
        return;
    process->write(LspFraming::encode(message));
    ++sent;
}

void LspClient::send(const QJsonObject &message)
{
    if (initialized)
        write(message);
    else if (process)
        waiting.append(message);
}

void LspClient::notify(const QString &method, const QJsonValue &params)
{
    QJsonObject message{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("method"), method}};
    if (!params.isNull())
        message.insert(QStringLiteral("params"), params);
    send(message);
}

int LspClient::request(const QString &method, const QJsonValue &params, Reply reply)
{
    if (!process)
        return 0;
    const int id = nextId++;
    replies.insert(id, std::move(reply));
    send(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                     {QStringLiteral("id"), id},
                     {QStringLiteral("method"), method},
                     {QStringLiteral("params"), params}});
    return id;
}

void LspClient::cancel(int id)
{
    if (!replies.remove(id) || !initialized)
        return;
    notify(QStringLiteral("$/cancelRequest"), QJsonObject{{QStringLiteral("id"), id}});
}

void LspClient::readOutput()
{
    const QList<QJsonObject> messages = reader.feed(process->readAllStandardOutput());
    for (const QJsonObject &message : messages)
        handle(message);
}

void LspClient::handle(const QJsonObject &message)
{
    const QString method = message.value(QStringLiteral("method")).toString();
    if (!method.isEmpty()) {
        if (message.contains(QStringLiteral("id")))
            answerServer(message);
        else
            emit notification(method, message.value(QStringLiteral("params")).toObject());
        return;
    }
    const int id = message.value(QStringLiteral("id")).toInt();
    const Reply reply = replies.take(id);
    if (reply)
        reply(message.value(QStringLiteral("result")));
}

// The server's own requests (progress tokens, registrations, the
// configuration) get an empty answer, so that it does not wait for one.
void LspClient::answerServer(const QJsonObject &message)
{
    QJsonValue result = QJsonValue::Null;
    if (message.value(QStringLiteral("method")).toString() == QLatin1String("workspace/configuration")) {
        QJsonArray nulls;
        const QJsonArray items = message.value(QStringLiteral("params")).toObject().value(QStringLiteral("items")).toArray();
        for (int i = 0; i < items.size(); ++i)
            nulls.append(QJsonValue::Null);
        result = nulls;
    }
    write(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                      {QStringLiteral("id"), message.value(QStringLiteral("id"))},
                      {QStringLiteral("result"), result}});
}

void LspClient::ended()
{
    if (!process)
        return;
    process->disconnect(this);
    process->deleteLater();
    process = nullptr;
    initialized = false;
    replies.clear();
    waiting.clear();
    if (shuttingDown) {
        currentState = State::Off;
        return;
    }
    ++crashes;
    if (crashes > restartsAllowed) {
        currentState = State::GaveUp;
        qDebug() << "language server" << entry.program << "gave up after" << restartsAllowed << "restarts";
        emit gaveUp();
        return;
    }
    const int delay = 1000 << (crashes - 1);
    currentState = State::Starting;
    restartTimer.start(delay);
    emit restarting(delay);
}

void LspClient::requestShutDown()
{
    restartTimer.stop();
    if (!process || !initialized || shutdownRequest)
        return;
    shuttingDown = true;
    shutdownAnswered = false;
    shutdownRequest = nextId++;
    replies.insert(shutdownRequest, [this](const QJsonValue &) { shutdownAnswered = true; });
    write(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                      {QStringLiteral("id"), shutdownRequest},
                      {QStringLiteral("method"), QStringLiteral("shutdown")}});
}

void LspClient::shutDown(int waitMs)
{
    restartTimer.stop();
    if (!process)
        return;
    requestShutDown();
    shuttingDown = true;
    QElapsedTimer clock;
    clock.start();
    auto left = [&clock, waitMs] { return int(qMax<qint64>(1, waitMs - clock.elapsed())); };
    process->waitForBytesWritten(left());
    while (shutdownRequest && !shutdownAnswered && process && clock.elapsed() < waitMs
           && process->waitForReadyRead(left()))
        readOutput();
    if (process && initialized)
        notify(QStringLiteral("exit"), QJsonValue::Null);
    if (process) {
        process->closeWriteChannel();
        if (!process->waitForFinished(left())) {
            qDebug() << "language server" << entry.program << "killed after" << waitMs << "ms";
            process->kill();
            process->waitForFinished(exitWaitMs);
        }
    }
    if (process) {
        process->disconnect(this);
        delete process;
        process = nullptr;
    }
    shutdownRequest = 0;
    initialized = false;
    replies.clear();
    waiting.clear();
    currentState = State::Off;
}
