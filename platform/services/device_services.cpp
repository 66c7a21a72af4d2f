#include "platform/services/device_services.h"

#include "platform/errors/errors.h"

namespace platform {

QCoro::Task<bool> UnavailableGeolocation::isLocationServiceEnabled()
{
    co_return false;
}

QCoro::Task<LocationPermission> UnavailableGeolocation::checkPermission()
{
    co_return LocationPermission::unableToDetermine;
}

QCoro::Task<LocationPermission> UnavailableGeolocation::requestPermission()
{
    co_return LocationPermission::unableToDetermine;
}

QCoro::Task<GeoPosition> UnavailableGeolocation::currentPosition()
{
    throw StateError(QStringLiteral("Location services are not available on this device."));
    co_return GeoPosition{};
}

} // namespace platform
