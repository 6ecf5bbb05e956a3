#include "platform/Reachability.h"

#include "platform/Http.h"

bool connectedToInternet(Http& http, const QUrl& host)
{
    const HttpReply reply = http.head(host);
    return reply.completed && reply.status == 200;
}
