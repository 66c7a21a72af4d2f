#pragma once

#include <QList>
#include <optional>

#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "workplace/company.h"

// Whether arrival at a depot is meant to be detected automatically.
class GeofenceAttendancePolicy
{
public:
    GeofenceAttendancePolicy() = delete;

    // An active depot with automatic attendance and a usable fence, at a workplace with
    // attendance and geofencing on.
    static bool automaticAttendanceRequired(const Company &company,
                                            const std::optional<Depot> &depot,
                                            const QList<DepotVerificationZone> &zones);
};
