#include "scoring/InstructionsScreen.h"

#include "hunt/Hunt.h"
#include "platform/Platform.h"
#include "scoring/InformationPages.h"
#include "scoring/OutsideLinks.h"
#include "store/QuestStore.h"
#include "ui/WebView.h"

InstructionsScreen::InstructionsScreen(Platform& platform, Hunt& hunt, QWidget* parent)
    : InformationPage(platform, tr("INSTRUCTIONS"), parent),
      instructionsWebView(pageView()), store(hunt.store)
{
    instructionsWebView->setObjectName(QStringLiteral("instructionsWebView"));
    instructionsWebView->setAccessibleName(tr("Instructions"));
    // The rules come from the hunt's codes: their links may open the app's own pages here, but
    // never a file of the device; web addresses go to the browser, since this view has no engine.
    instructionsWebView->setShouldStartLoad([this](const QUrl& url, WebView::NavigationType type) {
        if (type != WebView::NavigationType::LinkClicked || url.scheme() == QLatin1String("qrc"))
            return true;
        openOutside(this->platform, url);
        return false;
    });
}

std::optional<QString> InstructionsScreen::questRules()
{
    databasePath = store.databasePath();
    std::optional<QString> rules = store.questRules();
    if (rules && *rules == QLatin1String("null"))
        return std::nullopt;
    return rules;
}

void InstructionsScreen::viewWillAppear()
{
    showPage(InformationPages::instructions(questRules()), WebView::resourceBaseUrl());
}
