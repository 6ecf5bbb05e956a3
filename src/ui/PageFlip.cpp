#include "ui/PageFlip.h"

#include <QPointer>

#include "platform/Platform.h"
#include "ui/NavigationController.h"
#include "ui/PageCurl.h"
#include "ui/Storyboard.h"

namespace PageFlip {

QWidget* forward(Platform& platform, NavigationController* navigation, const QString& identifier,
                 const std::function<void()>& playSound)
{
    if (!navigation || navigation->isTransitioning() || !platform.storyboard)
        return nullptr;
    QWidget* screen = platform.storyboard->instantiateViewControllerWithIdentifier(identifier);
    if (!screen)
        return nullptr;
    return forward(platform, navigation, screen, playSound);
}

QWidget* forward(Platform& platform, NavigationController* navigation, QWidget* screen,
                 const std::function<void()>& playSound)
{
    if (!navigation || !screen || navigation->isTransitioning())
        return nullptr;
    // Pictured where the push puts it, so the page does not jump when the curl ends.
    const QRect frame = navigation->rect();
    // Held by the stack while it curls in, so it is not lost if the flip never completes.
    if (screen->parentWidget() != navigation) {
        screen->hide();
        screen->setParent(navigation);
    }
    screen->setGeometry(frame);
    navigation->setTransitioning(true);
    // The transition ends with the stack, which it runs over; the screen may go first.
    QPointer<QWidget> opened(screen);
    PageCurl::transition(platform, navigation, navigation->topViewController(), screen, frame,
                         PageCurl::Direction::Up, seconds, [navigation, opened] {
                             navigation->setTransitioning(false);
                             if (opened)
                                 navigation->pushViewController(opened);
                         });
    if (playSound)
        playSound();
    return screen;
}

bool back(Platform& platform, QWidget* screen, const std::function<void()>& playSound)
{
    NavigationController* navigation = NavigationController::of(screen);
    if (playSound)
        playSound();
    if (!navigation || navigation->isTransitioning() || navigation->viewControllers().size() < 2)
        return false;
    QWidget* below = navigation->viewControllerAt(navigation->viewControllers().size() - 2);
    navigation->setTransitioning(true);
    QPointer<QWidget> closing(screen);
    PageCurl::transition(platform, navigation, screen, below, navigation->rect(),
                         PageCurl::Direction::Down, seconds, [navigation, closing] {
                             navigation->setTransitioning(false);
                             if (closing && navigation->topViewController() == closing)
                                 navigation->popViewController();
                         });
    return true;
}

} // namespace PageFlip
