#pragma once

#include "platform/services/device_services.h"

namespace platform {

// A device standing still at one place, with location on and always allowed: the demo's
// position, on a computer that has no positioning of its own. Each fix is taken now.
class FixedGeolocation final : public Geolocation
{
public:
    FixedGeolocation(double latitude, double longitude, double accuracyMetres = 8);

    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<GeoPosition> currentPosition(std::chrono::milliseconds timeLimit) override;

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }

private:
    double m_latitude;
    double m_longitude;
    double m_accuracyMetres;
};

} // namespace platform
