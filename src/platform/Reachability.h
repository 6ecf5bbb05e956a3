#pragma once

#include <QDeadlineTimer>
#include <QUrl>

class Http;

// The reachability probe: a HEAD request to `host`, made synchronously. Connected only when a
// response with status 200 arrives; an error or any other status means offline.
bool connectedToInternet(Http& http, const QUrl& host,
                         QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
