#ifndef OPENGLINCLUDES_H
#define OPENGLINCLUDES_H

#include <QHash>
#include <QObject>

class QTextDocument;

// Whether a document's text has an include line naming a GL/ header (the
// C and C++ command template links the GL libraries then). Asked on every
// switch to the document. The whole text is scanned the first time (a long
// one a piece at a time, without a copy of all of it); after that an edit
// of a text without such a line has only its own lines looked at, and an
// edit of one with it (or a large edit) has the text scanned again when
// next asked.
class OpenGLIncludes : public QObject
{
public:
    explicit OpenGLIncludes(QObject *parent = nullptr);

    bool includes(QTextDocument *document);

private:
    void changed(QTextDocument *document, int position, int added);

    struct Scan
    {
        bool known = false;
        bool found = false;
        int revision = -1;
    };
    QHash<QTextDocument *, Scan> scans;
};

#endif
