#ifndef OPENGLINCLUDES_H
#define OPENGLINCLUDES_H

#include <QHash>
#include <QObject>

class QTextDocument;

// Whether a document's text has an include line naming a GL/ header (the
// C and C++ command template links the GL libraries then). Asked on every
// switch to the document: the scan goes over the whole text (a long one
// line by line, without a copy of it), so its answer is kept for the
// document's revision and taken again once the text changed.
class OpenGLIncludes : public QObject
{
public:
    explicit OpenGLIncludes(QObject *parent = nullptr);

    bool includes(QTextDocument *document);

private:
    struct Scan
    {
        int revision;
        bool found;
    };
    QHash<QTextDocument *, Scan> scans;
};

#endif
