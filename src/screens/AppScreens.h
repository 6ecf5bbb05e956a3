#pragma once

class Hunt;
class Storyboard;

// Which class each storyboard identifier makes, and the hunt the screens that need it are handed.
// The app registers them before the window is built; tests register them on their own device.
void registerAppScreens(Storyboard& storyboard, Hunt& hunt);
