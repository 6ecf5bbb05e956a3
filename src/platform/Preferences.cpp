/*
 * Keeps typed values as text in an INI file. Reads of integers and dates go through string, and
 * writes go through store, so absent keys and unchanged values are each dealt with in one place.
 */
#include "platform/Preferences.h"

#include <QStandardPaths>

#include "platform/LeadingInteger.h"

Preferences::Preferences(const QString& file) : settings(file, QSettings::IniFormat) {}

QString Preferences::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/preferences.ini");
}

std::optional<QString> Preferences::string(const QString& key) const
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

qint64 Preferences::integer(const QString& key) const
{
    // An absent key and a stored 0 both read as 0; a caller that must tell them apart asks string.
    const auto text = string(key);
    return text ? leadingInteger(*text) : 0;
}

std::optional<QDateTime> Preferences::date(const QString& key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    // Text that does not parse as an ISO date reads like an absent key, so callers get a valid
    // moment or nothing.
    const QDateTime moment = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

// A value written again unchanged leaves nothing for the next synchronisation to write, so a
// start-up that stores what is already there does not rewrite and flush the file.
void Preferences::store(const QString& key, const QString& value)
{
    const QVariant stored = settings.value(key);
    if (!stored.isValid() || stored.toString() != value)
        settings.setValue(key, value);
}

void Preferences::setString(const QString& key, const std::optional<QString>& value)
{
    if (value)
        store(key, *value);
    else
        remove(key);
}

void Preferences::setInteger(const QString& key, qint64 value)
{
    store(key, QString::number(value));
}

void Preferences::setDate(const QString& key, const std::optional<QDateTime>& value)
{
    // Written in UTC, so the moment stays the same when the device changes its time zone: 14:00 at
    // two hours ahead of UTC is stored as 12:00:00.000Z.
    if (value)
        store(key, value->toUTC().toString(Qt::ISODateWithMs));
    else
        remove(key);
}

void Preferences::remove(const QString& key)
{
    if (settings.contains(key))
        settings.remove(key);
}

void Preferences::synchronize()
{
    settings.sync();
}
