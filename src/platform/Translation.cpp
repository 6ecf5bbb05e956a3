#include "platform/Translation.h"

#include <QTranslator>

QTranslator* installTranslation(QCoreApplication& app, const QLocale& locale)
{
    for (QString language : locale.uiLanguages()) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        // The source texts are English: a reader who puts English before German gets English.
        if (language == QLatin1String("C") || language.startsWith(QLatin1String("en")))
            return nullptr;
        auto* translator = new QTranslator(&app);
        // larkway_de_AT.qm, then larkway_de.qm: the catalogue of the language, whatever region.
        if (translator->load(QStringLiteral("larkway_") + language, QStringLiteral(":/i18n"))) {
            QCoreApplication::installTranslator(translator);
            return translator;
        }
        delete translator;
    }
    return nullptr;
}
