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
    const auto text = string(key);
    return text ? leadingInteger(*text) : 0;
}

std::optional<QDateTime> Preferences::date(const QString& key) const
{
    const auto text = string(key);
    if (!text)
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

void Preferences::setString(const QString& key, const std::optional<QString>& value)
{
    if (value)
        settings.setValue(key, *value);
    else
        settings.remove(key);
}

void Preferences::setInteger(const QString& key, qint64 value)
{
    settings.setValue(key, QString::number(value));
}

void Preferences::setDate(const QString& key, const std::optional<QDateTime>& value)
{
    if (value)
        settings.setValue(key, value->toUTC().toString(Qt::ISODateWithMs));
    else
        settings.remove(key);
}

void Preferences::remove(const QString& key)
{
    settings.remove(key);
}

void Preferences::synchronize()
{
    settings.sync();
}
