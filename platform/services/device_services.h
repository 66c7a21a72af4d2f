#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace platform {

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
    virtual QCoro::Task<GeoPosition> currentPosition() = 0;
};

// The desktop's: it has no positioning source.
class UnavailableGeolocation final : public Geolocation
{
public:
    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<GeoPosition> currentPosition() override;
};

} // namespace platform
