#ifndef COMPLETIONPOPUP_H
#define COMPLETIONPOPUP_H

#include <QJsonValue>
#include <QList>
#include <QListWidget>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

// The list of completions under the cursor of an editor. It never takes
// the focus: the editor keeps it, and only the keys that work the list
// (Up, Down, Page Up, Page Down, Enter and Tab to take the chosen one, Esc
// to close) go to the list while it is open; everything else is typed as
// usual, and the list follows: filtered by the word typed so far, closed
// when the cursor leaves the word. Enter after a word typed out in full
// (the chosen item is that word) is a new line.
class CompletionPopup : public QListWidget
{
    Q_OBJECT

public:
    struct Item
    {
        QString label;  // what the list shows: a name, a function's signature
        QString detail; // a type, shown after the label
        QString insert; // what taking it puts in place of the word
    };

    explicit CompletionPopup(QPlainTextEdit *editor);

    // Shows the items for the word that starts at `wordStart` and ends at
    // the cursor; nothing when none fits the word.
    void open(const QList<Item> &items, int wordStart);
    bool isOpen() const { return isVisible(); }
    int wordStart() const { return start; }
    // Takes the chosen item.
    void accept();

    // The items whose insert text begins with `prefix` (case aside), those
    // that begin in the same case first; all of them for an empty prefix.
    static QList<Item> filtered(const QList<Item> &items, const QString &prefix);
    // A server's answer to "textDocument/completion".
    static QList<Item> fromServer(const QJsonValue &result);
    // Without a server: the words of the text (three characters or more,
    // the word being typed left out) and the keywords, sorted, no repeats.
    static QList<Item> fromWords(const QString &text, const QStringList &keywords, const QString &typed);
    // Where the word that ends at `position` of the editor starts.
    static int wordStartBefore(const QPlainTextEdit *editor, int position);
    static bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    // The word before the cursor is the chosen item already.
    bool typedInFull() const;
    void place();
    void fill();

    QPlainTextEdit *editor;
    QList<Item> all;
    QList<Item> matching;
    int start = 0;
};

#endif
