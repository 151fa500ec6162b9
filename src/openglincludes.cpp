#include "openglincludes.h"

#include "commandtemplate.h"

#include <QTextDocument>

OpenGLIncludes::OpenGLIncludes(QObject *parent)
    : QObject(parent)
{
}

bool OpenGLIncludes::includes(QTextDocument *document)
{
    auto scan = scans.find(document);
    if (scan != scans.end() && scan->revision == document->revision())
        return scan->found;
    if (scan == scans.end()) {
        // A later document at the same address is not this one.
        connect(document, &QObject::destroyed, this, [this, document] { scans.remove(document); });
        scan = scans.insert(document, Scan{});
    }
    scan->revision = document->revision();
    scan->found = CommandTemplate::includesOpenGL(document->toPlainText());
    return scan->found;
}
