/*
 * These tests pin down how SupabaseRowMappers turns database rows into depots, verification zones
 * and clock-out zones, and back into rows. Most reading tests begin with a row of bare ids and add
 * one column through with(), so a result can be traced to that column. Depots and zones are often
 * tested side by side because they treat the same odd value differently. The writing tests check
 * key names, key order and null handling, and a round trip joins both directions. A last test
 * reads the demo seed's rows with each mapper.
 */
#include <functional>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "sites/depot_rows.h"
#include "support/backend/demo_seed_rows.h"
#include "support/expect_error.h"
#include "support/json_rows.h"

namespace {

using testsupport::with;

const QString kCompany = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");

// Keys are returned in the order the object yields them. The expected lists aren't alphabetical,
// so the comparison depends on Json keeping the order of insertion.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &[key, value] : object.items())
        keys << QString::fromStdString(key);
    return keys;
}

// This is the smallest row the depot reader accepts, as it fails when the company id is empty.
Json depotIds()
{
    return Json{{"id", "d-1"}, {"company_id", "c-1"}};
}

// Zones need a depot id as well, so their smallest row has three ids.
Json zoneIds()
{
    return Json{{"id", "z-1"}, {"company_id", "c-1"}, {"depot_id", "d-1"}};
}

TEST(DepotRows, ADepotRowWithOnlyItsIdsReadsTheDefaults)
{
    const Depot depot = SupabaseRowMappers::depotFromRow(depotIds());
    EXPECT_EQ(depot.id, "d-1");
    EXPECT_EQ(depot.companyId, "c-1");
    EXPECT_TRUE(depot.name.isEmpty());
    EXPECT_TRUE(depot.addressLabel.isEmpty());
    EXPECT_EQ(depot.latitude, 0);
    EXPECT_EQ(depot.longitude, 0);
    EXPECT_EQ(depot.geofenceType, DepotGeofenceType::radius);
    EXPECT_EQ(depot.geofenceRadiusMetres, 150);
    EXPECT_EQ(depot.geofenceToleranceMetres, 20);
    EXPECT_TRUE(depot.geofencePolygon.isEmpty());
    EXPECT_EQ(depot.attendanceGraceMinutes, 10);
    // Used as conditions, the optionals report whether they hold a value, not what it is. A
    // default of 0 minutes would therefore fail here, because an unset window must stay distinct
    // from a window of zero.
    EXPECT_FALSE(depot.clockInEarlyMinutes || depot.clockInLateMinutes || depot.clockOutEarlyMinutes
                 || depot.clockOutLateMinutes);
    EXPECT_FALSE(depot.automaticAttendanceEnabled);
    // Three of the defaults checked here are not the zero value: this flag, the active flag and
    // the grace time of 10 minutes. A row without these columns must not switch them off.
    EXPECT_TRUE(depot.requireGeofenceForAutomaticCheckIn);
    EXPECT_FALSE(depot.bluetoothVerificationEnabled);
    EXPECT_FALSE(depot.depotDeviceVerificationEnabled);
    EXPECT_EQ(depot.verificationMode, DepotVerificationMode::geofenceOnly);
    EXPECT_TRUE(depot.active);
    EXPECT_FALSE(depot.createdAt || depot.updatedAt);
}

TEST(DepotRows, DepotVerificationModesKeepTheirLegacyNamesZonesDoNot)
{
    // Each value is read by both mappers. "bluetoothOnly" gives geofenceOrBluetooth for a depot,
    // but a zone doesn't know the name and falls back to geofenceOnly. "AnyVerifiedMethod" with a
    // capital A fails to match in either, so names are compared with regard to case.
    const struct
    {
        Json value;
        DepotVerificationMode depot;
        DepotVerificationMode zone;
    } cases[] = {
        {"geofenceAndBluetooth", DepotVerificationMode::geofenceAndBluetooth,
         DepotVerificationMode::geofenceAndBluetooth},
        {"bluetoothOnly", DepotVerificationMode::geofenceOrBluetooth,
         DepotVerificationMode::geofenceOnly},
        {"combined", DepotVerificationMode::geofenceOrBluetooth,
         DepotVerificationMode::geofenceOnly},
        {"depotDevice", DepotVerificationMode::anyVerifiedMethod,
         DepotVerificationMode::geofenceOnly},
        {"AnyVerifiedMethod", DepotVerificationMode::geofenceOnly,
         DepotVerificationMode::geofenceOnly},
        {nullptr, DepotVerificationMode::geofenceOnly, DepotVerificationMode::geofenceOnly},
    };
    for (const auto &c : cases) {
        // dump() can print text and null alike, so the null row gets a readable trace as well.
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(SupabaseRowMappers::depotFromRow(with(depotIds(), "verification_mode", c.value))
                      .verificationMode,
                  c.depot);
        EXPECT_EQ(SupabaseRowMappers::depotVerificationZoneFromRow(
                      with(zoneIds(), "verification_mode", c.value))
                      .verificationMode,
                  c.zone);
    }
}

TEST(DepotRows, ZoneColumnsFallBackAsStored)
{
    using Check = std::function<void(const DepotVerificationZone &)>;
    // Each row brings its own check because the rows look at different fields. The captureless
    // lambdas are held in std::function and receive the zone read from that row.
    const struct
    {
        const char *name;
        Json row;
        Check check;
    } cases[] = {
        {"radius from radius_metres", with(zoneIds(), "radius_metres", 200),
         [](const DepotVerificationZone &z) { EXPECT_EQ(z.geofenceRadiusMetres, 200); }},
        {"geofence_radius_metres wins",
         with(with(zoneIds(), "radius_metres", 200), "geofence_radius_metres", "175.5"),
         [](const DepotVerificationZone &z) { EXPECT_EQ(z.geofenceRadiusMetres, 175.5); }},
        {"neither radius", zoneIds(),
         [](const DepotVerificationZone &z) { EXPECT_EQ(z.geofenceRadiusMetres, 150); }},
        {"an empty capability array stays empty",
         with(zoneIds(), "verification_capabilities", Json::array()),
         [](const DepotVerificationZone &z) { EXPECT_TRUE(z.verificationCapabilities.isEmpty()); }},
        {"null capabilities read gps", with(zoneIds(), "verification_capabilities", nullptr),
         [](const DepotVerificationZone &z) {
             // Null and an empty array are different: null stands for not set and reads as GPS,
             // while the empty array in the row above is kept as a choice of no capability.
             EXPECT_EQ(z.verificationCapabilities, QStringList{"gps"});
         }},
        {"capabilities in text form", with(zoneIds(), "verification_capabilities", {"ble", 2}),
         [](const DepotVerificationZone &z) {
             // Entries that aren't text are converted rather than dropped or refused, so the
             // number 2 becomes "2".
             EXPECT_EQ(z.verificationCapabilities, (QStringList{"ble", "2"}));
         }},
        {"use clock_in", with(zoneIds(), "attendance_use", "clock_in"),
         [](const DepotVerificationZone &z) {
             EXPECT_EQ(z.attendanceUse, AttendanceBoundaryUse::clockIn);
         }},
        {"use in capitals reads both", with(zoneIds(), "attendance_use", "CLOCK_IN"),
         [](const DepotVerificationZone &z) {
             // Text that matches no known use, here because of its capitals, widens to both
             // instead of failing. A value that is no text at all is an error, as the array
             // further down shows.
             EXPECT_EQ(z.attendanceUse, AttendanceBoundaryUse::both);
         }},
        {"a geofence type that is no text is a circle", with(zoneIds(), "geofence_type", 1),
         [](const DepotVerificationZone &z) {
             // Zones are lenient about this column and read the number 1 as a circle. The depot
             // reader throws for a boolean in the same column.
             EXPECT_EQ(z.geofenceType, DepotGeofenceType::radius);
         }},
        {"flags and order", with(with(zoneIds(), "active", "false"), "sort_order", "4"),
         [](const DepotVerificationZone &z) {
             // Flags and numbers may arrive as text: "false" must become false, not true for being
             // non-empty, and "4" must become 4.
             EXPECT_FALSE(z.active);
             EXPECT_EQ(z.sortOrder, 4);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(SupabaseRowMappers::depotVerificationZoneFromRow(c.row));
    }
}

TEST(DepotRows, MissingIdsAndMistypedTextFailTheRead)
{
    // An empty id counts as missing, and so does the null depot id in the next check. Both give a
    // state error whose text lists all the ids required.
    testsupport::expectStateError(
        [] { SupabaseRowMappers::depotFromRow(with(depotIds(), "company_id", "")); },
        "Depot id/company_id is missing.");
    testsupport::expectStateError(
        [] {
            SupabaseRowMappers::depotVerificationZoneFromRow(with(zoneIds(), "depot_id", nullptr));
        },
        "Verification zone id/company_id/depot_id is missing.");
    // A value of the wrong type raises TypeError, a different class from the missing-id error.
    EXPECT_THROW(SupabaseRowMappers::depotFromRow(with(depotIds(), "name", 7)),
                 platform::TypeError);
    EXPECT_THROW(SupabaseRowMappers::depotFromRow(with(depotIds(), "geofence_type", true)),
                 platform::TypeError);
    EXPECT_THROW(SupabaseRowMappers::depotVerificationZoneFromRow(
                     with(zoneIds(), "attendance_use", Json::array())),
                 platform::TypeError);

    // Clock-out zones have no required ids: an empty object is read without an error and gives
    // empty ids with the usual defaults.
    const JobClockOutZone finish = SupabaseRowMappers::jobClockOutZoneFromRow(Json::object());
    EXPECT_TRUE(finish.id.isEmpty());
    EXPECT_TRUE(finish.companyId.isEmpty());
    EXPECT_EQ(finish.geofenceRadiusMetres, 150);
    EXPECT_TRUE(finish.active);
}

TEST(DepotRows, WritersSendTheirKeysInOrderForTheGivenWorkplace)
{
    Depot depot;
    // The record names another company on purpose. The writer must take the company from its
    // second argument, so a record can't choose where it is stored.
    depot.companyId = QStringLiteral("someone-else");
    depot.name = QStringLiteral("  North yard ");
    depot.clockOutLateMinutes = 90;
    const Json depotRow = SupabaseRowMappers::depotToRow(depot, kCompany);
    // The list is exact, so an added, missing or moved key fails. There is no "id" or "updated_at"
    // in it, which leaves both to the caller.
    EXPECT_EQ(keysOf(depotRow),
              (QStringList{"company_id",
                           "name",
                           "address_label",
                           "latitude",
                           "longitude",
                           "geofence_type",
                           "geofence_radius_metres",
                           "geofence_polygon",
                           "geofence_tolerance_metres",
                           "attendance_grace_minutes",
                           "clock_in_early_minutes",
                           "clock_in_late_minutes",
                           "clock_out_early_minutes",
                           "clock_out_late_minutes",
                           "automatic_attendance_enabled",
                           "require_geofence_for_automatic_check_in",
                           "bluetooth_verification_enabled",
                           "depot_device_verification_enabled",
                           "verification_mode",
                           "is_active"}));
    EXPECT_EQ(depotRow["company_id"], kCompany.toStdString());
    EXPECT_EQ(depotRow["name"], "North yard");
    EXPECT_TRUE(depotRow["geofence_polygon"].is_null()) << "a circle depot writes null";
    // An unset window is written as null and its key stays in the row, so the set of keys is the
    // same for every depot.
    EXPECT_TRUE(depotRow["clock_in_early_minutes"].is_null());
    EXPECT_EQ(depotRow["clock_out_late_minutes"], 90);
    EXPECT_EQ(depotRow["geofence_type"], "radius");
    EXPECT_EQ(depotRow["verification_mode"], "geofenceOnly");

    DepotVerificationZone zone;
    zone.depotId = QStringLiteral("d-1");
    const Json zoneRow = SupabaseRowMappers::depotVerificationZoneToRow(zone, kCompany);
    // The radius appears under two keys, radius_metres and geofence_radius_metres. The reader
    // prefers the second when both are present.
    EXPECT_EQ(keysOf(zoneRow),
              (QStringList{"company_id", "depot_id", "name", "latitude", "longitude",
                           "radius_metres", "geofence_type", "geofence_radius_metres",
                           "geofence_polygon", "geofence_tolerance_metres", "verification_mode",
                           "bluetooth_verification_enabled", "depot_device_verification_enabled",
                           "verification_capabilities", "attendance_use", "active", "sort_order"}));
    EXPECT_EQ(zoneRow["geofence_polygon"], Json::array()) << "a circle zone writes []";
    EXPECT_EQ(zoneRow["verification_capabilities"], Json::array({"gps"}));
    EXPECT_EQ(zoneRow["attendance_use"], "both");

    JobClockOutZone finish;
    // A clock-out zone without a shape writes null for its polygon, as a depot does, and not the
    // empty array used by a verification zone.
    const Json finishRow = SupabaseRowMappers::jobClockOutZoneToRow(finish, kCompany);
    EXPECT_EQ(keysOf(finishRow),
              (QStringList{"company_id", "name", "latitude", "longitude", "geofence_type",
                           "geofence_radius_metres", "geofence_polygon",
                           "geofence_tolerance_metres", "active"}));
    EXPECT_TRUE(finishRow["geofence_polygon"].is_null());
}

TEST(DepotRows, AZoneRadiusIsWrittenRoundedHalfAwayFromZeroBesideTheExactOne)
{
    // The first two rows separate the rounding rule from its alternatives: 150.5 would give 150 if
    // halves went to even, and 149.5 would give 149 if they were cut off. 150.49 stays below the
    // half and goes down, and 0.5 goes up to 1. The halves are exact in binary, so no stored error
    // blurs the result.
    const struct
    {
        double radius;
        qint64 rounded;
    } cases[] = {{150.5, 151}, {149.5, 150}, {150.49, 150}, {0.5, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.radius);
        DepotVerificationZone zone;
        zone.geofenceRadiusMetres = c.radius;
        const Json row = SupabaseRowMappers::depotVerificationZoneToRow(zone, kCompany);
        // The type is checked first because get() would also convert a decimal such as 151.0
        // without complaint.
        EXPECT_TRUE(row["radius_metres"].is_number_integer());
        EXPECT_EQ(row["radius_metres"].get<qint64>(), c.rounded);
        // The second column must keep the fraction, or a zone of 150.5 metres would change its
        // size when it is read back.
        EXPECT_EQ(row["geofence_radius_metres"].get<double>(), c.radius);
    }
}

TEST(DepotRows, APolygonZoneRoundTripsThroughItsRow)
{
    DepotVerificationZone zone;
    zone.depotId = QStringLiteral("d-1");
    // The spaces are removed on writing, so the name read back is "Gate" and not the text set
    // here.
    zone.name = QStringLiteral(" Gate ");
    zone.geofenceType = DepotGeofenceType::polygon;
    zone.geofencePolygon = {{51.5, -0.12}, {51.501, -0.12}, {51.501, -0.119}};
    zone.attendanceUse = AttendanceBoundaryUse::clockOut;
    zone.sortOrder = 2;
    Json row = SupabaseRowMappers::depotVerificationZoneToRow(zone, kCompany);
    // The writer leaves the id out, but the reader refuses a row without one, so the test adds it
    // as a stored row would have it.
    row["id"] = "z-1";

    const DepotVerificationZone read = SupabaseRowMappers::depotVerificationZoneFromRow(row);
    EXPECT_EQ(read.companyId, kCompany);
    EXPECT_EQ(read.name, "Gate");
    EXPECT_EQ(read.geofenceType, DepotGeofenceType::polygon);
    // The corners are compared for exact equality, so the trip through Json may neither round the
    // coordinates nor change their order.
    EXPECT_EQ(read.geofencePolygon, zone.geofencePolygon);
    EXPECT_EQ(read.attendanceUse, AttendanceBoundaryUse::clockOut);
    EXPECT_EQ(read.sortOrder, 2);
}

} // namespace

namespace {

// The rows the demo's seed lays, as the local backend serves them to the app: every one reads.
TEST(DepotRecordedRows, EveryRowTheDemoSeedLaysReads)
{
    // Each table name is paired with the mapper for its rows, and the table text also serves as
    // the trace. A new kind of zone row needs an entry of its own here to be covered.
    const struct
    {
        const char *table;
        // The mapped value is discarded, because this test is about rows that make a mapper throw
        // and not about the fields they yield.
        std::function<void(const Json &)> read;
    } tables[] = {
        {"depots", [](const Json &row) { SupabaseRowMappers::depotFromRow(row); }},
        {"depot_verification_zones",
         [](const Json &row) { SupabaseRowMappers::depotVerificationZoneFromRow(row); }},
        {"job_clock_out_zones",
         [](const Json &row) { SupabaseRowMappers::jobClockOutZoneFromRow(row); }},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        testsupport::expectEveryDemoRowReads(QString::fromLatin1(t.table), t.read);
    }
}

} // namespace
