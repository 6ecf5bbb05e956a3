#pragma once

#include <QUrl>

class WebView;
struct Platform;

// Hands `url` to the system (browser, mail) when it is a web or mail address; anything else
// (a file of the device, an unknown scheme) goes nowhere. False when it was not handed on.
bool openOutside(Platform& platform, const QUrl& url);

// A tapped link in `view` leaves the app and the page stays as it is; every other load, the
// page's own text included, happens in the view.
void openLinksOutside(Platform& platform, WebView* view);
