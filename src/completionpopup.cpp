#include "completionpopup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>

#include <algorithm>

CompletionPopup::CompletionPopup(QPlainTextEdit *editor)
    : QListWidget(editor)
    , editor(editor)
{
    setObjectName(QStringLiteral("completionPopup"));
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hide();
    editor->installEventFilter(this);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &CompletionPopup::follow);
    connect(this, &QListWidget::itemClicked, this, [this] { accept(); });
}

void CompletionPopup::open(const QList<Item> &items, int wordStart)
{
    all = items;
    start = wordStart;
    fill();
}

// The items that fit the word as it stands now.
void CompletionPopup::fill()
{
    const QTextCursor cursor = editor->textCursor();
    const int end = cursor.position();
    const QTextBlock block = cursor.block();
    if (end < start || start < block.position()) {
        hide();
        return;
    }
    const QString prefix = block.text().mid(start - block.position(), end - start);
    for (const QChar c : prefix) {
        if (!isWordCharacter(c)) {
            hide();
            return;
        }
    }
    matching = filtered(all, prefix);
    if (matching.isEmpty()) {
        hide();
        return;
    }
    clear();
    for (const Item &item : qAsConst(matching))
        addItem(item.detail.isEmpty() ? item.label : item.label + QStringLiteral("  ") + item.detail);
    setCurrentRow(0);
    place();
    show();
    raise();
}

void CompletionPopup::place()
{
    const QRect caret = editor->cursorRect();
    const int rows = qMin(count(), 10);
    const int rowHeight = qMax(sizeHintForRow(0), fontMetrics().height());
    int width = 0;
    for (int i = 0; i < qMin(count(), 200); ++i)
        width = qMax(width, sizeHintForColumn(0));
    width = qBound(200, width + 30, 600);
    QPoint at = editor->viewport()->mapTo(editor, caret.bottomLeft() + QPoint(0, 2));
    const int height = rows * rowHeight + 2 * frameWidth();
    if (at.y() + height > editor->height() && caret.top() - height > 0)
        at.setY(editor->viewport()->mapTo(editor, caret.topLeft()).y() - height);
    at.setX(qMax(0, qMin(at.x(), editor->width() - width)));
    setGeometry(at.x(), at.y(), width, height);
}

bool CompletionPopup::typedInFull() const
{
    const int row = currentRow();
    if (row < 0 || row >= matching.size())
        return false;
    const QTextCursor cursor = editor->textCursor();
    const QTextBlock block = cursor.block();
    return block.text().mid(start - block.position(), cursor.position() - start) == matching.at(row).insert;
}

void CompletionPopup::follow()
{
    if (isOpen())
        fill();
}

void CompletionPopup::accept()
{
    const int row = currentRow();
    if (!isOpen() || row < 0 || row >= matching.size())
        return;
    const Item item = matching.at(row);
    hide();
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(editor->textCursor().position(), QTextCursor::KeepAnchor);
    cursor.insertText(item.insert);
    editor->setTextCursor(cursor);
}

bool CompletionPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != editor || !isOpen())
        return false;
    if (event->type() == QEvent::FocusOut) {
        hide();
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~(Qt::KeypadModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Escape:
        break;
    default:
        return false;
    }
    // Enter after a word typed out in full is a new line, not a choice.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && typedInFull()) {
        if (event->type() == QEvent::KeyPress)
            hide();
        return false;
    }
    // The list's key, not a shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    const int rows = count();
    switch (key->key()) {
    case Qt::Key_Up:
        setCurrentRow((currentRow() - 1 + rows) % rows);
        break;
    case Qt::Key_Down:
        setCurrentRow((currentRow() + 1) % rows);
        break;
    case Qt::Key_PageUp:
        setCurrentRow(qMax(0, currentRow() - 9));
        break;
    case Qt::Key_PageDown:
        setCurrentRow(qMin(rows - 1, currentRow() + 9));
        break;
    case Qt::Key_Escape:
        hide();
        break;
    default:
        accept();
        break;
    }
    return true;
}

QList<CompletionPopup::Item> CompletionPopup::filtered(const QList<Item> &items, const QString &prefix)
{
    QList<Item> exact;
    QList<Item> other;
    for (const Item &item : items) {
        if (item.insert.startsWith(prefix))
            exact.append(item);
        else if (item.insert.startsWith(prefix, Qt::CaseInsensitive))
            other.append(item);
    }
    return exact + other;
}

QList<CompletionPopup::Item> CompletionPopup::fromServer(const QJsonValue &result)
{
    const QJsonArray list = result.isArray() ? result.toArray()
                                             : result.toObject().value(QStringLiteral("items")).toArray();
    QList<std::pair<QString, Item>> sorted;
    for (const QJsonValue &value : list) {
        const QJsonObject object = value.toObject();
        Item item;
        item.label = object.value(QStringLiteral("label")).toString().trimmed();
        item.detail = object.value(QStringLiteral("detail")).toString().trimmed();
        const QJsonObject edit = object.value(QStringLiteral("textEdit")).toObject();
        item.insert = edit.value(QStringLiteral("newText")).toString();
        if (item.insert.isEmpty())
            item.insert = object.value(QStringLiteral("insertText")).toString();
        if (item.insert.isEmpty())
            item.insert = item.label;
        // Only the name: what follows is typed by the user.
        int nameEnd = 0;
        while (nameEnd < item.insert.size() && isWordCharacter(item.insert.at(nameEnd)))
            ++nameEnd;
        if (nameEnd > 0)
            item.insert.truncate(nameEnd);
        QString key = object.value(QStringLiteral("sortText")).toString();
        if (key.isEmpty())
            key = item.label;
        sorted.append({key, item});
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const std::pair<QString, Item> &a, const std::pair<QString, Item> &b) { return a.first < b.first; });
    QList<Item> items;
    for (const auto &entry : qAsConst(sorted))
        items.append(entry.second);
    return items;
}

QList<CompletionPopup::Item> CompletionPopup::fromWords(const QString &text, const QStringList &keywords,
                                                        const QString &typed)
{
    QSet<QString> seen;
    QStringList words;
    const int size = text.size();
    int i = 0;
    while (i < size) {
        if (!isWordCharacter(text.at(i))) {
            ++i;
            continue;
        }
        const int first = i;
        while (i < size && isWordCharacter(text.at(i)))
            ++i;
        if (i - first < 3 || text.at(first).isDigit())
            continue;
        const QString word = text.mid(first, i - first);
        if (word != typed && !seen.contains(word)) {
            seen.insert(word);
            words.append(word);
        }
    }
    for (const QString &keyword : keywords) {
        if (keyword != typed && !seen.contains(keyword)) {
            seen.insert(keyword);
            words.append(keyword);
        }
    }
    std::sort(words.begin(), words.end());
    QList<Item> items;
    for (const QString &word : qAsConst(words))
        items.append({word, QString(), word});
    return items;
}

int CompletionPopup::wordStartBefore(const QPlainTextEdit *editor, int position)
{
    const QTextBlock block = editor->document()->findBlock(position);
    const QString text = block.text();
    int index = position - block.position();
    while (index > 0 && isWordCharacter(text.at(index - 1)))
        --index;
    return block.position() + index;
}
