#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QString>

class QTranslator;

// The app's texts are English in the code and translated by the catalogue built into the app
// (":/i18n/larkway_<language>.qm", from translations/*.ts).

// Installs the catalogue for the first of `locale`'s languages that has one (QLocale::system()
// follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG); returns it, or nullptr when the English
// source texts stay. The language chosen becomes the default locale, which picks the pictures
// with words on them (":/images/de/"), and Qt's own catalogue of the language comes with it
// where the system has it (qt6-translations-l10n). The translators belong to `app`.
QTranslator* installTranslation(QCoreApplication& app, const QLocale& locale);

// A text kept in a constant (marked with QT_TRANSLATE_NOOP(context, ...) where it is written),
// translated where it is shown: constants are made before any translator is installed.
inline QString translated(const char* context, const QString& source)
{
    return QCoreApplication::translate(context, source.toUtf8().constData());
}
inline QString translated(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}
