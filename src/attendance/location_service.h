#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "sites/geo_location.h"

enum class LocationErrorType {
    permissionDenied,
    permissionPermanentlyDenied,
    serviceDisabled,
    timeout,
    inaccurate,
    unknown,
};

// One location fix, or the kind of failure with a short technical message. Callers show
// userMessage() rather than the technical text.
class LocationResult
{
public:
    static LocationResult success(GeoLocation location);
    static LocationResult failure(LocationErrorType type, QString message);

    // The fixed failures.
    static const LocationResult serviceDisabled;
    static const LocationResult permissionDenied;
    static const LocationResult permissionPermanentlyDenied;
    static const LocationResult permissionUndetermined;
    static const LocationResult inaccurate;
    static const LocationResult timedOut;
    static const LocationResult unknownFailure;

    bool isSuccess() const { return m_location.has_value(); }
    const std::optional<GeoLocation> &location() const { return m_location; }
    const std::optional<LocationErrorType> &errorType() const { return m_errorType; }
    const QString &message() const { return m_message; }

    // The sentence to show for a failure.
    QString userMessage() const;

private:
    LocationResult() = default;

    std::optional<GeoLocation> m_location;
    std::optional<LocationErrorType> m_errorType;
    QString m_message;
};

// Every position the system uses comes from here: one fix or a typed failure within the time
// limit, never an exception.
class LocationService
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::seconds(15);

    virtual ~LocationService() = default;

    // A fix whose accuracy is worse than maxAccuracyMetres (when given) is reported inaccurate;
    // one exactly at the bound passes.
    virtual QCoro::Task<LocationResult>
    getCurrentLocation(std::optional<double> maxAccuracyMetres = std::nullopt,
                       std::chrono::milliseconds timeout = defaultTimeout)
        = 0;
};

// The device's location service (the registered platform geolocation): services, then the
// foreground permission, then one high-accuracy fix, all within the time limit.
class MobileLocationService final : public LocationService
{
public:
    QCoro::Task<LocationResult>
    getCurrentLocation(std::optional<double> maxAccuracyMetres = std::nullopt,
                       std::chrono::milliseconds timeout = defaultTimeout) override;
};

// One fixed fix, whatever is asked: what the test runner gets.
class MockLocationService final : public LocationService
{
public:
    static GeoLocation fixedLocation();

    QCoro::Task<LocationResult>
    getCurrentLocation(std::optional<double> maxAccuracyMetres = std::nullopt,
                       std::chrono::milliseconds timeout = defaultTimeout) override;
};

// The only way to obtain a location service: the mock under the test runner, the device's
// otherwise.
std::unique_ptr<LocationService> createDefaultLocationService();
