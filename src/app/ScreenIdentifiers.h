#pragma once

#include <QString>

// Storyboard identifiers of every screen; both layouts hold all of them.
namespace ScreenId {
// The roots of the three tabs.
inline const QString first = QStringLiteral("First");   // home and scan
inline const QString second = QStringLiteral("Second"); // challenge list
inline const QString third = QStringLiteral("Third");   // points and prizes
// Detail screens of the challenge list.
inline const QString challengeDetails = QStringLiteral("ChallengeDetails");
inline const QString multiDetails = QStringLiteral("MultiDetails");
inline const QString photoDetails = QStringLiteral("PhotoDetails");
inline const QString drawDetails = QStringLiteral("DrawDetails");
inline const QString checkInDetails = QStringLiteral("CheckInDetails");
// Opened by the home screen and the points screen.
inline const QString teamDetails = QStringLiteral("TeamDetails");
inline const QString approvalDetails = QStringLiteral("ApprovalDetails");
inline const QString instructions = QStringLiteral("Instructions");
inline const QString aboutUs = QStringLiteral("AboutUs");
inline const QString createYourOwn = QStringLiteral("CreateYourOwn");
// Opened by nothing yet.
inline const QString upcoming = QStringLiteral("Upcoming");
} // namespace ScreenId
