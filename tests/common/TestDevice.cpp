#include "common/TestDevice.h"

TestDevice::TestDevice()
    : documents(root.filePath(QStringLiteral("Documents"))),
      preferences(root.filePath(QStringLiteral("preferences.ini"))),
      platform{alerts, queue, clock, documents, preferences, settings, animations, &http}
{
    platform.sounds = &sounds;
    platform.storyboard = &storyboard;
}
