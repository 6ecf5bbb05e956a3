/*
 * Ties each screen identifier to a factory that builds its screen when the identifier is asked
 * for. The factories get the platform at call time but carry the hunt with them by reference, so
 * the hunt must outlive the storyboard's use of them. Every screen comes back without a parent,
 * which leaves the caller to place and own it, as HomeScreen does with the team name prompt.
 */
#include "screens/AppScreens.h"

#include "app/ScreenIdentifiers.h"
#include "challenges/ChallengeListScreen.h"
#include "challenges/CheckInScreen.h"
#include "challenges/DrawingScreen.h"
#include "challenges/MultipleChoiceScreen.h"
#include "challenges/PhotoScreen.h"
#include "challenges/TeamNameScreen.h"
#include "challenges/TriviaScreen.h"
#include "hunt/Hunt.h"
#include "platform/Platform.h"
#include "scoring/AboutUsScreen.h"
#include "scoring/ApprovalScreen.h"
#include "scoring/CreateYourOwnScreen.h"
#include "scoring/InstructionsScreen.h"
#include "scoring/PointsScreen.h"
#include "scoring/UpcomingEventsScreen.h"
#include "screens/HomeScreen.h"
#include "ui/Storyboard.h"

void registerAppScreens(Storyboard& storyboard, Hunt& hunt)
{
    storyboard.registerScreen(
        ScreenId::first, [&hunt](Platform& platform) { return new HomeScreen(platform, hunt); });
    storyboard.registerScreen(ScreenId::teamDetails, [&hunt](Platform& platform) {
        // This screen is given a callback in place of the hunt: the confirmed hours and minutes go
        // straight to teamNameConfirmed. The inner capture refers to the hunt itself, not to the
        // factory's local state, so it stays valid after the factory has returned.
        return new TeamNameScreen(platform, [&hunt](qint64 hours, qint64 minutes) {
            hunt.teamNameConfirmed(hours, minutes);
        });
    });
    storyboard.registerScreen(ScreenId::second, [&hunt](Platform& platform) {
        return new ChallengeListScreen(platform, hunt);
    });
    storyboard.registerScreen(ScreenId::challengeDetails, [&hunt](Platform& platform) {
        return new TriviaScreen(platform, hunt);
    });
    storyboard.registerScreen(ScreenId::multiDetails, [&hunt](Platform& platform) {
        return new MultipleChoiceScreen(platform, hunt);
    });
    storyboard.registerScreen(ScreenId::drawDetails, [&hunt](Platform& platform) {
        return new DrawingScreen(platform, hunt);
    });
    storyboard.registerScreen(ScreenId::checkInDetails, [&hunt](Platform& platform) {
        return new CheckInScreen(platform, hunt);
    });
    storyboard.registerScreen(ScreenId::photoDetails, [&hunt](Platform& platform) {
        return new PhotoScreen(platform, hunt);
    });
    storyboard.registerScreen(
        ScreenId::third, [&hunt](Platform& platform) { return new PointsScreen(platform, hunt); });
    storyboard.registerScreen(ScreenId::approvalDetails, [&hunt](Platform& platform) {
        return new ApprovalScreen(platform, hunt);
    });
    storyboard.registerScreen(ScreenId::instructions, [&hunt](Platform& platform) {
        return new InstructionsScreen(platform, hunt);
    });
    // From here on the factories capture nothing, because these three screens take only the
    // platform.
    storyboard.registerScreen(ScreenId::aboutUs,
                              [](Platform& platform) { return new AboutUsScreen(platform); });
    storyboard.registerScreen(ScreenId::createYourOwn,
                              [](Platform& platform) { return new CreateYourOwnScreen(platform); });
    storyboard.registerScreen(
        ScreenId::upcoming, [](Platform& platform) { return new UpcomingEventsScreen(platform); });
}
