#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// One position fix.
struct GeoFix {
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = -1; // metres; negative when the source does not say
    QDateTime timestamp;
};

// Why a request ended without a fix. The codes are the ones the check-in screen tells apart.
struct LocationError {
    enum Code { LocationUnknown = 0, AccessDenied = 1, SourceFailed = 2 };
    int code = SourceFailed;
    QString description;
};

// The device's position service: one-shot requests, answered on the main thread by exactly one
// of fixReceived, failed or timedOut. A new request replaces the one that is running.
class Location : public QObject {
    Q_OBJECT

public:
    enum class Authorisation { NotDetermined = 0, Restricted = 1, Denied = 2, Authorised = 3 };
    static constexpr double nearestTenMetres = 10.0;

    using QObject::QObject;

    // The device-wide switch: false when there is no position source at all.
    virtual bool servicesEnabled() const = 0;
    // Whether this app may ask for the position. NotDetermined only where the platform will
    // ask the user at the next request; that request may wait on the answer.
    virtual Authorisation authorisation() const = 0;

    // Asks for one fix as close as `desiredAccuracy` metres; `timeoutMs` 0 waits until a fix
    // or an error comes.
    virtual void requestFix(double desiredAccuracy, int timeoutMs) = 0;
    // Ends the running request without an answer.
    virtual void cancel() = 0;
    virtual bool isRequesting() const = 0;

    // Great-circle distance in metres.
    static double distance(double latitude1, double longitude1, double latitude2,
                           double longitude2);
    // The same as the device's own position library measures it; NaN when either point is
    // not a position on Earth.
    virtual double distanceBetween(double latitude1, double longitude1, double latitude2,
                                   double longitude2) const;
    static bool isCoordinate(double latitude, double longitude);

signals:
    void fixReceived(const GeoFix& fix);
    void failed(const LocationError& error);
    void timedOut();
};
