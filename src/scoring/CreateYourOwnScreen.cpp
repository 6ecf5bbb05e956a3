/*
 * Fills an information page with the create-your-own text each time the screen appears, and sends
 * its tapped links out of the app. The constructor shows the web view and sets its link rule
 * before content is loaded.
 */
#include "scoring/CreateYourOwnScreen.h"

#include "platform/Platform.h"
#include "platform/Settings.h"
#include "scoring/InformationPages.h"
#include "scoring/OutsideLinks.h"
#include "ui/WebView.h"

CreateYourOwnScreen::CreateYourOwnScreen(Platform& platform, QWidget* parent)
    : InformationPage(platform, tr("CREATE YOUR OWN"), parent), createWebView(pageView())
{
    createWebView->setObjectName(QStringLiteral("createWebView"));
    createWebView->setAccessibleName(tr("Host a Hunt"));
    openLinksOutside(platform, createWebView);
}

void CreateYourOwnScreen::viewWillAppear()
{
    showPage(InformationPages::createYourOwn(platform.settings.productSite),
             WebView::resourceBaseUrl());
}
