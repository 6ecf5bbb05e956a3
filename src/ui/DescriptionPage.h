#pragma once

#include <QString>

// The HTML frame every description, list row and information page is shown in.
namespace DescriptionPage {

inline const QString fontFamily = QStringLiteral("Napoleon-Bold");
inline constexpr int fontSize = 14;

// The frame filled with the font family, the size (decimal, no unit) and the body, in that order.
// The body goes in as it stands: it is never read as a format.
QString html(const QString& body, const QString& family = fontFamily, int size = fontSize);

// Every two-character sequence \' becomes a single '.
QString replaceEscapedQuotes(const QString& text);

// A challenge screen's page: the stored description with its escaped quotes replaced.
QString forChallenge(const QString& description);

} // namespace DescriptionPage
