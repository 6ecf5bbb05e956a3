#include "platform/Reachability.h"

#include "platform/Http.h"

bool connectedToInternet(Http& http, const QUrl& host, QDeadlineTimer deadline)
{
    const HttpReply reply = http.head(host, deadline);
    return reply.completed && reply.status == 200;
}
