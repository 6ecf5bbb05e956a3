#include "platform/QtLocation.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QTimer>

QtLocation::QtLocation(const QString& log, QObject* parent) : Location(parent), nmeaLog(log)
{
    timeout = new QTimer(this);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, this, [this] {
        end();
        emit timedOut();
    });
}

// The source is looked for on first use: loading the position plugins costs start-up time
// that a hunt without check-ins never needs back.
QGeoPositionInfoSource* QtLocation::positionSource() const
{
    if (looked)
        return source;
    looked = true;
    auto* self = const_cast<QtLocation*>(this);
    if (!nmeaLog.isEmpty()) {
        auto* file = new QFile(nmeaLog, self);
        if (file->open(QIODevice::ReadOnly)) {
            auto* nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, self);
            nmea->setDevice(file);
            source = nmea;
        } else {
            qWarning("NMEA log %s: %s", qUtf8Printable(nmeaLog),
                     qUtf8Printable(file->errorString()));
        }
    } else {
        source = QGeoPositionInfoSource::createDefaultSource(self);
    }
    if (!source)
        return nullptr;
    connect(source, &QGeoPositionInfoSource::positionUpdated, self, &QtLocation::positionUpdated);
    connect(source, &QGeoPositionInfoSource::errorOccurred, self,
            [self](QGeoPositionInfoSource::Error error) { self->sourceFailed(error); });
    return source;
}

void QtLocation::sourceFailed(int error)
{
    if (!requesting)
        return;
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        denied = true;
        fail({LocationError::AccessDenied,
              QStringLiteral("Access to the position source was denied.")});
        break;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        // No fix for a while; the request goes on until our own time-out or a fix.
        break;
    case QGeoPositionInfoSource::ClosedError:
        fail({LocationError::SourceFailed, QStringLiteral("The position source was closed.")});
        break;
    default:
        fail({LocationError::SourceFailed, QStringLiteral("The position source failed.")});
        break;
    }
}

QtLocation::~QtLocation()
{
    if (source && requesting)
        source->stopUpdates();
}

Location::Authorisation QtLocation::authorisation() const
{
    // Qt 6.4 has no permission API: a source that answers is allowed until it refuses.
    return denied ? Authorisation::Denied : Authorisation::Authorised;
}

void QtLocation::requestFix(double desiredAccuracy, int timeoutMs)
{
    cancel();
    const quint64 request = ++requestCount;
    requesting = true;
    // Answers come from the event loop, never from inside this call: a replayed log has its
    // first fix at hand at once.
    QTimer::singleShot(0, this, [this, request, desiredAccuracy] {
        if (requesting && request == requestCount)
            begin(desiredAccuracy);
    });
    if (timeoutMs > 0)
        timeout->start(timeoutMs);
}

void QtLocation::begin(double desiredAccuracy)
{
    if (!positionSource()) {
        fail({LocationError::SourceFailed, QStringLiteral("No position source on this device.")});
        return;
    }
    // Metre-level accuracy needs satellites where the source has them.
    const auto satellites = QGeoPositionInfoSource::SatellitePositioningMethods;
    source->setPreferredPositioningMethods(
        desiredAccuracy <= 100 && (source->supportedPositioningMethods() & satellites)
            ? satellites
            : QGeoPositionInfoSource::AllPositioningMethods);
    source->startUpdates();
}

void QtLocation::cancel()
{
    if (requesting)
        end();
}

void QtLocation::end()
{
    requesting = false;
    timeout->stop();
    if (source)
        source->stopUpdates();
}

void QtLocation::fail(const LocationError& error)
{
    end();
    emit failed(error);
}

void QtLocation::positionUpdated(const QGeoPositionInfo& info)
{
    if (!requesting)
        return;
    if (!info.isValid() || !info.coordinate().isValid()) {
        fail({LocationError::LocationUnknown, QStringLiteral("The position is unknown.")});
        return;
    }
    GeoFix fix;
    fix.latitude = info.coordinate().latitude();
    fix.longitude = info.coordinate().longitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    fix.timestamp = info.timestamp();
    end();
    emit fixReceived(fix);
}
