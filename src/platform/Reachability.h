#pragma once

#include <QDeadlineTimer>
#include <QUrl>

#include <functional>

class QObject;

class Http;

// The reachability probe: a HEAD request to `host`, made synchronously. Connected only when a
// response with status 200 arrives; an error or any other status means offline.
bool connectedToInternet(Http& http, const QUrl& host,
                         QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// The probe without blocking, for work the players wait on under a prompt: `done` runs once on
// the main thread with the answer, or with false after `limitSeconds`, unless `context` goes
// first.
constexpr double probeLimitSeconds = 10;
void probeReachability(Http& http, const QUrl& host, QObject* context,
                       std::function<void(bool connected)> done,
                       double limitSeconds = probeLimitSeconds);
