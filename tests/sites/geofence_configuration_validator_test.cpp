/*
 * Pins the messages that the validator returns for a company, a depot and its verification zones,
 * including their order. The helpers build a setup that passes, and each failing case departs from
 * it in a few settings, so the expected messages can be traced to them. The cases also fix how the
 * two kinds of fence relate: the depot's own legacy fence matters only when no zone is active.
 */
#include <gtest/gtest.h>

#include "sites/geofence_configuration_validator.h"

namespace {

Company configuredCompany()
{
    Company company;
    company.attendanceEnabled = true;
    company.geofenceEnabled = true;
    return company;
}

Depot configuredDepot()
{
    Depot depot;
    depot.id = QStringLiteral("d-1");
    depot.latitude = 51.5;
    depot.longitude = -0.12;
    depot.geofenceRadiusMetres = 150;
    depot.automaticAttendanceEnabled = true;
    depot.active = true;
    return depot;
}

// Starts from the configured depot, not from the depot a case passes in, so a zone keeps a usable
// fence even where that depot sits at (0, 0).
DepotVerificationZone zone(const char *name, bool validFence, bool active = true,
                           AttendanceBoundaryUse use = AttendanceBoundaryUse::both)
{
    DepotVerificationZone zone
        = DepotVerificationZone::fromDepotTemplate(configuredDepot(), QString::fromUtf8(name));
    if (!validFence) {
        zone.geofenceType = DepotGeofenceType::polygon;
        // Two vertices enclose no area, which makes this polygon invalid.
        zone.geofencePolygon = {{51.5, -0.12}, {51.501, -0.12}};
    }
    zone.active = active;
    zone.attendanceUse = use;
    return zone;
}

TEST(GeofenceConfigurationValidator, ListsEveryProblemInOrder)
{
    Company off = configuredCompany();
    off.attendanceEnabled = false;
    off.geofenceEnabled = false;
    Depot inactive = configuredDepot();
    inactive.active = false;
    Depot manual = configuredDepot();
    manual.automaticAttendanceEnabled = false;
    Depot nowhere = configuredDepot();
    // Zero for both coordinates counts as no position, so the legacy fence is invalid although the
    // radius is still 150.
    nowhere.latitude = 0;
    nowhere.longitude = 0;

    struct Case
    {
        const char *name;
        Company company;
        Depot depot;
        QList<DepotVerificationZone> zones;
        QStringList expected;
    };
    const Case cases[] = {
        {"a valid circle and no zones", configuredCompany(), configuredDepot(), {}, {}},
        {"company switches first, then the depot",
         off,
         inactive,
         {},
         {"Company attendance is disabled.", "Company geofence attendance is disabled.",
          "Depot is inactive."}},
        {"automatic attendance off",
         configuredCompany(),
         manual,
         {},
         {"Automatic attendance is disabled for this depot."}},
        {"an invalid zone is named; the invalid legacy fence is not examined",
         configuredCompany(),
         nowhere,
         {zone("Back gate", false), zone("Yard", true)},
         {"Zone \"Back gate\" has an invalid geofence."}},
        {"only inactive zones and a depot at (0, 0)",
         configuredCompany(),
         nowhere,
         {zone("Old gate", true, false)},
         {"No active verification zones and no valid legacy depot geofence."}},
        {"a clock-out zone alone is enough",
         configuredCompany(),
         nowhere,
         {zone("Exit", true, true, AttendanceBoundaryUse::clockOut)},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // List equality compares order as well as text, so a reordered check fails here.
        EXPECT_EQ(GeofenceConfigurationValidator::validate(c.company, c.depot, c.zones),
                  c.expected);
    }
}

} // namespace
