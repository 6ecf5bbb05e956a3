#include "screens/AppScreens.h"

#include "app/ScreenIdentifiers.h"
#include "challenges/LWTeamDetailsViewController.h"
#include "platform/Platform.h"
#include "platform/Storyboard.h"
#include "scan/Hunt.h"
#include "scan/LWFirstViewController.h"
#include "scoring/InformationPlaceholder.h"

void registerAppScreens(Storyboard& storyboard, Hunt& hunt)
{
    storyboard.registerScreen(ScreenId::first, [&hunt](Platform& platform) {
        return new LWFirstViewController(platform, hunt);
    });
    storyboard.registerScreen(ScreenId::teamDetails, [&hunt](Platform& platform) {
        return new LWTeamDetailsViewController(platform, [&hunt](qint64 hours, qint64 minutes) {
            hunt.teamNameConfirmed(hours, minutes);
        });
    });
    const struct {
        const QString& identifier;
        const char* title;
    } pages[] = {{ScreenId::instructions, "INSTRUCTIONS"},
                 {ScreenId::aboutUs, "ABOUT US"},
                 {ScreenId::createYourOwn, "CREATE YOUR OWN"}};
    for (const auto& page : pages) {
        const QString title = QString::fromLatin1(page.title);
        storyboard.registerScreen(page.identifier, [title](Platform& platform) {
            return new InformationPlaceholder(platform, title);
        });
    }
}
