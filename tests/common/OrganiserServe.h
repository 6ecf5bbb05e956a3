#pragma once

#include <QRegularExpression>
#include <QString>

#include "common/ServerProcess.h"

// `larkway-organiser serve HUNT --root ROOT --port PORT` in `server`, up once it printed its
// Board line. The organiser's key that line holds; empty when the server did not come up.
inline QString serveOrganiser(ServerProcess& server, const QString& hunt, const QString& root,
                              int port = 0)
{
    if (!server.start(QStringLiteral(LARKWAY_ORGANISER),
                      {"serve", hunt, "--root", root, "--port", QString::number(port)}) ||
        !server.waitForLine("Board: "))
        return {};
    return server.lines().filter(QRegularExpression("^Board: ")).first().section("key=", 1);
}
