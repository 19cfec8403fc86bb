#pragma once

class QCoreApplication;

// Makes Brazilian Portuguese the application's only locale: number and date formats, and
// Qt's own texts (calendar, standard buttons) through Qt's pt-BR translations, whatever the
// system locale is. Returns whether Qt's translations were found.
bool installPortugueseLocale(QCoreApplication &app);
