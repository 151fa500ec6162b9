#include "symbollist.h"

#include "mdichild.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QThread>

namespace {

// A while after the last key.
const int settleMs = 400;
// A longer document's text costs the main thread too much to take after
// every edit (about 80 ms at 20 MB): its symbols are found when the user
// opens the list.
const int longDocument = 2000000;
// The list holds at most this many.
const int mostItems = 5000;

QString itemText(const Symbols::Symbol &symbol)
{
    const QString indent(2 * symbol.depth, QLatin1Char(' '));
    switch (symbol.kind) {
    case Symbols::Kind::Function:
        return indent + symbol.name + QStringLiteral("()");
    case Symbols::Kind::Class:
        return indent + QStringLiteral("class ") + symbol.name;
    case Symbols::Kind::Heading:
        break;
    }
    return indent + symbol.name;
}

} // namespace

SymbolList::SymbolList(QComboBox *combo, QObject *parent)
    : QObject(parent)
    , combo(combo)
{
    combo->setPlaceholderText(QStringLiteral("符号"));
    combo->setToolTip(QStringLiteral("当前文档的函数和类"));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(20);
    combo->setMaxVisibleItems(30);
    combo->setEnabled(false);
    filtered = combo;
    combo->installEventFilter(this);
    debounce.setSingleShot(true);
    connect(&debounce, &QTimer::timeout, this, [this] { refresh(); });
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, &SymbolList::choose);
}

SymbolList::~SymbolList()
{
    ++generation;
    if (worker) {
        worker->wait();
        delete worker;
    }
}

void SymbolList::follow(MdiChild *next)
{
    if (next == child && next)
        return;
    for (const QMetaObject::Connection &c : qAsConst(connections))
        disconnect(c);
    connections.clear();
    child = next;
    ++generation;
    debounce.stop();
    show({});
    if (!child)
        return;
    connections << connect(child->document(), &QTextDocument::contentsChanged, this, &SymbolList::schedule)
                << connect(child, &MdiChild::languageChanged, this, [this] { refresh(); })
                << connect(child, &QPlainTextEdit::cursorPositionChanged, this, &SymbolList::showCursorSymbol);
    refresh();
    emit wanted();
}

void SymbolList::setSymbols(QTextDocument *document, const QVector<Symbols::Symbol> &symbols)
{
    if (!given.contains(document))
        connect(document, &QObject::destroyed, this, [this, document] { given.remove(document); });
    given.insert(document, symbols);
    if (child && child->document() == document) {
        ++generation;
        show(symbols);
    }
}

void SymbolList::clearSymbols(QTextDocument *document)
{
    given.remove(document);
    if (child && child->document() == document)
        refresh();
}

void SymbolList::schedule()
{
    if (!child || given.contains(child->document()))
        return;
    if (child->document()->characterCount() > longDocument) {
        stale = true;
        if (combo)
            combo->setEnabled(true);
        return;
    }
    debounce.start(settleMs);
}

bool SymbolList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == filtered && event->type() == QEvent::Show && child)
        QTimer::singleShot(0, this, [this] {
            if (isShown())
                emit wanted();
        });
    if (watched == filtered && stale) {
        const bool opens = event->type() == QEvent::MouseButtonPress
                           || (event->type() == QEvent::KeyPress
                               && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down
                                   || static_cast<QKeyEvent *>(event)->key() == Qt::Key_F4
                                   || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space));
        if (opens || (event->type() == QEvent::Show && !isLong()))
            QTimer::singleShot(0, this, [this] { refresh(true); });
    }
    return QObject::eventFilter(watched, event);
}

MdiChild *SymbolList::view() const
{
    return child;
}

bool SymbolList::isShown() const
{
    return combo && combo->isVisible();
}

bool SymbolList::isLong() const
{
    return child && child->document()->characterCount() > longDocument;
}

void SymbolList::refresh(bool asked)
{
    debounce.stop();
    if (!child || !combo)
        return;
    if (given.contains(child->document())) {
        show(given.value(child->document()));
        return;
    }
    const QString language = child->language();
    if (!Symbols::hasRules(language)) {
        ++generation;
        show({});
        return;
    }
    // Hidden, the list waits until it shows; a long document's until the
    // user opens it.
    if (!combo->isVisible() || (isLong() && !asked)) {
        stale = true;
        // Enabled, so that it can be opened.
        combo->setEnabled(true);
        return;
    }
    stale = false;
    if (worker) {
        again = true;
        againAsked = againAsked || asked;
        return;
    }
    const int id = ++generation;
    const QString text = child->document()->toPlainText();
    worker = QThread::create([this, id, language, text] {
        const QVector<Symbols::Symbol> symbols = Symbols::find(language, text);
        QMetaObject::invokeMethod(
            this,
            [this, id, symbols] {
                finishWorker();
                if (id == generation) {
                    show(symbols);
                    emit updated();
                }
                if (again) {
                    // A long document's pass waits for the list to be
                    // opened, as it would have without the running one.
                    const bool wasAsked = againAsked;
                    again = false;
                    againAsked = false;
                    refresh(wasAsked);
                }
            },
            Qt::QueuedConnection);
    });
    worker->start();
}

void SymbolList::finishWorker()
{
    if (!worker)
        return;
    worker->wait();
    delete worker;
    worker = nullptr;
}

void SymbolList::show(const QVector<Symbols::Symbol> &symbols)
{
    if (!combo)
        return;
    shown = symbols.mid(0, mostItems);
    const QSignalBlocker blocker(combo);
    combo->clear();
    QStringList texts;
    texts.reserve(shown.size());
    for (const Symbols::Symbol &symbol : qAsConst(shown))
        texts << itemText(symbol);
    combo->addItems(texts);
    if (symbols.size() > shown.size()) {
        combo->addItem(QStringLiteral("……还有 %1 个").arg(symbols.size() - shown.size()));
        if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
            model->item(combo->count() - 1)->setEnabled(false);
    }
    combo->setEnabled(!symbols.isEmpty() || stale);
    showCursorSymbol();
}

void SymbolList::showCursorSymbol()
{
    if (!child || !combo || shown.isEmpty())
        return;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(Symbols::symbolAt(shown, child->textCursor().blockNumber()));
}

void SymbolList::choose(int index)
{
    if (!child || index < 0 || index >= shown.size())
        return;
    const Symbols::Symbol &symbol = shown.at(index);
    // Every line within reach.
    child->finishLoading();
    QTextDocument *document = child->document();
    const QTextBlock block = document->findBlockByNumber(qBound(0, symbol.line, document->blockCount() - 1));
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + qBound(0, symbol.column, block.length() - 1));
    child->setTextCursor(cursor);
    child->centerCursor();
    child->setFocus();
}
