#include "scoring/InstructionsScreen.h"

#include "platform/Platform.h"
#include "scoring/InformationPages.h"
#include "scoring/OutsideLinks.h"
#include "store/QuestStore.h"
#include "ui/WebView.h"

namespace {

constexpr const char* selectRules = "SELECT DESCRIPTION FROM LARKWAY WHERE CATEGORY = 'inst'";

} // namespace

InstructionsScreen::InstructionsScreen(Platform& platform, QWidget* parent)
    : InformationPage(platform, tr("INSTRUCTIONS"), parent), instructionsWebView(pageView())
{
    instructionsWebView->setObjectName(QStringLiteral("instructionsWebView"));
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
    const QuestStore store(platform.alerts, platform.documents);
    databasePath = store.databasePath();
    // The statement asks for no order: the first row SQLite gives is the one shown.
    const QuestStore::Rows rules = store.readRows(selectRules);
    if (rules.rows.isEmpty())
        return std::nullopt;
    const SqlValue text = rules.rows.first().value(0);
    if (text.isNull() || text.text() == QLatin1String("null"))
        return std::nullopt;
    return text.text();
}

void InstructionsScreen::viewWillAppear()
{
    showPage(InformationPages::instructions(questRules()), WebView::resourceBaseUrl());
}
