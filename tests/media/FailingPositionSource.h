#pragma once

#include <QGeoPositionInfoSource>

// A position source that reports an error from inside one of its calls, as the system's source
// does when it is refused access (it says so while it is asked what it supports).
class FailingPositionSource : public QGeoPositionInfoSource {
public:
    enum Call { SupportedMethods, PreferredMethods, StartUpdates, StopUpdates };

    FailingPositionSource(Call failIn, Error error, QObject* parent)
        : QGeoPositionInfoSource(parent), failIn(failIn), failure(error)
    {
    }

    PositioningMethods supportedPositioningMethods() const override
    {
        const_cast<FailingPositionSource*>(this)->failAt(SupportedMethods);
        return AllPositioningMethods;
    }
    void setPreferredPositioningMethods(PositioningMethods methods) override
    {
        QGeoPositionInfoSource::setPreferredPositioningMethods(methods);
        failAt(PreferredMethods);
    }
    void startUpdates() override { failAt(StartUpdates); }
    void stopUpdates() override { failAt(StopUpdates); }
    void requestUpdate(int) override {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    int minimumUpdateInterval() const override { return 1000; }
    Error error() const override { return current; }

private:
    void failAt(Call call)
    {
        if (call != failIn)
            return;
        current = failure;
        emit errorOccurred(failure);
    }

    Call failIn;
    Error failure;
    Error current = NoError;
};
