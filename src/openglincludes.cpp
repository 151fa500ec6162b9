#include "openglincludes.h"

#include "commandtemplate.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

// The document's lines looked at one at a time: only a line that names a GL
// header at all is given to the rule, as the plain text would show it (a
// no-break space as a blank, a line separator as a line break), so that a
// long document is never copied whole for the scan.
bool scanBlocks(const QTextDocument *document)
{
    const QLatin1String header("<GL/");
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QString line = block.text();
        if (!line.contains(header))
            continue;
        line.replace(QChar::Nbsp, QLatin1Char(' '));
        line.replace(QChar::LineSeparator, QLatin1Char('\n'));
        if (CommandTemplate::includesOpenGL(line))
            return true;
    }
    return false;
}

} // namespace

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
    scan->found = scanBlocks(document);
    return scan->found;
}
