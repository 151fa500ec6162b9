#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Translations {

bool installQtTranslations(QCoreApplication *app)
{
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(app);
    // "qt_" is the catalogue that names the module catalogues (qtbase_ and
    // the others) and loads them with it.
    if (translator->load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"), folder)
        || translator->load(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China),
                            QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

} // namespace Translations
