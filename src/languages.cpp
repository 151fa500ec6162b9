#include "languages.h"

#include <KSyntaxHighlighting/Repository>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>
#include <algorithm>

namespace Languages {

const QString cpp = QStringLiteral("C/C++");
const QString plainText = QStringLiteral("纯文本");

KSyntaxHighlighting::Repository &repository()
{
    static KSyntaxHighlighting::Repository repository;
    return repository;
}

namespace {

// The definitions that C and C++ files are given; those stay with the
// editor's own highlighter.
bool isCOrCpp(const KSyntaxHighlighting::Definition &definition)
{
    static const QStringList names = {QStringLiteral("C"), QStringLiteral("C++"), QStringLiteral("ISO C++"),
                                      QStringLiteral("ANSI C89"), QStringLiteral("GCCExtensions")};
    return names.contains(definition.name());
}

bool isCSourceName(const QString &fileName)
{
    static const QStringList suffixes = {"c", "cc", "cpp", "cxx", "c++", "h", "hh", "hpp", "hxx"};
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

QString nameOf(const KSyntaxHighlighting::Definition &definition)
{
    if (!definition.isValid())
        return QString();
    return isCOrCpp(definition) ? cpp : definition.name();
}

} // namespace

QString forFileName(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    if (isCSourceName(fileName))
        return cpp;
    return nameOf(repository().definitionForFileName(QFileInfo(fileName).fileName()));
}

QString forFile(const QString &fileName, const QByteArray &start)
{
    const QString byName = forFileName(fileName);
    if (!byName.isEmpty())
        return byName;
    // The content decides where the name does not: a script without an
    // extension, say. A file that is only text says nothing either.
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(QFileInfo(fileName).fileName(), start);
    if (type.isValid() && !type.isDefault() && type.name() != QLatin1String("text/plain")) {
        QStringList names = {type.name()};
        names += type.aliases();
        names += type.allAncestors();
        for (const QString &name : qAsConst(names)) {
            if (name == QLatin1String("text/plain") || name == QLatin1String("application/octet-stream"))
                continue;
            const QString language = nameOf(repository().definitionForMimeType(name));
            if (!language.isEmpty())
                return language;
        }
    }
    return cpp;
}

KSyntaxHighlighting::Definition definition(const QString &name)
{
    if (name.isEmpty() || name == cpp || name == plainText)
        return KSyntaxHighlighting::Definition();
    return repository().definitionForName(name);
}

EditText::CommentMarkers commentMarkers(const QString &name)
{
    EditText::CommentMarkers markers;
    const KSyntaxHighlighting::Definition d = definition(name);
    if (!d.isValid())
        return markers;
    const QString line = d.singleLineCommentMarker();
    const QPair<QString, QString> block = d.multiLineCommentMarker();
    const bool hasBlock = !block.first.isEmpty() && !block.second.isEmpty();
    if (line.isEmpty() && !hasBlock)
        return markers;
    markers.lineStart = line.isEmpty() ? block.first : line;
    markers.lineEnd = line.isEmpty() ? block.second : QString();
    markers.blockStart = hasBlock ? block.first : QString();
    markers.blockEnd = hasBlock ? block.second : QString();
    return markers;
}

QString displayName(const QString &name)
{
    const KSyntaxHighlighting::Definition d = definition(name);
    return d.isValid() ? d.translatedName() : name;
}

QVector<KSyntaxHighlighting::Definition> choosable()
{
    QVector<KSyntaxHighlighting::Definition> result;
    for (const KSyntaxHighlighting::Definition &d : repository().definitions()) {
        // The definition "None" (of no section) is what 纯文本 is.
        if (!d.isHidden() && !isCOrCpp(d) && !d.section().isEmpty())
            result.append(d);
    }
    std::sort(result.begin(), result.end(), [](const KSyntaxHighlighting::Definition &a,
                                               const KSyntaxHighlighting::Definition &b) {
        if (a.translatedSection() != b.translatedSection())
            return a.translatedSection() < b.translatedSection();
        return a.translatedName().compare(b.translatedName(), Qt::CaseInsensitive) < 0;
    });
    return result;
}

} // namespace Languages
