/*
 * Shows the about page in the web view supplied by InformationPage, with links set to open
 * outside.
 */
#include "scoring/AboutUsScreen.h"

#include "platform/Platform.h"
#include "platform/Settings.h"
#include "scoring/InformationPages.h"
#include "scoring/OutsideLinks.h"
#include "ui/WebView.h"

AboutUsScreen::AboutUsScreen(Platform& platform, QWidget* parent)
    : InformationPage(platform, tr("ABOUT US"), parent), aboutWebView(pageView())
{
    aboutWebView->setObjectName(QStringLiteral("aboutWebView"));
    aboutWebView->setAccessibleName(tr("About Larkway"));
    openLinksOutside(platform, aboutWebView);
}

void AboutUsScreen::viewWillAppear()
{
    // Built at each appearance, so the page uses the product site set at that moment.
    showPage(InformationPages::aboutUs(platform.settings.productSite), WebView::resourceBaseUrl());
}
