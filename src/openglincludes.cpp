#include "openglincludes.h"

#include "commandtemplate.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

// Up to this length the whole plain text is taken for the scan, the fastest
// way through Qt's document (a 20 MB text in 90 ms); a longer one is looked
// at line by line, about three times slower, so that its text is not held
// twice for a moment at the end of its load (40 MB more at the peak of a
// 20 MB file).
const int wholeTextChars = 4 * 1024 * 1024;

// The document's lines one at a time: only a line that names a GL header at
// all is given to the rule, as the plain text would show it (a no-break
// space as a blank, a line separator as a line break).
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
    scan->found = document->characterCount() > wholeTextChars
                      ? scanBlocks(document)
                      : CommandTemplate::includesOpenGL(document->toPlainText());
    return scan->found;
}
