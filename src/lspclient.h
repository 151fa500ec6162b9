#ifndef LSPCLIENT_H
#define LSPCLIENT_H

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <functional>

#include "lspframing.h"
#include "lspservertable.h"

// One language server, a program spoken to over its standard input and
// output: started in the background, initialized, then sent notifications
// and requests, whose answers come back to the callback given. Messages
// sent before the server is initialized wait for it. A server that ends
// unasked is started again, at most three times, 1, 2 and 4 seconds later.
class LspClient : public QObject
{
    Q_OBJECT

public:
    enum class State { Off, Starting, Running, Missing, GaveUp };

    explicit LspClient(const LspServerTable::Server &server, QObject *parent = nullptr);
    // Shuts the server down (see shutDown()).
    ~LspClient() override;

    // Starts the program; missing() when it is not installed.
    void start();
    State state() const { return currentState; }
    const LspServerTable::Server &server() const { return entry; }
    // What the running server said it can do ("documentSymbolProvider",
    // ...) when it was initialized; empty before.
    const QJsonObject &capabilities() const { return serverCapabilities; }

    void notify(const QString &method, const QJsonValue &params);
    using Reply = std::function<void(const QJsonValue &result)>;
    // Returns the request's id; `reply` is dropped when the server ends
    // before it answers.
    int request(const QString &method, const QJsonValue &params, Reply reply);
    // The answer to that request is no longer wanted.
    void cancel(int id);

    // "shutdown", then "exit" once it is answered; a server still running
    // `waitMs` later is killed. Blocks for at most that long.
    static const int exitWaitMs = 1000;
    void shutDown(int waitMs = exitWaitMs);
    // Only the "shutdown" request, so that several servers end at once;
    // shutDown() then waits for its answer.
    void requestShutDown();

    // Messages written to the server since it was made (for the figures).
    int messagesSent() const { return sent; }
    qint64 processId() const { return process ? process->processId() : 0; }

signals:
    // Initialized, after the first start or a restart: the documents are
    // to be opened in it (again).
    void ready();
    void notification(const QString &method, const QJsonObject &params);
    void missing();
    // Ended unasked once more than it may be started again.
    void gaveUp();
    // Ended unasked; started again after `delayMs`.
    void restarting(int delayMs);

private:
    void write(const QJsonObject &message);
    void send(const QJsonObject &message);
    void readOutput();
    void handle(const QJsonObject &message);
    void answerServer(const QJsonObject &message);
    void ended();
    void initialize();

    LspServerTable::Server entry;
    QProcess *process = nullptr;
    LspFraming::Reader reader;
    State currentState = State::Off;
    bool initialized = false;
    bool shuttingDown = false;
    int crashes = 0;
    int shutdownRequest = 0;
    bool shutdownAnswered = false;
    int nextId = 1;
    int sent = 0;
    QJsonObject serverCapabilities;
    QHash<int, Reply> replies;
    // Sent once the server is initialized.
    QList<QJsonObject> waiting;
    QTimer restartTimer;
};

#endif
