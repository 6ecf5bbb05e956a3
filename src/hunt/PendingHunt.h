#pragma once

#include <QDeadlineTimer>
#include <QString>

// The hunt that the last start or quest code asked for, kept for the downloads and the hunt
// reset. Lives for the process only.
struct PendingHunt {
    qint64 hours = 0;
    qint64 minutes = 0;
    QString eventID;
    QString logoName;
    QString picLogoName;
    bool logoPending = false; // a logo download owns the wait prompt and the closing step
    // The probe, logos and feed of one quest code share this limit, so a stalled server holds
    // the app for one time-out, not one per request.
    QDeadlineTimer requestsDeadline{QDeadlineTimer::Forever};
};
