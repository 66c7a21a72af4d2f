#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"
#include "sites/geo_coordinate.h"

// The shape of a fence. Wire value = the name.
enum class DepotGeofenceType {
    radius,
    polygon,
};

// What verifies presence at a fence. Wire value = the name.
enum class DepotVerificationMode {
    geofenceOnly,
    geofenceOrBluetooth,
    geofenceAndBluetooth, // where the beacon hardware exists
    anyVerifiedMethod,
};

// Exact, case-sensitive match of the name; any other text and no value give radius.
DepotGeofenceType depotGeofenceTypeFromString(const std::optional<QString> &text);
QString depotGeofenceTypeName(DepotGeofenceType type);
// Exact match of the name; anything else gives geofenceOnly. Depot rows read legacy names too
// (SupabaseRowMappers::parseDepotVerificationMode).
DepotVerificationMode depotVerificationModeFromString(const std::optional<QString> &text);
QString depotVerificationModeName(DepotVerificationMode mode);

// A site of the workplace where drivers start and finish shifts, with its own fence (a circle
// or a polygon) and its attendance settings. The geometry is validated by PolygonGeometry and
// the editors, not here.
struct Depot
{
    QString id; // empty for a depot not yet stored
    QString companyId;
    QString name;
    QString addressLabel; // may be empty
    double latitude = 0; // circle centre and map position
    double longitude = 0;
    DepotGeofenceType geofenceType = DepotGeofenceType::radius;
    double geofenceRadiusMetres = 150;
    QList<GeoCoordinate> geofencePolygon; // empty for a circle depot
    // Allowance around a polygon fence when positions are matched; a circle is matched on its
    // radius alone.
    double geofenceToleranceMetres = 20;
    // Minutes after the scheduled start before an arrival here counts as late.
    int attendanceGraceMinutes = 10;
    // Clock windows around the scheduled start and end; none falls back to the attendance
    // engine's defaults (the workplace's early-arrival window, the scheduled end, 45 and 120).
    std::optional<int> clockInEarlyMinutes;
    std::optional<int> clockInLateMinutes;
    std::optional<int> clockOutEarlyMinutes;
    std::optional<int> clockOutLateMinutes;
    bool automaticAttendanceEnabled = false;
    // Stored and read back; no rule reads it.
    bool requireGeofenceForAutomaticCheckIn = true;
    bool bluetoothVerificationEnabled = false;
    bool depotDeviceVerificationEnabled = false;
    DepotVerificationMode verificationMode = DepotVerificationMode::geofenceOnly;
    bool active = true;
    std::optional<platform::DateTime> createdAt;
    std::optional<platform::DateTime> updatedAt;

    struct Changes
    {
        std::optional<QString> id{};
        std::optional<QString> companyId{};
        std::optional<bool> active{};
    };
    // Only the fields of Changes can change; the vertex list is shared with the original.
    Depot copyWith(const Changes &changes) const;
};
