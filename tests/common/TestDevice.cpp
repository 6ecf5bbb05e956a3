/*
 * Builds one test's device: the file-backed members take their paths from the temporary root, and
 * platform receives references or pointers to the other members, which it must not outlive.
 */
#include "common/TestDevice.h"

#include "store/LogoName.h"

TestDevice::TestDevice()
    : documents(root.filePath(QStringLiteral("Documents"))),
      preferences(root.filePath(QStringLiteral("preferences.ini"))),
      pagePictures(documents.path(), isLogoFileName, &http),
      platform{alerts, queue, clock, documents, preferences, settings, animations, &http}
{
    platform.sounds = &sounds;
    platform.keyboard = &keyboard;
    // Set here because storyboard is declared after platform and is itself constructed from it.
    platform.storyboard = &storyboard;
    platform.logger = &logger;
    platform.camera = &camera;
    platform.location = &location;
    platform.share = &share;
    platform.album = &album;
    platform.networkActivity = &networkActivity;
    platform.pagePictures = &pagePictures;
}

QStringList TestDevice::alertTitles() const
{
    QStringList titles;
    for (const AlertRecord& alert : alerts.records())
        titles << alert.title;
    return titles;
}
