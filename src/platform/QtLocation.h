#pragma once

#include "platform/Location.h"

#include <QPointer>

class QGeoPositionInfo;
class QGeoPositionInfoSource;
class QTimer;

// The position service on Qt Positioning: the system's default source, or an NMEA log replayed
// through QNmeaPositionInfoSource when one is named (desktops without GPS, tests).
class QtLocation : public Location {
    Q_OBJECT

public:
    // `nmeaLog` empty: the default source.
    explicit QtLocation(const QString& nmeaLog = {}, QObject* parent = nullptr);
    ~QtLocation() override;

    bool servicesEnabled() const override { return positionSource() != nullptr; }
    Authorisation authorisation() const override;
    void requestFix(double desiredAccuracy, int timeoutMs) override;
    void cancel() override;
    bool isRequesting() const override { return requesting; }

private:
    QGeoPositionInfoSource* positionSource() const;
    void sourceFailed(int error);
    void begin(double desiredAccuracy);
    void positionUpdated(const QGeoPositionInfo& info);
    void end();
    void fail(const LocationError& error);

    QString nmeaLog;
    mutable QGeoPositionInfoSource* source = nullptr;
    mutable bool looked = false;
    QTimer* timeout = nullptr;
    quint64 requestCount = 0;
    bool requesting = false;
    bool denied = false;
};
