#ifndef PLAINTEXTLAYOUT_H
#define PLAINTEXTLAYOUT_H

#include <QPlainTextDocumentLayout>

#include <functional>

class QTextDocument;

// The plain-text layout of a document, which can take several changes of the
// whole text's look (its default font, its tab stops) as one: each of them
// alone has Qt visit every line of the text. The same for many small edits
// (a replace all): Qt would lay out each edited line at once, shown or not.
class PlainTextLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit PlainTextLayout(QTextDocument *document);

    // Runs `change` and then lays out again once what it changed. Where
    // `document` has a layout of another kind, only runs it.
    static void changeTogether(QTextDocument *document, const std::function<void()> &change);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    bool holding = false;
    bool held = false;
};

#endif
