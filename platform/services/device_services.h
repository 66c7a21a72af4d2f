#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/errors/errors.h"
#include "platform/time/date_time.h"

namespace platform {

// The operating system the process runs on, by the short name servers know it by: "android",
// "ios", "macos", "windows", or the kernel's own name elsewhere ("linux").
QString operatingSystemName();

// The running build's name, identifier, version and build number.
struct PackageInfo
{
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
};

class PackageInfoProvider
{
public:
    virtual ~PackageInfoProvider() = default;
    virtual QCoro::Task<PackageInfo> packageInfo() = 0;
};

class FixedPackageInfoProvider final : public PackageInfoProvider
{
public:
    explicit FixedPackageInfoProvider(PackageInfo info)
        : m_info(std::move(info))
    { }
    QCoro::Task<PackageInfo> packageInfo() override { co_return m_info; }

private:
    PackageInfo m_info;
};

enum class LocationPermission { denied, deniedForever, whileInUse, always, unableToDetermine };

struct GeoPosition
{
    double latitude = 0;
    double longitude = 0;
    double accuracyMetres = 0;
    std::optional<DateTime> timestamp; // when the fix was taken, if the platform says
};

// The platform's distinct failures of a position request.
class LocationTimeoutError : public Error
{
public:
    using Error::Error;
};
class LocationPermissionDeniedError : public Error
{
public:
    using Error::Error;
};
class LocationServiceDisabledError : public Error
{
public:
    using Error::Error;
};

// The device's position. A device without location (a desktop without a positioning source)
// reports the service disabled and fails a position request with the sentence to show.
class Geolocation
{
public:
    virtual ~Geolocation() = default;
    virtual QCoro::Task<bool> isLocationServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // One fix at the best accuracy the device has, within the time limit. Throws
    // LocationTimeoutError, LocationPermissionDeniedError or LocationServiceDisabledError for
    // those causes, another Error for anything else.
    virtual QCoro::Task<GeoPosition> currentPosition(std::chrono::milliseconds timeLimit) = 0;
    // Whether fixes are precise rather than reduced to an approximate area.
    virtual QCoro::Task<bool> isPreciseAccuracy();
    // The system's location settings and this app's settings page, where the platform has them.
    virtual QCoro::Task<> openLocationSettings();
    virtual QCoro::Task<> openAppSettings();
};

// The desktop's: it has no positioning source.
class UnavailableGeolocation final : public Geolocation
{
public:
    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<GeoPosition> currentPosition(std::chrono::milliseconds timeLimit) override;
};

} // namespace platform
