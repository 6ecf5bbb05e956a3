#pragma once

#include <QDeadlineTimer>

// What the feed and logo downloads of one quest code share with the hunt that asked for them.
struct FeedRequests {
    bool logoPending = false; // a logo download owns the wait prompt and the closing step
    // The probe, logos and feed of one quest code share this limit, so a stalled server holds
    // the app for one time-out, not one per request.
    QDeadlineTimer requestsDeadline{QDeadlineTimer::Forever};
};
