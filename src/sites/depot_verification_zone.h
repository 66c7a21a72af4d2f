#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/time/date_time.h"
#include "sites/depot.h"
#include "sites/geo_coordinate.h"

// Which attendance events a zone verifies. Wire values "clock_in", "clock_out", "both".
enum class AttendanceBoundaryUse {
    clockIn,
    clockOut,
    both,
};

QString attendanceBoundaryUseWireValue(AttendanceBoundaryUse use);
// Exact match of a wire value; anything else, and no text, is both.
AttendanceBoundaryUse attendanceBoundaryUseFromString(const std::optional<QString> &text);

// A further fence of a depot with its own verification settings and use.
struct DepotVerificationZone
{
    QString id; // empty for a zone not yet stored
    QString companyId;
    QString depotId;
    QString name;
    // Circle centre, or the polygon's centroid as the editor stores it.
    double latitude = 0;
    double longitude = 0;
    DepotGeofenceType geofenceType = DepotGeofenceType::radius;
    double geofenceRadiusMetres = 150;
    QList<GeoCoordinate> geofencePolygon;
    double geofenceToleranceMetres = 20;
    DepotVerificationMode verificationMode = DepotVerificationMode::geofenceOnly;
    bool bluetoothVerificationEnabled = false;
    bool depotDeviceVerificationEnabled = false;
    // Stored and read back; no rule interprets them.
    QStringList verificationCapabilities{QStringLiteral("gps")};
    AttendanceBoundaryUse attendanceUse = AttendanceBoundaryUse::both;
    bool active = true; // inactive zones take no part in monitoring or matching
    int sortOrder = 0; // among the depot's zones, ascending
    std::optional<platform::DateTime> createdAt;
    std::optional<platform::DateTime> updatedAt;

    struct Changes
    {
        std::optional<QString> id{};
        std::optional<bool> active{};
    };
    DepotVerificationZone copyWith(const Changes &changes) const;

    // An unsaved zone with the depot's own fence and verification settings, for all uses.
    static DepotVerificationZone fromDepotTemplate(const Depot &depot, const QString &name,
                                                   int sortOrder = 0);

    // "Custom shape" for a polygon zone, "Circle" for any other.
    QString boundaryTypeLabel() const;
};
