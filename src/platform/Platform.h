#pragma once

#include <functional>

class QUrl;

class Alerts;
class MainQueue;
class Clock;
class Documents;
class Preferences;
struct Settings;
struct Animations;
class Http;
class Sounds;
class Storyboard;
class ApplicationDelegate;
class OnScreenKeyboard;
class Camera;
class Location;
class Share;
class FileLogger;
class Album;
class NetworkActivity;
class PagePictures;

// The phone platform as screens see it. main.cpp builds it from the Qt services; each test builds
// its own (temp folders, virtual time, recorded alerts). The services outlive every screen.
struct Platform {
    Alerts& alerts;
    MainQueue& queue;
    Clock& clock;
    Documents& documents;
    Preferences& preferences;
    const Settings& settings;
    Animations& animations;
    Http* http = nullptr;         // networking; set wherever a screen downloads or uploads
    Sounds* sounds = nullptr;     // page sounds; none means silence
    Camera* camera = nullptr;     // none: the device has no camera
    Location* location = nullptr; // none: location services are off
    Share* share = nullptr;       // the share sheets; none: no network can be shared to
    FileLogger* logger = nullptr; // the one field log of the app
    Album* album = nullptr;       // the photo album; none: pictures cannot be saved there
    NetworkActivity* networkActivity = nullptr; // the status area's network indicator
    PagePictures* pagePictures = nullptr; // what pages may show; none: only the app's own pictures

    // The screens by identifier, in the layout the app delegate chose.
    Storyboard* storyboard = nullptr;
    // The shell: the countdown and the time's-up popup. The app delegate puts itself here.
    ApplicationDelegate* delegate = nullptr;
    // Hands a link to the system browser; none: links go nowhere.
    std::function<void(const QUrl& url)> openURL = {};
    // The on-screen keyboard, when the device has one; none: text fields never lift.
    OnScreenKeyboard* keyboard = nullptr;
};
