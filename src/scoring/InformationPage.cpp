/*
 * Places the inherited web view below the header and above the countdown, and repeats that on each
 * resize once the view is shown.
 */
#include "scoring/InformationPage.h"

#include "ui/ScrollIndicators.h"
#include "ui/WebView.h"

namespace {

constexpr int pageTop = 72;
// The countdown label lies over the lowest stretch of every screen of the tabs.
constexpr int countdownClearance = 60;

} // namespace

InformationPage::InformationPage(Platform& platform, const QString& title, QWidget* parent)
    : DetailScreen(platform, title, parent)
{
    ScrollIndicators::useSlimIndicator(descriptionView);
}

WebView* InformationPage::pageView()
{
    // On a 320 by 480 page the view is 300 wide and 480 - 72 - 60 = 348 high; qMax keeps a very
    // low page from giving a negative height.
    descriptionView->setGeometry(10, pageTop, width() - 20,
                                 qMax(0, height() - pageTop - countdownClearance));
    descriptionView->show();
    return descriptionView;
}

void InformationPage::resizeEvent(QResizeEvent* event)
{
    DetailScreen::resizeEvent(event);
    if (descriptionView->isVisibleTo(this))
        pageView();
}
