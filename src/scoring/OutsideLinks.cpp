/*
 * Decides by scheme which addresses leave the app, and makes a web view pass its tapped links
 * through that check.
 */
#include "scoring/OutsideLinks.h"

#include "platform/Platform.h"
#include "ui/WebView.h"

bool openOutside(Platform& platform, const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const bool outside = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                         scheme == QLatin1String("mailto");
    if (!outside || !url.isValid() || !platform.openURL)
        return false;
    platform.openURL(url);
    return true;
}

void openLinksOutside(Platform& platform, WebView* view)
{
    // The handler keeps a reference to `platform`, which must outlive the view. A tapped link is
    // refused here even when openOutside() hands nothing on.
    view->setShouldStartLoad([&platform](const QUrl& url, WebView::NavigationType type) {
        if (type != WebView::NavigationType::LinkClicked)
            return true;
        openOutside(platform, url);
        return false;
    });
}
