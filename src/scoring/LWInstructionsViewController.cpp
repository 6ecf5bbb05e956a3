#include "scoring/LWInstructionsViewController.h"

#include "platform/Documents.h"
#include "platform/Platform.h"
#include "platform/WebView.h"
#include "scoring/InformationPages.h"
#include "scoring/OutsideLinks.h"
#include "store/QuestStore.h"
#include "store/Sqlite.h"

namespace {

constexpr const char* selectRules = "SELECT DESCRIPTION FROM LARKWAY WHERE CATEGORY = 'inst'";

} // namespace

LWInstructionsViewController::LWInstructionsViewController(Platform& platform, QWidget* parent)
    : InformationPage(platform, QStringLiteral("INSTRUCTIONS"), parent),
      instructionsWebView(makeWebView())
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

std::optional<QString> LWInstructionsViewController::questRules()
{
    databasePath = platform.documents.filePath(QuestStore::fileName);
    Database db(databasePath);
    if (!db.isOpen())
        return std::nullopt;
    Statement rules(db, selectRules);
    if (!rules.isPrepared() || rules.step() != Step::Row)
        return std::nullopt;
    const QString text = rules.columnText(0);
    if (text.isNull() || text == QLatin1String("null"))
        return std::nullopt;
    return text;
}

void LWInstructionsViewController::viewWillAppear()
{
    instructionsWebView->loadHTMLString(InformationPages::instructions(questRules()),
                                        WebView::resourceBaseUrl());
    InformationPage::viewWillAppear();
}
