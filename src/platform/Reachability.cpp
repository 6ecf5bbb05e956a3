/*
 * Judges connectivity by one HEAD request, either blocking or with a callback.
 */
#include "platform/Reachability.h"

#include "platform/Http.h"

bool connectedToInternet(Http& http, const QUrl& host, QDeadlineTimer deadline)
{
    const HttpReply reply = http.head(host, deadline);
    return reply.completed && reply.status == 200;
}

void probeReachability(Http& http, const QUrl& host, QObject* context,
                       std::function<void(bool connected)> done, double limitSeconds)
{
    http.headAsync(
        host, limitSeconds,
        [done = std::move(done)](const HttpReply& reply) {
            // The same test as in the blocking probe, so both read a reply alike.
            done(reply.completed && reply.status == 200);
        },
        context);
}
