#pragma once

class Storyboard;

// Which class each storyboard identifier makes. The app registers them before the window is
// built; tests register them on their own device.
void registerAppScreens(Storyboard& storyboard);
