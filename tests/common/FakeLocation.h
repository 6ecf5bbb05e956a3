#pragma once

#include <QList>

#include "platform/Location.h"

// A position service for tests: the test sets the switch and the authorisation, sees each
// request, and answers it with a fix, an error or a time-out when it likes.
class FakeLocation : public Location {
    Q_OBJECT

public:
    struct Request {
        double desiredAccuracy;
        int timeoutMs;
    };

    bool enabled = true;
    Authorisation status = Authorisation::Authorised;
    QList<Request> requests;

    bool servicesEnabled() const override { return enabled; }
    Authorisation authorisation() const override { return status; }
    void requestFix(double desiredAccuracy, int timeoutMs) override
    {
        requests.append({desiredAccuracy, timeoutMs});
        requesting = true;
    }
    void cancel() override { requesting = false; }
    bool isRequesting() const override { return requesting; }

    // Each answers the running request; false when none runs.
    bool deliver(const GeoFix& fix)
    {
        return answer([&] { emit fixReceived(fix); });
    }
    bool deliver(double latitude, double longitude)
    {
        return deliver(GeoFix{latitude, longitude, 5, {}});
    }
    bool fail(int code, const QString& description)
    {
        return answer([&] { emit failed({code, description}); });
    }
    bool timeOut()
    {
        return answer([&] { emit timedOut(); });
    }

private:
    template <typename Emit> bool answer(Emit emitIt)
    {
        if (!requesting)
            return false;
        requesting = false;
        emitIt();
        return true;
    }

    bool requesting = false;
};
