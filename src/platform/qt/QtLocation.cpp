#include "platform/qt/QtLocation.h"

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

QtLocation::QtLocation(const QString& positionSource, QObject* parent, SourceFactory systemSource)
    : Location(parent), setting(positionSource), systemSource(std::move(systemSource))
{
    if (!this->systemSource)
        this->systemSource = [](QObject* owner) {
            return QGeoPositionInfoSource::createDefaultSource(owner);
        };
    timeout = new QTimer(this);
    timeout->setSingleShot(true);
    // A coarse timer may end the attempt most of a second early.
    timeout->setTimerType(Qt::PreciseTimer);
    connect(timeout, &QTimer::timeout, this, [this] {
        end();
        emit timedOut();
    });
}

QtLocation::~QtLocation()
{
    end();
}

// The position plugins load on first use: start-up time that a hunt without check-ins never
// needs back.
bool QtLocation::servicesEnabled() const
{
    if (setting.startsWith(serialScheme))
        return QGeoPositionInfoSource::availableSources().contains(QStringLiteral("nmea"));
    if (!setting.isEmpty()) {
        QFile file(setting);
        if (file.open(QIODevice::ReadOnly))
            return true;
        qWarning("NMEA log %s: %s", qUtf8Printable(setting), qUtf8Printable(file.errorString()));
        return false;
    }
    const std::unique_ptr<QGeoPositionInfoSource> probe(systemSource(nullptr));
    return probe != nullptr;
}

QGeoPositionInfoSource* QtLocation::createSource()
{
    if (setting.startsWith(serialScheme)) {
        const QVariantMap parameters{{QStringLiteral("nmea.source"), setting}};
        return QGeoPositionInfoSource::createSource(QStringLiteral("nmea"), parameters, this);
    }
    if (!setting.isEmpty()) {
        auto* nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
        auto* file = new QFile(setting, nmea);
        if (!file->open(QIODevice::ReadOnly)) {
            delete nmea;
            return nullptr;
        }
        nmea->setDevice(file);
        return nmea;
    }
    return systemSource(this);
}

void QtLocation::sourceFailed(int error)
{
    if (!requesting)
        return;
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        fail({LocationError::AccessDenied, tr("Access to the position source was denied.")});
        break;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        // No fix for a while; the request goes on until our own time-out or a fix.
        break;
    case QGeoPositionInfoSource::ClosedError:
        fail({LocationError::SourceFailed, tr("The position source was closed.")});
        break;
    default:
        fail({LocationError::SourceFailed, tr("The position source failed.")});
        break;
    }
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
    const quint64 request = requestCount;
    QGeoPositionInfoSource* created = createSource();
    if (!created) {
        fail({LocationError::SourceFailed, tr("No position source on this device.")});
        return;
    }
    source = created;
    connect(created, &QGeoPositionInfoSource::positionUpdated, this, &QtLocation::positionUpdated);
    connect(created, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) { sourceFailed(error); });
    // Any call may fail (or answer) at once and end this request; the source is then on its
    // way out and hears nothing more from us.
    auto ended = [&] { return !requesting || request != requestCount || source != created; };
    // Metre-level accuracy needs satellites where the source has them.
    const auto satellites = QGeoPositionInfoSource::SatellitePositioningMethods;
    const bool hasSatellites = created->supportedPositioningMethods() & satellites;
    if (ended())
        return;
    created->setPreferredPositioningMethods(desiredAccuracy <= 100 && hasSatellites
                                                ? satellites
                                                : QGeoPositionInfoSource::AllPositioningMethods);
    if (ended())
        return;
    created->startUpdates();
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
    if (QGeoPositionInfoSource* ending = source) {
        source = nullptr;
        // Deaf first: a source may report an error from inside stopUpdates.
        ending->disconnect(this);
        ending->stopUpdates();
        ending->deleteLater();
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
    if (!info.isValid() || !info.coordinate().isValid()) {
        fail({LocationError::LocationUnknown, tr("The position is unknown.")});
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
