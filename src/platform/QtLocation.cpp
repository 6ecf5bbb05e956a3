/*
 * Answers one position request at a time, from a serial NMEA device, a replayed NMEA log or the
 * system's default source, as the setting decides. requestFix starts the time-out and leaves the
 * rest to the event loop, where begin creates a source and listens to it. A fix, a failure or the
 * time-out closes the request, and the source is let go before the signal goes out, so a slot may
 * ask for the next fix at once.
 */
#include "platform/QtLocation.h"

#include <QFile>
#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

const QString serialScheme = QStringLiteral("serial:");

} // namespace

QtLocation::QtLocation(const QString& positionSource, QObject* parent)
    : Location(parent), setting(positionSource)
{
    timeout = new QTimer(this);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, this, [this] {
        end();
        emit timedOut();
    });
}

QtLocation::~QtLocation()
{
    end();
}

// Looked for on first use: loading the position plugins costs start-up time that a hunt
// without check-ins never needs back.
bool QtLocation::servicesEnabled() const
{
    // The first answer is kept for the life of this object. A log that can no longer be opened
    // later on is caught in createSource.
    if (!available) {
        if (setting.startsWith(serialScheme)) {
            available = QGeoPositionInfoSource::availableSources().contains(QStringLiteral("nmea"));
        } else if (!setting.isEmpty()) {
            QFile file(setting);
            available = file.open(QIODevice::ReadOnly);
            if (!*available)
                qWarning("NMEA log %s: %s", qUtf8Printable(setting),
                         qUtf8Printable(file.errorString()));
        } else {
            // Made only to learn whether there is a default source, and deleted at the end of this
            // block.
            std::unique_ptr<QGeoPositionInfoSource> probe(
                QGeoPositionInfoSource::createDefaultSource(nullptr));
            available = probe != nullptr;
        }
    }
    return *available;
}

QGeoPositionInfoSource* QtLocation::createSource()
{
    if (!servicesEnabled())
        return nullptr;
    if (setting.startsWith(serialScheme)) {
        const QVariantMap parameters{{QStringLiteral("nmea.source"), setting}};
        return QGeoPositionInfoSource::createSource(QStringLiteral("nmea"), parameters, this);
    }
    if (!setting.isEmpty()) {
        auto* nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
        // The file is a child of the source, so deleting the source closes the log as well.
        auto* file = new QFile(setting, nmea);
        if (!file->open(QIODevice::ReadOnly)) {
            delete nmea;
            return nullptr;
        }
        nmea->setDevice(file);
        return nmea;
    }
    return QGeoPositionInfoSource::createDefaultSource(this);
}

void QtLocation::sourceFailed(int error)
{
    // An error that comes in after the request has ended must not give it a second answer.
    if (!requesting)
        return;
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        status = Authorisation::Denied;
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

void QtLocation::requestFix(double desiredAccuracy, int timeoutMs)
{
    // A new request replaces the running one, which ends without any signal.
    cancel();
    const quint64 request = ++requestCount;
    requesting = true;
    // Answers come from the event loop, never from inside this call: a replayed log has its
    // first fix at hand at once.
    QTimer::singleShot(0, this, [this, request, desiredAccuracy] {
        // The number keeps a replaced request from starting: if request 5 gives way to 6 before
        // the event loop runs, the call for 5 finds the count at 6 and does nothing.
        if (requesting && request == requestCount)
            begin(desiredAccuracy);
    });
    // Counted from the request itself, not from the start of the source. With zero or less there
    // is no time limit of our own.
    if (timeoutMs > 0)
        timeout->start(timeoutMs);
}

void QtLocation::begin(double desiredAccuracy)
{
    source = createSource();
    if (!source) {
        fail({LocationError::SourceFailed, QStringLiteral("No position source on this device.")});
        return;
    }
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, &QtLocation::positionUpdated);
    connect(source, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) { sourceFailed(error); });
    // Metre-level accuracy needs satellites where the source has them.
    const auto satellites = QGeoPositionInfoSource::SatellitePositioningMethods;
    // A wish for 100 metres or finer picks satellites alone if the source offers them; for 500
    // metres every method may serve.
    source->setPreferredPositioningMethods(
        desiredAccuracy <= 100 && (source->supportedPositioningMethods() & satellites)
            ? satellites
            : QGeoPositionInfoSource::AllPositioningMethods);
    // A source may signal from inside this call, and the handlers can end the request and clear
    // the source, so both are tested again afterwards.
    source->startUpdates();
    // Qt has no permission prompt; a source that started without refusing counts as allowed
    // from the next request on.
    if (requesting && source && status == Authorisation::NotDetermined)
        status = Authorisation::Authorised;
}

void QtLocation::cancel()
{
    if (requesting)
        end();
}

// The common end of a request, whatever closes it; it also works when no source was ever created.
void QtLocation::end()
{
    requesting = false;
    timeout->stop();
    if (source) {
        source->stopUpdates();
        // Cut off at once, so nothing more arrives from this source. Deletion waits for the event
        // loop because this often runs inside one of the source's own signals.
        source->disconnect(this);
        source->deleteLater();
        source = nullptr;
    }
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
    // An unusable position ends the request as a failure instead of waiting for a better one.
    if (!info.isValid() || !info.coordinate().isValid()) {
        fail({LocationError::LocationUnknown, QStringLiteral("The position is unknown.")});
        return;
    }
    GeoFix fix;
    fix.latitude = info.coordinate().latitude();
    fix.longitude = info.coordinate().longitude();
    // Not every source reports its accuracy; without it the field keeps the default of GeoFix.
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    fix.timestamp = info.timestamp();
    status = Authorisation::Authorised;
    end();
    emit fixReceived(fix);
}

// The distance is in metres. Coordinates out of range give NaN, for which a test such as distance
// < 50 is false, so they never pass as near.
double QtLocation::distanceBetween(double latitude1, double longitude1, double latitude2,
                                   double longitude2) const
{
    const QGeoCoordinate from(latitude1, longitude1);
    const QGeoCoordinate to(latitude2, longitude2);
    // distanceTo answers 0 for a coordinate that is not on Earth, which would read as "here".
    if (!from.isValid() || !to.isValid())
        return std::nan("");
    return from.distanceTo(to);
}
