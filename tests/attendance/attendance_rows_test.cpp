/*
 * Checks how attendance and presence rows, held as JSON, turn into records. Most tests start from
 * a row with just the required ids, add or replace columns through the JSON helpers, and compare
 * the fields that come back. Where a missing value falls back to the current time, the clock is
 * pinned before the read so the default can be compared exactly. Rejected rows come in two kinds:
 * a missing id raises a state error with a fixed message, and a value of the wrong JSON type
 * raises a type error. The last suite runs the attendance mapper over the demo's seeded rows.
 */
#include <functional>
#include <gtest/gtest.h>

#include "attendance/attendance_rows.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "sites/geo_coordinate.h"
#include "support/backend/demo_seed_rows.h"
#include "support/expect_error.h"
#include "support/json_rows.h"

namespace attendance_rows_test {

namespace {

using SupabaseRowMappers::attendanceFromRow;
using testsupport::with;

// Noon differs from all the times written in the rows below, so a field equal to it can only have
// come from the clock.
const platform::DateTime kNow = platform::DateTime::utc(2026, 12, 15, 12);

// The ids the mapper insists on. A test further down blanks them one at a time and expects each
// read to fail, so other rows must build on this one.
Json attendanceIds()
{
    return Json{{"shift_id", "s-1"}, {"company_id", "c-1"}, {"driver_id", "u-1"}};
}

TEST(AttendanceRows, ARowWithOnlyItsIdsReadsAsExpectedNow)
{
    // Both scheduled times are absent from the row and fall back to the clock, so it has to be
    // fixed before the read.
    platform::Clock::setFixedNow(kNow);
    const AttendanceRecord record = attendanceFromRow(attendanceIds());
    // The row has no id column: the record takes the shift's id as its own, which is why both
    // fields read s-1.
    EXPECT_EQ(record.id, "s-1");
    EXPECT_EQ(record.shiftId, "s-1");
    EXPECT_TRUE(record.driverNameSnapshot.isEmpty());
    EXPECT_EQ(record.scheduledStart, kNow);
    EXPECT_EQ(record.scheduledEnd, kNow);
    EXPECT_EQ(record.status, AttendanceStatus::expected);
    // An optional counts as true when it holds a value, so one expectation covers both methods
    // being empty.
    EXPECT_FALSE(record.checkInMethod || record.checkOutMethod);
    EXPECT_FALSE(record.startLocation || record.endLocation);
    EXPECT_FALSE(record.overtimeStatus.has_value());
    EXPECT_FALSE(record.officeAdjusted);
    EXPECT_EQ(record.breakMinutes, 0);
    EXPECT_TRUE(record.evidenceIds.isEmpty());
}

TEST(AttendanceRows, ReadsAFullRow)
{
    Json row = attendanceIds();
    // Some values arrive in another JSON type than their field: the number 12 reads as the text
    // "12", the text "true" as a flag and the text "30" as 30 minutes.
    row.update(Json{{"driver_name_snapshot", "Amy Driver"},
                    {"depot_id", "d-1"},
                    {"depot_name_snapshot", "North yard"},
                    {"scheduled_start", "2026-12-15T08:00:00+01:00"},
                    {"scheduled_end", "2026-12-15T16:00:00Z"},
                    {"actual_start", "2026-12-15T07:05:00Z"},
                    {"status", "late"},
                    {"check_in_method", "geofence"},
                    {"check_out_method", "depot_device"},
                    {"overtime_status", "pending"},
                    {"overtime_requested_end", "2026-12-15T17:00:00Z"},
                    {"overtime_decided_by", 12},
                    {"office_adjusted", "true"},
                    {"break_minutes", "30"},
                    {"evidence_ids", {"e-1", "", nullptr, "e-2"}}});
    const AttendanceRecord record = attendanceFromRow(row);
    EXPECT_EQ(record.driverNameSnapshot, "Amy Driver");
    EXPECT_EQ(record.depotId, "d-1");
    // The offset in the text is applied: 08:00 at +01:00 is 07:00 UTC.
    EXPECT_EQ(record.scheduledStart, platform::DateTime::utc(2026, 12, 15, 7));
    EXPECT_EQ(record.actualStart, platform::DateTime::utc(2026, 12, 15, 7, 5));
    EXPECT_EQ(record.status, AttendanceStatus::late);
    EXPECT_EQ(record.checkInMethod, AttendanceMethod::geofence);
    // A method text the mapper does not know gives unknown and leaves the rest of the row
    // readable. A method that is not text at all throws instead, as the mistyped rows below show.
    EXPECT_EQ(record.checkOutMethod, AttendanceMethod::unknown);
    EXPECT_EQ(record.overtimeStatus, OvertimeStatus::pending);
    EXPECT_EQ(record.overtimeRequestedEnd, platform::DateTime::utc(2026, 12, 15, 17));
    EXPECT_EQ(record.overtimeDecidedBy, "12");
    EXPECT_TRUE(record.officeAdjusted);
    EXPECT_EQ(record.breakMinutes, 30);
    // The empty string and the null are dropped from the list, and the remaining ids keep their
    // order.
    EXPECT_EQ(record.evidenceIds, (QStringList{"e-1", "e-2"}));
}

// A location object decides when it holds a usable pair of coordinates; otherwise the separate
// columns do, and they too need both latitude and longitude. With half a pair there is no location
// at all.
TEST(AttendanceRows, PositionsComeFromAnObjectOrFromSeparateColumns)
{
    platform::Clock::setFixedNow(kNow);
    const platform::DateTime clockIn = platform::DateTime::utc(2026, 12, 15, 7, 5);
    const Json started = with(attendanceIds(), "actual_start", "2026-12-15T07:05:00Z");
    struct Case
    {
        const char *name;
        Json row;
        // When this is empty the location must be absent, and the remaining expected values are
        // not compared.
        std::optional<GeoCoordinate> position;
        double accuracy;
        // Must be set wherever a position is, because the loop dereferences it. The object's own
        // time comes first (07:04), then the clock-in time (07:05), and the pinned clock (12:00)
        // when the row has neither.
        std::optional<platform::DateTime> capturedAt;
        std::optional<QString> source;
    };
    const Case cases[] = {
        {"separate numeric columns",
         with(with(with(started, "start_latitude", 51.5), "start_longitude", -1.2),
              "start_accuracy_metres", 8),
         GeoCoordinate{51.5, -1.2}, 8, clockIn, std::nullopt},
        {"separate numeric text, no accuracy, no clock-in time",
         with(with(attendanceIds(), "start_latitude", "51.5"), "start_longitude", "-1.2"),
         GeoCoordinate{51.5, -1.2}, 0, kNow, std::nullopt},
        {"a location object",
         with(started, "start_location",
              Json{{"latitude", 52},
                   {"longitude", 1},
                   {"accuracyMetres", 4},
                   {"capturedAt", "2026-12-15T07:04:00Z"},
                   {"source", "gps"}}),
         GeoCoordinate{52, 1}, 4, platform::DateTime::utc(2026, 12, 15, 7, 4),
         QStringLiteral("gps")},
        {"lat and lng only, although the columns are empty",
         with(started, "start_location", Json{{"lat", 52}, {"lng", 1}, {"accuracy_metres", 3}}),
         GeoCoordinate{52, 1}, 3, clockIn, std::nullopt},
        {"snake-case capture time",
         with(started, "start_location",
              Json{{"lat", 52}, {"lng", 1}, {"captured_at", "2026-12-15T07:03:00Z"}}),
         GeoCoordinate{52, 1}, 0, platform::DateTime::utc(2026, 12, 15, 7, 3), std::nullopt},
        {"lon is no alias: the columns decide",
         with(with(with(started, "start_location", Json{{"lat", 52}, {"lon", 1}}), "start_latitude",
                   50),
              "start_longitude", 2),
         GeoCoordinate{50, 2}, 0, clockIn, std::nullopt},
        {"lon is no alias and no columns",
         with(started, "start_location", Json{{"lat", 52}, {"lon", 1}}), std::nullopt, 0,
         std::nullopt, std::nullopt},
        {"one coordinate only", with(started, "start_latitude", 51.5), std::nullopt, 0,
         std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<GeoLocation> start = attendanceFromRow(c.row).startLocation;
        // A mismatch ends the test here, so past the next check both the location and the expected
        // position hold a value.
        ASSERT_EQ(start.has_value(), c.position.has_value());
        if (!start)
            continue;
        EXPECT_EQ((GeoCoordinate{start->latitude, start->longitude}), *c.position);
        EXPECT_EQ(start->accuracyMetres, c.accuracy);
        EXPECT_EQ(start->capturedAt.microsecondsSinceEpoch(),
                  c.capturedAt->microsecondsSinceEpoch());
        EXPECT_EQ(start->source, c.source);
    }

    // The end position uses its own columns and takes its capture time from actual_end. The
    // longitude of 0 counts as a real value, not as a missing one.
    const Json ended = with(
        with(with(attendanceIds(), "actual_end", "2026-12-15T16:10:00Z"), "end_latitude", 51),
        "end_longitude", 0);
    const AttendanceRecord record = attendanceFromRow(ended);
    ASSERT_TRUE(record.endLocation.has_value());
    EXPECT_EQ(record.endLocation->capturedAt, platform::DateTime::utc(2026, 12, 15, 16, 10));
    EXPECT_FALSE(record.startLocation.has_value());
}

TEST(AttendanceRows, MissingIdsAndMistypedValuesFailTheRead)
{
    for (const char *column : {"shift_id", "company_id", "driver_id"}) {
        SCOPED_TRACE(column);
        // An empty string counts as missing, and the message names all the id columns whichever
        // one is blank.
        testsupport::expectStateError([&] { attendanceFromRow(with(attendanceIds(), column, "")); },
                                      "Attendance shift_id/company_id/driver_id is missing.");
    }
    // Each row has valid ids and one value of the wrong type, either in a column or inside an
    // otherwise complete location object. None of them is skipped or replaced by a default: the
    // whole read fails.
    for (const Json &row :
         {with(attendanceIds(), "status", 3), with(attendanceIds(), "check_in_method", true),
          with(attendanceIds(), "start_location",
               Json{{"latitude", 1}, {"longitude", 2}, {"capturedAt", 5}}),
          with(attendanceIds(), "start_location", Json{{"lat", 1}, {"lng", 2}, {"source", 5}})}) {
        SCOPED_TRACE(row.dump());
        EXPECT_THROW(attendanceFromRow(row), platform::TypeError);
    }
}

TEST(PresenceRows, ReadsEvidenceWithItsDefaults)
{
    platform::Clock::setFixedNow(kNow);
    const Json ids{{"id", "e-1"}, {"company_id", "c-1"}, {"driver_id", "u-1"}, {"depot_id", "d-1"}};
    // With nothing but ids, evidence reads as manual, of medium confidence, unprocessed and
    // detected now.
    const PresenceEvidence bare = SupabaseRowMappers::presenceEvidenceFromRow(ids);
    EXPECT_EQ(bare.method, PresenceMethod::manual);
    EXPECT_EQ(bare.confidence, PresenceConfidence::medium);
    EXPECT_EQ(bare.detectedAt, kNow);
    EXPECT_FALSE(bare.processed);
    EXPECT_FALSE(bare.latitude.has_value());

    // Latitude comes as text and without a longitude, yet it is read: evidence takes the two
    // separately, unlike an attendance location, which needs the pair.
    Json full = ids;
    full.update(Json{{"shift_id", "s-1"},
                     {"method", "geofence"},
                     {"detected_at", "2026-12-15T06:58:00Z"},
                     {"latitude", "51.5"},
                     {"accuracy_metres", 9},
                     {"confidence", "high"},
                     {"source_event_id", "geofence_auto_s-1"},
                     {"processed", true}});
    const PresenceEvidence read = SupabaseRowMappers::presenceEvidenceFromRow(full);
    EXPECT_EQ(read.shiftId, "s-1");
    EXPECT_EQ(read.method, PresenceMethod::geofence);
    EXPECT_EQ(read.detectedAt, platform::DateTime::utc(2026, 12, 15, 6, 58));
    EXPECT_EQ(read.latitude, 51.5);
    EXPECT_EQ(read.confidence, PresenceConfidence::high);
    EXPECT_EQ(read.sourceEventId, "geofence_auto_s-1");
    EXPECT_TRUE(read.processed);

    // Here the column is removed rather than blanked, and the evidence also needs a depot id
    // besides its own, the company's and the driver's.
    testsupport::expectStateError(
        [&] { SupabaseRowMappers::presenceEvidenceFromRow(testsupport::without(ids, "depot_id")); },
        "PresenceEvidence id/company_id/driver_id/depot_id is missing.");
}

} // namespace

} // namespace attendance_rows_test

namespace {

// The rows the demo's seed lays, as the local backend serves them to the app: every one reads.
TEST(AttendanceRecordedRows, EveryRowTheDemoSeedLaysReads)
{
    const struct
    {
        const char *table;
        // The callback drops the record it reads, so an exception from the mapper is the only sign
        // of a bad row.
        std::function<void(const Json &)> read;
    } tables[] = {
        {"attendance", [](const Json &row) { SupabaseRowMappers::attendanceFromRow(row); }},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        // The table name serves both as the trace label and as the table whose rows are read, so
        // another table needs just one more entry above.
        testsupport::expectEveryDemoRowReads(QString::fromLatin1(t.table), t.read);
    }
}

} // namespace
