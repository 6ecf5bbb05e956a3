#include "scoring/AboutUsScreen.h"

#include "platform/Platform.h"
#include "platform/Settings.h"
#include "scoring/InformationPages.h"
#include "scoring/OutsideLinks.h"
#include "ui/WebView.h"

LWAboutUsViewController::LWAboutUsViewController(Platform& platform, QWidget* parent)
    : InformationPage(platform, QStringLiteral("ABOUT US"), parent), aboutWebView(pageView())
{
    aboutWebView->setObjectName(QStringLiteral("aboutWebView"));
    openLinksOutside(platform, aboutWebView);
}

void LWAboutUsViewController::viewWillAppear()
{
    showPage(InformationPages::aboutUs(platform.settings.productSite), WebView::resourceBaseUrl());
}
