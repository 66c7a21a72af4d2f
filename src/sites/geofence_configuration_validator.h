#pragma once

#include <QList>
#include <QStringList>

#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "workplace/company.h"

// Why automatic attendance cannot work at a depot, as sentences for the office; the same
// conditions the monitoring planner needs before it watches the depot. Pure; never fails.
class GeofenceConfigurationValidator
{
public:
    GeofenceConfigurationValidator() = delete;

    // Empty when nothing is wrong. With active zones only their fences are examined (every
    // use); without, the depot's own fence.
    static QStringList validate(const Company &company, const Depot &depot,
                                const QList<DepotVerificationZone> &zones);
};
