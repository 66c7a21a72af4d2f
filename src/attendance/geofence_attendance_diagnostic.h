#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

// One local snapshot of the automatic-attendance machinery on a device, kept in the device's
// preferences as an object with snake-case keys and shown on the office diagnostics page.
struct GeofenceAttendanceDiagnostic
{
    platform::DateTime recordedAt;
    std::optional<QString> userId;
    std::optional<QString> companyId;
    std::optional<QString> shiftId;
    std::optional<QString> depotId;
    std::optional<QString> depotName;
    // The name of the region-monitoring permission state.
    std::optional<QString> permissionState;
    std::optional<bool> locationServicesEnabled;
    bool preciseLocationEnabled = true;
    bool monitoringActive = false;
    int activeZoneCount = 0;
    int registeredMonitorCount = 0;
    QStringList registeredMonitorIds;
    std::optional<int> accuracyMetresRounded;
    std::optional<QString> zoneMatchSummary;
    std::optional<QString> lastEventSummary;
    std::optional<QString> lastRpcStatus;
    std::optional<QString> lastRpcMessage;
    std::optional<QString> lastError;
    std::optional<QString> configurationSummary;

    // All twenty keys in field order; recordedAt as UTC ISO-8601 text, absent values as null.
    Json toMap() const;
    // Missing keys take the defaults above (recordedAt the epoch, also when unparseable); text
    // keys take the text form of any value. A boolean, number or list key holding another kind
    // is a TypeError: the stored entry is then to be treated as absent.
    static GeofenceAttendanceDiagnostic fromMap(const Json &map);
};
