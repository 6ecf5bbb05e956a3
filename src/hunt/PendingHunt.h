#pragma once

#include <QString>

#include "store/FeedRequests.h"

// The hunt that the last start or quest code asked for, kept for the downloads and the hunt
// reset. Lives for the process only.
struct PendingHunt : FeedRequests {
    qint64 hours = 0;
    qint64 minutes = 0;
    QString eventID;
    QString logoName;
    QString picLogoName;
};
