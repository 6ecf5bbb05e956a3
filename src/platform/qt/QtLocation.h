#pragma once

#include "platform/Location.h"

#include <QPointer>

#include <functional>

class QGeoPositionInfo;
class QGeoPositionInfoSource;
class QTimer;

// The position service on Qt Positioning. The setting names where positions come from:
//  - empty: the system's default source;
//  - "serial:PORT" (or "serial:" for the first port that looks like a GPS): an NMEA receiver on
//    a serial port, through Qt's "nmea" position plugin;
//  - anything else: an NMEA log file, replayed at its own pace (desktops without GPS, tests).
// Every request gets a source of its own, so a replayed log starts again from its first fix and
// nothing a finished request started can answer a later one. A source may fail inside any call
// made to it; that ends the request there.
//
// Qt asks the user nothing before a source starts, so the app is never "not yet decided": every
// request runs under its time-out, and a refusal comes back as that request's error.
class QtLocation : public Location {
    Q_OBJECT

public:
    // Makes the system's source (the empty setting); tests hand in their own.
    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

    explicit QtLocation(const QString& positionSource = {}, QObject* parent = nullptr,
                        SourceFactory systemSource = {});
    ~QtLocation() override;

    // Looked at anew on each call: a receiver plugged in or a log written later counts.
    bool servicesEnabled() const override;
    Authorisation authorisation() const override { return Authorisation::Authorised; }
    void requestFix(double desiredAccuracy, int timeoutMs) override;
    void cancel() override;
    bool isRequesting() const override { return requesting; }
    double distanceBetween(double latitude1, double longitude1, double latitude2,
                           double longitude2) const override;

private:
    QGeoPositionInfoSource* createSource();
    void sourceFailed(int error);
    void begin(double desiredAccuracy);
    void positionUpdated(const QGeoPositionInfo& info);
    void end();
    void fail(const LocationError& error);

    QString setting;
    SourceFactory systemSource;
    QPointer<QGeoPositionInfoSource> source;
    QTimer* timeout = nullptr;
    quint64 requestCount = 0;
    bool requesting = false;
};
