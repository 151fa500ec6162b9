#ifndef SERVERSYMBOLS_H
#define SERVERSYMBOLS_H

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QPointer>

class Document;
class LanguageServices;
class SymbolList;

// The symbol list from the language server: where the active document's
// server says it has documentSymbol, the server is asked once a batch of
// changes has been sent to it (never per key, never while the list is off
// the screen, one question at a time), and its answer takes the place of
// the list's own; an answer about an older copy of the text is dropped and
// the copy as it is now asked about. When the server goes
// away (or the services are switched off) the list finds its own again.
class ServerSymbols : public QObject
{
    Q_OBJECT

public:
    ServerSymbols(LanguageServices *services, SymbolList *list, QObject *parent = nullptr);

private:
    void copyChanged(Document *document);
    void serverLeft(Document *document);
    void listWanted();
    bool isShown(const Document *document) const;
    void ask(Document *document);
    void answered(Document *document, int generation, int version, const QJsonValue &result);

    struct Asked
    {
        int generation = 0; // grows when the document leaves its server
        int version = -1;   // of the copy the list holds the symbols of
        int request = 0;    // the question on its way
    };
    LanguageServices *services;
    QPointer<SymbolList> list;
    QHash<const Document *, Asked> asked;
};

#endif
