#pragma once

#include <QPointer>
#include <functional>

#include "platform/services/device_services.h"

class QGeoPositionInfoSource;

namespace platform {

// The device's position through Qt Positioning. The source is made on first use and kept; a
// device without one has its location services off. Qt has no permission prompt of its own:
// access counts as allowed at all times until the source refuses it.
class QtPositioningGeolocation final : public Geolocation
{
public:
    // Makes the source; the default asks Qt for the platform's. The geolocation takes
    // ownership of what it returns (null: no positioning on this device).
    using SourceFactory = std::function<QGeoPositionInfoSource *()>;

    explicit QtPositioningGeolocation(SourceFactory factory = {});
    ~QtPositioningGeolocation() override;
    QtPositioningGeolocation(const QtPositioningGeolocation &) = delete;
    QtPositioningGeolocation &operator=(const QtPositioningGeolocation &) = delete;

    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<GeoPosition> currentPosition(std::chrono::milliseconds timeLimit) override;

private:
    QGeoPositionInfoSource *source();

    SourceFactory m_factory;
    bool m_sourceMade = false;
    QPointer<QGeoPositionInfoSource> m_source;
    bool m_accessRefused = false;
};

} // namespace platform
