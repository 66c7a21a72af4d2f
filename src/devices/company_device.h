#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// How an installation is used: one person's own device, or a workplace device that several
// drivers use in turn. Wire value = the name.
enum class DeviceUsageMode {
    personal,
    shared,
};

namespace DeviceUsageModeX {
QString name(DeviceUsageMode mode);
// Exact, case-sensitive match; none otherwise. Each reader decides what none becomes.
std::optional<DeviceUsageMode> maybeParse(const QString &text);
} // namespace DeviceUsageModeX

// A phone or tablet registered to a workplace.
struct CompanyDevice
{
    QString id;
    QString companyId;
    QString friendlyName;
    // The identifier the installation sent when it registered.
    QString deviceIdentifier;
    DeviceUsageMode mode = DeviceUsageMode::shared;
    bool active = true;
    std::optional<QString> registeredBy;
    platform::DateTime registeredAt;
    std::optional<platform::DateTime> lastSeenAt;
    std::optional<QString> lastDriverId;
    std::optional<QString> lastDriverName;

    bool operator==(const CompanyDevice &) const = default;
};

// A driver that can be picked on a shared device.
struct SharedDeviceDriverOption
{
    QString driverId;
    QString displayName;

    bool operator==(const SharedDeviceDriverOption &) const = default;
};

// A one-time code that registers a shared device; the backend checks it, not the device.
struct DeviceSetupCode
{
    QString code;

    bool operator==(const DeviceSetupCode &) const = default;
};
