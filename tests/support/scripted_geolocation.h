#pragma once

#include <QList>
#include <chrono>
#include <exception>
#include <optional>

#include "platform/services/device_services.h"

namespace testsupport {

// A device location that answers from what the test set: whether services are on, the
// permission answer (and the answers later requests give), and the fix or failure a position
// request ends with. It counts what was asked.
class ScriptedGeolocation final : public platform::Geolocation
{
public:
    bool servicesEnabled = true;
    platform::LocationPermission permission = platform::LocationPermission::always;
    // Each request takes the next answer and keeps it; with none left it answers the current one.
    QList<platform::LocationPermission> requestAnswers;
    platform::GeoPosition position{53.8008, -1.5491, 8, std::nullopt};
    std::exception_ptr positionFailure; // thrown by a position request when set
    // A position request that takes this long before it answers (the fix as set at the start).
    std::optional<std::chrono::milliseconds> positionDelay;
    bool precise = true;
    bool preciseQueryFails = false;

    int serviceQueries = 0;
    int permissionRequests = 0;
    int positionRequests = 0;
    std::optional<std::chrono::milliseconds> lastTimeLimit;
    int locationSettingsOpened = 0;
    int appSettingsOpened = 0;

    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<platform::LocationPermission> checkPermission() override;
    QCoro::Task<platform::LocationPermission> requestPermission() override;
    QCoro::Task<platform::GeoPosition>
    currentPosition(std::chrono::milliseconds timeLimit) override;
    QCoro::Task<bool> isPreciseAccuracy() override;
    QCoro::Task<> openLocationSettings() override;
    QCoro::Task<> openAppSettings() override;
};

} // namespace testsupport
