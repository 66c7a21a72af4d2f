#include "platform/location/qt_positioning_geolocation.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <limits>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace platform {

namespace {
// One request's outcome, settled by whichever of the source's signals comes first.
class PendingFix final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PendingFix)

public:
    PendingFix() = default;

    std::optional<QGeoPositionInfo> position;
    std::optional<QGeoPositionInfoSource::Error> error;

    void settle() { emit settled(); }

signals:
    void settled();
};

int clampedMilliseconds(std::chrono::milliseconds limit)
{
    const auto count = limit.count();
    if (count < 0)
        return 0;
    return count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                   : static_cast<int>(count);
}
} // namespace

QtPositioningGeolocation::QtPositioningGeolocation(SourceFactory factory)
    : m_factory(std::move(factory))
{ }

QtPositioningGeolocation::~QtPositioningGeolocation()
{
    delete m_source.data();
}

QGeoPositionInfoSource *QtPositioningGeolocation::source()
{
    if (!m_sourceMade) {
        m_sourceMade = true;
        m_source = m_factory ? m_factory() : QGeoPositionInfoSource::createDefaultSource(nullptr);
        if (m_source)
            m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    }
    return m_source.data();
}

QCoro::Task<bool> QtPositioningGeolocation::isLocationServiceEnabled()
{
    QGeoPositionInfoSource *positions = source();
    co_return positions
        && positions->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
}

QCoro::Task<LocationPermission> QtPositioningGeolocation::checkPermission()
{
    if (!source())
        co_return LocationPermission::unableToDetermine;
    co_return m_accessRefused ? LocationPermission::denied : LocationPermission::always;
}

QCoro::Task<LocationPermission> QtPositioningGeolocation::requestPermission()
{
    // Nothing to ask: the next request tells whether the source still refuses.
    if (!source())
        co_return LocationPermission::unableToDetermine;
    m_accessRefused = false;
    co_return LocationPermission::always;
}

QCoro::Task<GeoPosition>
QtPositioningGeolocation::currentPosition(std::chrono::milliseconds timeLimit)
{
    QPointer<QGeoPositionInfoSource> positions = source();
    if (!positions)
        throw LocationServiceDisabledError(QStringLiteral("Location services are disabled."));

    auto pending = std::make_shared<PendingFix>();
    QObject::connect(positions, &QGeoPositionInfoSource::positionUpdated, pending.get(),
                     [pending = pending.get()](const QGeoPositionInfo &info) {
                         if (pending->position || pending->error)
                             return;
                         pending->position = info;
                         pending->settle();
                     });
    QObject::connect(positions, &QGeoPositionInfoSource::errorOccurred, pending.get(),
                     [pending = pending.get()](QGeoPositionInfoSource::Error error) {
                         if (pending->position || pending->error)
                             return;
                         pending->error = error;
                         pending->settle();
                     });
    positions->requestUpdate(clampedMilliseconds(timeLimit));
    // The source times out by itself; this guards against one that never answers.
    if (!pending->position && !pending->error)
        co_await qCoro(pending.get(), &PendingFix::settled, timeLimit);

    if (pending->error) {
        switch (*pending->error) {
        case QGeoPositionInfoSource::AccessError:
            m_accessRefused = true;
            throw LocationPermissionDeniedError(QStringLiteral("Location permission denied."));
        case QGeoPositionInfoSource::ClosedError:
            throw LocationServiceDisabledError(QStringLiteral("Location services are disabled."));
        case QGeoPositionInfoSource::UpdateTimeoutError:
            throw LocationTimeoutError(QStringLiteral("Timed out getting location."));
        default:
            throw StateError(QStringLiteral("Could not determine your location."));
        }
    }
    if (!pending->position)
        throw LocationTimeoutError(QStringLiteral("Timed out getting location."));
    if (!pending->position->isValid())
        throw StateError(QStringLiteral("Could not determine your location."));

    const QGeoPositionInfo &info = *pending->position;
    GeoPosition fix;
    fix.latitude = info.coordinate().latitude();
    fix.longitude = info.coordinate().longitude();
    fix.accuracyMetres = info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
        ? info.attribute(QGeoPositionInfo::HorizontalAccuracy)
        : 0;
    if (info.timestamp().isValid())
        fix.timestamp = DateTime::fromQDateTime(info.timestamp()).toUtc();
    co_return fix;
}

} // namespace platform

#include "qt_positioning_geolocation.moc"
