/*
 * Reads and writes single values in the preference store, keeping no copy here, so each read shows
 * what the store holds at that moment. Writers call synchronize once, after their last set. A read
 * can create a value in one case: teamKey calls makeTeamKey when no key is stored, then reads the
 * result back.
 */
#include "app/PreferenceKeys.h"

#include <QByteArray>
#include <QRandomGenerator>

#include "platform/Preferences.h"

std::optional<QString> getTimerExpired(const Preferences& preferences)
{
    return preferences.string(Key::timerExpired);
}

void setTimePopUpStatus(Preferences& preferences, const QString& status)
{
    preferences.setString(Key::timePopUpStatus, status);
    preferences.synchronize();
}

std::optional<QString> getTimePopUpStatus(const Preferences& preferences)
{
    return preferences.string(Key::timePopUpStatus);
}

void setQuestHoursMins(Preferences& preferences, qint64 hours, qint64 minutes)
{
    preferences.setInteger(Key::questHours, hours);
    preferences.setInteger(Key::questMins, minutes);
    preferences.synchronize();
}

void setQuestName(Preferences& preferences, const QString& eventId)
{
    preferences.setString(Key::questName, eventId);
    preferences.synchronize();
}

void setViewOption(Preferences& preferences, const QString& option)
{
    preferences.setString(Key::viewOption, option);
    preferences.synchronize();
}

QString getViewOption(const Preferences& preferences)
{
    return preferences.string(Key::viewOption).value_or(QStringLiteral("all"));
}

// Overwrites a key that is already there.
void makeTeamKey(Preferences& preferences)
{
    // Four 32-bit words are 16 bytes, so the stored text is 32 hex digits long.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    preferences.setString(
        Key::teamKey, QString::fromLatin1(
                          QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex()));
    preferences.synchronize();
}

QString teamKey(Preferences& preferences)
{
    // A missing key and an empty one count alike.
    if (preferences.string(Key::teamKey).value_or(QString()).isEmpty())
        makeTeamKey(preferences);
    return preferences.string(Key::teamKey).value_or(QString());
}
