#pragma once

#include "platform/Location.h"

#include <QPointer>

#include <optional>

class QGeoPositionInfo;
class QGeoPositionInfoSource;
class QTimer;

// The position service on Qt Positioning. The setting names where positions come from:
//  - empty: the system's default source;
//  - "serial:PORT" (or "serial:" for the first port that looks like a GPS): an NMEA receiver on
//    a serial port, through Qt's "nmea" position plugin;
//  - anything else: an NMEA log file, replayed at its own pace (desktops without GPS, tests).
// Every request gets a source of its own, so a replayed log starts again from its first fix and
// nothing a finished request started can answer a later one.
class QtLocation : public Location {
    Q_OBJECT

public:
    explicit QtLocation(const QString& positionSource = {}, QObject* parent = nullptr);
    ~QtLocation() override;

    bool servicesEnabled() const override;
    Authorisation authorisation() const override { return status; }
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
    mutable std::optional<bool> available;
    QPointer<QGeoPositionInfoSource> source;
    QTimer* timeout = nullptr;
    quint64 requestCount = 0;
    bool requesting = false;
    Authorisation status = Authorisation::NotDetermined;
};
