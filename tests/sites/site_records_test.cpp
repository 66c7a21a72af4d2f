/*
 * Checks the plain site records: how enumerations are read from text, how a depot or a clock-out
 * zone is turned into a verification zone, and what copyWith() changes. polygonDepot() supplies a
 * fully filled depot, and the tests compare the derived records with it field by field. None of
 * this needs a backend or a session. The conversions return independent values, so a later change
 * to the source must not reach the result.
 */
#include <gtest/gtest.h>

#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/job_clock_out_zone.h"

namespace site_records_test {

namespace {

TEST(SiteRecords, EnumerationsParseExactNamesOnly)
{
    const struct
    {
        std::optional<QString> text;
        DepotGeofenceType expected;
    } types[] = {
        {QStringLiteral("polygon"), DepotGeofenceType::polygon},
        {QStringLiteral("Polygon"), DepotGeofenceType::radius},
        {QStringLiteral("circle"), DepotGeofenceType::radius},
        {QString(), DepotGeofenceType::radius},
        {std::nullopt, DepotGeofenceType::radius},
    };
    for (const auto &c : types) {
        // The placeholder keeps the trace readable for the case without a value, where reading the
        // optional directly would throw or be undefined.
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(depotGeofenceTypeFromString(c.text), c.expected);
    }
    EXPECT_EQ(depotVerificationModeFromString(QStringLiteral("anyVerifiedMethod")),
              DepotVerificationMode::anyVerifiedMethod);
    EXPECT_EQ(depotVerificationModeFromString(QStringLiteral("bluetoothOnly")),
              DepotVerificationMode::geofenceOnly)
        << "legacy names are the depot row reader's";
    EXPECT_EQ(depotVerificationModeName(DepotVerificationMode::geofenceAndBluetooth),
              "geofenceAndBluetooth");
}

Depot polygonDepot()
{
    Depot depot;
    depot.id = QStringLiteral("depot-1");
    depot.companyId = QStringLiteral("company-1");
    depot.name = QStringLiteral("North yard");
    depot.latitude = 51.5;
    depot.longitude = -0.12;
    depot.geofenceType = DepotGeofenceType::polygon;
    depot.geofenceRadiusMetres = 80;
    depot.geofencePolygon = {{51.5, -0.12}, {51.501, -0.12}, {51.501, -0.119}};
    depot.geofenceToleranceMetres = 12;
    depot.verificationMode = DepotVerificationMode::geofenceOrBluetooth;
    depot.bluetoothVerificationEnabled = true;
    depot.depotDeviceVerificationEnabled = true;
    // The depot is inactive so that a copied flag can be told apart from one that is set afresh,
    // both in the template zone and in copyWith().
    depot.active = false;
    return depot;
}

TEST(SiteRecords, ATemplateZoneCopiesTheDepotsFenceAndOwnsItsVertices)
{
    Depot depot = polygonDepot();
    const DepotVerificationZone zone = DepotVerificationZone::fromDepotTemplate(
        depot, QStringLiteral("Main verification zone"), 3);
    // The vertex is added after the zone was made. QList shares its data between copies until one
    // is changed, so this append must detach the depot's list and leave three vertices in the
    // zone.
    depot.geofencePolygon.append({51.4995, -0.1195});

    EXPECT_TRUE(zone.id.isEmpty());
    EXPECT_EQ(zone.companyId, "company-1");
    EXPECT_EQ(zone.depotId, "depot-1");
    EXPECT_EQ(zone.name, "Main verification zone");
    EXPECT_EQ(zone.geofenceType, DepotGeofenceType::polygon);
    EXPECT_EQ(zone.geofenceRadiusMetres, 80);
    EXPECT_EQ(zone.geofencePolygon.size(), 3) << "the depot's later change does not show";
    EXPECT_EQ(zone.geofenceToleranceMetres, 12);
    EXPECT_EQ(zone.verificationMode, DepotVerificationMode::geofenceOrBluetooth);
    EXPECT_TRUE(zone.bluetoothVerificationEnabled);
    EXPECT_TRUE(zone.depotDeviceVerificationEnabled);
    // The capabilities list holds just "gps" although both the Bluetooth and the depot device
    // switches were copied as on; it does not follow them.
    EXPECT_EQ(zone.verificationCapabilities, QStringList{"gps"});
    EXPECT_EQ(zone.attendanceUse, AttendanceBoundaryUse::both);
    EXPECT_TRUE(zone.active) << "a template zone is active even for an inactive depot";
    EXPECT_EQ(zone.sortOrder, 3);
    EXPECT_FALSE(zone.createdAt.has_value());
    EXPECT_EQ(zone.boundaryTypeLabel(), "Custom shape");
    EXPECT_EQ(DepotVerificationZone{}.boundaryTypeLabel(), "Circle");
}

TEST(SiteRecords, AClockOutZoneViewedAsAVerificationZone)
{
    JobClockOutZone finish;
    finish.id = QStringLiteral("zone-9");
    finish.companyId = QStringLiteral("company-1");
    finish.name = QStringLiteral("Harbour gate");
    finish.geofenceType = DepotGeofenceType::polygon;
    finish.geofencePolygon = polygonDepot().geofencePolygon;
    finish.active = false;

    const DepotVerificationZone zone = finish.asVerificationZone();
    EXPECT_EQ(zone.id, "zone-9");
    // The clock-out zone's own id fills both id and depotId, so depotId in such a view must not be
    // used to look up a depot.
    EXPECT_EQ(zone.depotId, "zone-9");
    EXPECT_FALSE(zone.active);
    EXPECT_EQ(zone.geofencePolygon, finish.geofencePolygon);
    // The remaining fields take fixed values: geofence as the one method, Bluetooth off, both
    // attendance uses and sort order 0. The active flag is different, as it is carried over.
    EXPECT_EQ(zone.verificationMode, DepotVerificationMode::geofenceOnly);
    EXPECT_FALSE(zone.bluetoothVerificationEnabled);
    EXPECT_EQ(zone.attendanceUse, AttendanceBoundaryUse::both);
    EXPECT_EQ(zone.sortOrder, 0);
}

TEST(SiteRecords, CopiesChangeOnlyTheirOwnFields)
{
    const Depot depot = polygonDepot();
    // Fields left out of the initialiser keep the depot's value, so one flag can change without
    // restating the rest.
    const Depot reactivated = depot.copyWith({.active = true});
    EXPECT_TRUE(reactivated.active);
    EXPECT_EQ(reactivated.id, depot.id);
    EXPECT_EQ(reactivated.companyId, depot.companyId);
    EXPECT_EQ(reactivated.geofencePolygon, depot.geofencePolygon);
    EXPECT_EQ(reactivated.geofenceToleranceMetres, depot.geofenceToleranceMetres);
    // An empty id is a value, not an omission: it clears the id, while the unmentioned active flag
    // keeps its false. The argument therefore has to tell "not given" from "given as empty or
    // false".
    const Depot stamped = depot.copyWith({.id = QString(), .companyId = QStringLiteral("c-2")});
    EXPECT_TRUE(stamped.id.isEmpty());
    EXPECT_EQ(stamped.companyId, "c-2");
    EXPECT_FALSE(stamped.active);

    const DepotVerificationZone zone
        = DepotVerificationZone::fromDepotTemplate(depot, QStringLiteral("Yard"));
    EXPECT_EQ(zone.copyWith({.id = QStringLiteral("z-1"), .active = false}).name, "Yard");
    JobClockOutZone finish;
    finish.name = QStringLiteral("Gate");
    const JobClockOutZone copied = finish.copyWith({.id = QStringLiteral("j-1")});
    EXPECT_EQ(copied.id, "j-1");
    EXPECT_EQ(copied.name, "Gate");
}

} // namespace

} // namespace site_records_test
