/*
 * Sets the default locale on each call, but installs Qt's translator at most once per process.
 */
#include "app/Localization.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installPortugueseLocale(QCoreApplication &app)
{
    const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(ptBr);
    static bool installed = false;
    if (installed)
        return true;
    auto *translator = new QTranslator(&app);
    if (!translator->load(ptBr, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // `installed` stays false here, so a later call searches again.
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    installed = true;
    return true;
}
