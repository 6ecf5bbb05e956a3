#pragma once

#include <QByteArray>
#include <QString>

// Compares text the app builds with a golden file in tests/fixtures. Returns an empty string when
// they match byte for byte, otherwise a unified diff (expected first) for the failure message.
// The actual text is left next to the build for a closer look; LARKWAY_UPDATE_GOLDEN=1 rewrites
// the golden file instead.
QString goldenDiff(const QString& fixture, const QByteArray& actual);
