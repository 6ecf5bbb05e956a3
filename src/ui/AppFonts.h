#pragma once

#include <QFont>
#include <QString>

// The two type faces the screens name, mapped onto free fonts shipped by the system.
namespace AppFonts {

inline const QString header = QStringLiteral("ARACNE REGULAR"); // headers, tabs, the countdown
inline const QString body = QStringLiteral("Napoleon-Bold");    // body text and pages

// Loads the faces and makes both names resolve; safe to call more than once.
void registerFonts();

// `family` at `size` points of the phone screen (one point is one pixel of the window).
QFont font(const QString& family, int size);

} // namespace AppFonts
