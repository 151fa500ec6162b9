#include "serversymbols.h"

#include "document.h"
#include "languageservices.h"
#include "lspsymbols.h"
#include "mdichild.h"
#include "symbollist.h"

#include <QJsonArray>
#include <QTextBlock>
#include <QTextDocument>

namespace {
const QString provider = QStringLiteral("documentSymbolProvider");
const QString method = QStringLiteral("textDocument/documentSymbol");
} // namespace

ServerSymbols::ServerSymbols(LanguageServices *services, SymbolList *list, QObject *parent)
    : QObject(parent)
    , services(services)
    , list(list)
{
    connect(services, &LanguageServices::copyChanged, this, &ServerSymbols::copyChanged);
    connect(services, &LanguageServices::serverLeft, this, &ServerSymbols::serverLeft);
    connect(list, &SymbolList::wanted, this, &ServerSymbols::listWanted);
}

bool ServerSymbols::isShown(const Document *document) const
{
    return list && list->isShown() && list->view() && list->view()->documentModel() == document;
}

// One question at a time: while one is on its way, its answer (about an
// older copy, then) asks again.
void ServerSymbols::copyChanged(Document *document)
{
    const auto it = asked.constFind(document);
    if ((it == asked.constEnd() || !it->request) && isShown(document))
        ask(document);
}

void ServerSymbols::serverLeft(Document *document)
{
    auto it = asked.find(document);
    if (it == asked.end())
        return;
    const int generation = it->generation + 1;
    *it = Asked();
    it->generation = generation;
    if (list)
        list->clearSymbols(document->textDocument());
}

void ServerSymbols::listWanted()
{
    if (!list || !list->view())
        return;
    Document *document = list->view()->documentModel();
    const auto it = asked.constFind(document);
    // Its symbols are there, or on their way.
    if (it != asked.constEnd() && (it->request || it->version == services->versionOf(document)))
        return;
    ask(document);
}

void ServerSymbols::ask(Document *document)
{
    if (!services->provides(document, provider))
        return;
    if (!asked.contains(document))
        connect(document, &QObject::destroyed, this, [this, document] { asked.remove(document); });
    Asked &state = asked[document];
    const int generation = state.generation;
    const int version = services->versionOf(document);
    QPointer<ServerSymbols> self(this);
    QPointer<Document> guard(document);
    int id = 0;
    if (services->requestDocument(
            document, method,
            [self, guard, generation, version](const QJsonValue &result) {
                if (self && guard)
                    self->answered(guard, generation, version, result);
            },
            &id))
        state.request = id;
}

void ServerSymbols::answered(Document *document, int generation, int version, const QJsonValue &result)
{
    const auto it = asked.find(document);
    if (it == asked.end() || it->generation != generation)
        return;
    it->request = 0;
    // Late: the text has moved on since; the copy as it is now is asked.
    if (version != services->versionOf(document)) {
        if (isShown(document))
            ask(document);
        return;
    }
    it->version = version;
    // An error is no answer; null is "none".
    if (!list || !(result.isArray() || result.isNull()))
        return;
    const QString separator = LspSymbols::separatorFor(document->language());
    QVector<Symbols::Symbol> symbols = LspSymbols::fromResult(result.toArray(), separator);
    const QTextDocument *text = document->textDocument();
    LspSymbols::moveToNames(
        &symbols, [text](int line) { return text->findBlockByNumber(line).text(); }, separator);
    list->setSymbols(document->textDocument(), symbols);
}
