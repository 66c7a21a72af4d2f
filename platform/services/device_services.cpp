/*
 * Names the operating system at compile time where a branch matches, and gives the location
 * answers of a device with no position source. None of the coroutines suspends, so the result or
 * exception is ready when the task is returned.
 */
#include "platform/services/device_services.h"

#include <QSysInfo>

#include "platform/errors/errors.h"

namespace platform {

QString operatingSystemName()
{
#if defined(Q_OS_ANDROID)
    return QStringLiteral("android");
#elif defined(Q_OS_IOS)
    return QStringLiteral("ios");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    return QSysInfo::kernelType();
#endif
}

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

QCoro::Task<GeoPosition> UnavailableGeolocation::currentPosition(std::chrono::milliseconds)
{
    throw LocationServiceDisabledError(
        QStringLiteral("Location services are not available on this device."));
    // Never reached, but it makes the function a coroutine: the error is held in the task and
    // thrown where the caller awaits it, not at the call.
    co_return GeoPosition{};
}

QCoro::Task<bool> Geolocation::isPreciseAccuracy()
{
    co_return true;
}

QCoro::Task<> Geolocation::openLocationSettings()
{
    co_return;
}

QCoro::Task<> Geolocation::openAppSettings()
{
    co_return;
}

} // namespace platform
