#pragma once

#include <QTemporaryDir>

#include "app/FileLogger.h"
#include "platform/Alerts.h"
#include "platform/Clock.h"
#include "platform/Documents.h"
#include "platform/Http.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/VirtualMainQueue.h"
#include "ui/Animations.h"
#include "ui/NetworkActivity.h"
#include "ui/PagePictures.h"
#include "ui/Storyboard.h"

#include "common/FakeCamera.h"
#include "common/FakeLocation.h"
#include "common/RecordingAlbum.h"
#include "common/RecordingShare.h"
#include "common/RecordingSounds.h"
#include "common/TestKeyboard.h"

// A fresh phone for one test: its own documents folder and preference file, virtual time,
// recorded alerts, recorded sounds, animations of zero length, an empty storyboard (a test
// registers the screens it needs), real HTTP (point the settings at a loopback server), the
// app's file logger in the documents folder, an on-screen keyboard that stays hidden, as on a
// desktop, until a test shows it, and doubles for the camera (none until a test makes it
// available), the position source, the share sheets and the photo album.
class TestDevice {
public:
    TestDevice();

    QString documentsPath() const { return documents.path(); }
    QString preferencesPath() const { return root.filePath(QStringLiteral("preferences.ini")); }
    // A second store over the same file, as the next run of the app would see it.
    Preferences reopenPreferences() const { return Preferences(preferencesPath()); }
    // The titles of every alert shown so far, in order.
    QStringList alertTitles() const;

    QTemporaryDir root;
    SettableClock clock;
    VirtualMainQueue queue{clock};
    Alerts alerts;
    Documents documents;
    Preferences preferences;
    Settings settings;
    Animations animations{0.0};
    RecordingSounds sounds;
    TestKeyboard keyboard;
    Http http{&queue};
    FileLogger logger{documents, clock};
    FakeCamera camera;
    FakeLocation location;
    RecordingShare share;
    RecordingAlbum album;
    NetworkActivity networkActivity;
    PagePictures pagePictures;
    Platform platform;
    Storyboard storyboard{platform};
};
