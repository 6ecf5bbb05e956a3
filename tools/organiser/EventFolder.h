#pragma once

#include <QByteArray>
#include <QString>

namespace organiser {

struct Hunt;

// The feed XML of a hunt: every feed code and its answers, hex-encoded as the app reads them.
QByteArray feedXml(const Hunt& hunt);

// Writes what the quest server serves for the hunt into `root`: events/EVENT/feed.xml and
// logos/NAME. Returns an empty text, or what went wrong.
QString writeEventFolder(const Hunt& hunt, const QString& root);

} // namespace organiser
