#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/geo_coordinate.h"

// A named finish area of the workplace, used when a driver's job ends away from a depot.
struct JobClockOutZone
{
    QString id; // empty for a new zone
    QString companyId;
    QString name; // unique within the workplace for new zones (the saving service checks)
    double latitude = 0;
    double longitude = 0;
    DepotGeofenceType geofenceType = DepotGeofenceType::radius;
    double geofenceRadiusMetres = 150;
    QList<GeoCoordinate> geofencePolygon;
    double geofenceToleranceMetres = 20;
    bool active = true;
    std::optional<platform::DateTime> createdAt;
    std::optional<platform::DateTime> updatedAt;

    struct Changes
    {
        std::optional<QString> id{};
        std::optional<QString> companyId{};
    };
    JobClockOutZone copyWith(const Changes &changes) const;

    // The zone as a verification zone of its own (depotId = id), so that one matching code
    // serves both: geofence only, no beacons or depot devices, for all uses.
    DepotVerificationZone asVerificationZone() const;
};
