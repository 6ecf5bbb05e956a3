#pragma once

#include <QString>

#include <optional>

class Preferences;

// Every key of the preference store, in one place.
namespace Key {
inline const QString timerExpired = QStringLiteral("timerExpired");
inline const QString timerDate = QStringLiteral("timerDate");
inline const QString timePopUpStatus = QStringLiteral("timePopUpStatus");
inline const QString teamPromptPresent = QStringLiteral("teamPromptPresent");
inline const QString questHours = QStringLiteral("questHours");
inline const QString questMins = QStringLiteral("questMins");
inline const QString questName = QStringLiteral("questName");
inline const QString logoName = QStringLiteral("logoName");
inline const QString picLogoName = QStringLiteral("picLogoName");
inline const QString teamName = QStringLiteral("teamName");
// The team's secret, made when the team is named: the quest server ties the name to it.
inline const QString teamKey = QStringLiteral("teamKey");
inline const QString viewOption = QStringLiteral("viewOption");
// The selected-challenge hand-off.
inline const QString chlgCategory = QStringLiteral("chlgCategory");
inline const QString chlgTitle = QStringLiteral("chlgTitle");
inline const QString chlgDesc = QStringLiteral("chlgDesc");
inline const QString chlgID = QStringLiteral("chlgID");
inline const QString chlgPts = QStringLiteral("chlgPts");
inline const QString codeID = QStringLiteral("codeID");
inline const QString actionAnswer = QStringLiteral("actionAnswer");
inline const QString chlgLat = QStringLiteral("chlgLat");
inline const QString chlgLong = QStringLiteral("chlgLong");
} // namespace Key

// Hunt states under Key::timerExpired, and the flag texts.
namespace HuntState {
inline const QString none = QStringLiteral("None");
inline const QString running = QStringLiteral("No");
inline const QString expired = QStringLiteral("Yes");
} // namespace HuntState

// "picLogoName" when the quest's photos carry no watermark at all.
inline const QString noPicLogo = QStringLiteral("None");

inline const QString yes = QStringLiteral("Yes");
inline const QString no = QStringLiteral("No");

// The accessors the shell and the home screen give to the other screens. Each write synchronises.
std::optional<QString> getTimerExpired(const Preferences& preferences);
void setTimePopUpStatus(Preferences& preferences, const QString& status);
std::optional<QString> getTimePopUpStatus(const Preferences& preferences);
void setQuestHoursMins(Preferences& preferences, qint64 hours, qint64 minutes);
void setQuestName(Preferences& preferences, const QString& eventId);
void setViewOption(Preferences& preferences, const QString& option);
// "all" when nothing is stored.
QString getViewOption(const Preferences& preferences);
// Stores a new team key: 128 bits from the system's secure generator, as hex.
void makeTeamKey(Preferences& preferences);
// The team's key; one is made now for a team named before phones had keys.
QString teamKey(Preferences& preferences);
