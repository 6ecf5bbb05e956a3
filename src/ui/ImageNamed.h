#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

// An image bundled with the app, by name as the screens give it: "check.png", or "times_up"
// without its extension. A null pixmap for a name the app does not ship.
//
// The picture comes at the screens' device pixel ratio: the "name@2x.png" or "name@3x.png"
// variant where the ratio calls for one and the app ships it, with the pixmap's devicePixelRatio
// set, so that its deviceIndependentSize() is that of the 1x picture on every screen.
QPixmap imageNamed(const QString& name);

// The same at a given device pixel ratio (the one-argument form uses the application's).
QPixmap imageNamed(const QString& name, qreal devicePixelRatio);

// `name`, or its variant in the app's language ("de/scan_start.png") where the app ships one:
// the pictures with words on them. For pages, which name pictures under ":/images/".
QString localizedImageName(const QString& name);

// Starts decoding these pictures, at the application's ratio, on worker threads; imageNamed()
// then waits for them rather than decoding them again. For the large pictures of a first frame.
void decodeImagesAhead(const QStringList& names);
