#include "platform/location/fixed_geolocation.h"

#include "platform/time/clock.h"

namespace platform {

FixedGeolocation::FixedGeolocation(double latitude, double longitude, double accuracyMetres)
    : m_latitude(latitude)
    , m_longitude(longitude)
    , m_accuracyMetres(accuracyMetres)
{ }

QCoro::Task<bool> FixedGeolocation::isLocationServiceEnabled()
{
    co_return true;
}

QCoro::Task<LocationPermission> FixedGeolocation::checkPermission()
{
    co_return LocationPermission::always;
}

QCoro::Task<LocationPermission> FixedGeolocation::requestPermission()
{
    co_return LocationPermission::always;
}

QCoro::Task<GeoPosition> FixedGeolocation::currentPosition(std::chrono::milliseconds timeLimit)
{
    Q_UNUSED(timeLimit);
    co_return GeoPosition{m_latitude, m_longitude, m_accuracyMetres, Clock::nowUtc()};
}

} // namespace platform
