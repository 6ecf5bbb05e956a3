#pragma once

#include <QString>

#include <functional>

class QWidget;
class NavigationController;
struct Platform;

// How a screen opens the next screen of its stack and how it closes itself: a page curl of half
// a second, then a push or pop without animation.
namespace PageFlip {

inline constexpr double seconds = 0.5;

// Instantiates `identifier` from the platform's storyboard and opens it; none for an unknown
// identifier or while another flip runs on that stack. The new view is moved up 20 points and
// made 20 taller, curls in over the stack's top screen and is pushed when the curl is over.
// `playSound` runs right after the curl starts, without waiting for it.
QWidget* forward(Platform& platform, NavigationController* navigation, const QString& identifier,
                 const std::function<void()>& playSound);
// The same for a screen already made.
QWidget* forward(Platform& platform, NavigationController* navigation, QWidget* screen,
                 const std::function<void()>& playSound);

// Closes `screen`: `playSound` first, then a curl down to the screen below it, then a pop.
// Returns false when there is no screen below or another flip runs on that stack.
bool back(Platform& platform, QWidget* screen, const std::function<void()>& playSound);

} // namespace PageFlip
