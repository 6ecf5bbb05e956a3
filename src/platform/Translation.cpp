#include "platform/Translation.h"

#include <QLibraryInfo>
#include <QTranslator>

QTranslator* installTranslation(QCoreApplication& app, const QLocale& locale)
{
    for (QString language : locale.uiLanguages()) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // The source texts are English: a reader who puts English before German gets English,
        // and the English pictures with it.
        if (language == QLatin1String("C"))
            return nullptr;
        if (language.startsWith(QLatin1String("en"))) {
            QLocale::setDefault(QLocale(language));
            return nullptr;
        }
        auto* translator = new QTranslator(&app);
        // larkway_de_AT.qm, then larkway_de.qm: the catalogue of the language, whatever region.
        if (translator->load(QStringLiteral("larkway_") + language, QStringLiteral(":/i18n"))) {
            QCoreApplication::installTranslator(translator);
            // Qt's own words (the Open Image dialog's) where the system has Qt's catalogues.
            auto* qt = new QTranslator(translator);
            if (qt->load(QStringLiteral("qtbase_") + language,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                QCoreApplication::installTranslator(qt);
            else
                delete qt;
            // The pictures with words on them (":/images/de/") follow the texts.
            QLocale::setDefault(QLocale(language));
            return translator;
        }
        delete translator;
    }
    return nullptr;
}
