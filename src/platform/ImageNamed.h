#pragma once

#include <QPixmap>
#include <QString>

// An image bundled with the app, by name as the screens give it: "check.png", or "times_up"
// without its extension. A null pixmap for a name the app does not ship.
QPixmap imageNamed(const QString& name);
