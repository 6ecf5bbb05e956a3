#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>

#include <optional>

// The user-defaults store: text, integer and date values under flat keys, kept in an INI file.
// An absent key reads as nothing (0 for integers); writing nothing removes the key.
class Preferences {
public:
    explicit Preferences(const QString& file);

    static QString defaultFile();

    std::optional<QString> string(const QString& key) const;
    qint64 integer(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;

    void setString(const QString& key, const std::optional<QString>& value);
    void setInteger(const QString& key, qint64 value);
    void setDate(const QString& key, const std::optional<QDateTime>& value);
    void remove(const QString& key);

    // Puts every write so far on disk; called after each write or group of writes.
    void synchronize();

    QString fileName() const { return settings.fileName(); }

private:
    void store(const QString& key, const QString& value);

    QSettings settings;
};
