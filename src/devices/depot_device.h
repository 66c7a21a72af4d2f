#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

class CompanyDateTime;

// Fixed hardware installed at a depot. Wire value = the name.
enum class DepotDeviceType {
    teaHutGateway,
    officeKiosk,
    other,
};

// Exact, case-sensitive match of the name; any other text and no value give teaHutGateway.
DepotDeviceType depotDeviceTypeFromString(const std::optional<QString> &text);
QString depotDeviceTypeName(DepotDeviceType type);

// A gateway or kiosk that reports heartbeats to the live operations board.
struct DepotDevice
{
    QString id;
    QString companyId;
    QString depotId;
    QString name; // empty when none
    DepotDeviceType deviceType = DepotDeviceType::teaHutGateway;
    std::optional<QString> hardwareId;
    bool isActive = true;
    std::optional<platform::DateTime> lastHeartbeatAt;
    std::optional<QString> firmwareVersion;
    std::optional<platform::DateTime> createdAt;
    std::optional<platform::DateTime> updatedAt;

    // A heartbeat within the last five minutes; one later than now (clock skew) counts too.
    bool isOnline(const CompanyDateTime &now) const;

    bool operator==(const DepotDevice &) const = default;
};
