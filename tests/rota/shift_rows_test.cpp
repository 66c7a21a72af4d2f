/*
 * Checks the conversion between JSON table rows and the Shift and ShiftTemplate types in both
 * directions, along with the hour-and-minute text that templates store. Reading is lenient with
 * optional columns, which mostly fall back to defaults, but a missing id or a number in the notes
 * column ends in an exception. Writing normalises: the vehicle mode and list are made to agree,
 * and the non-working minutes come from the window. The tests compare plain values from literal
 * rows, except for one that fixes the clock and a last one that runs the readers over the demo's
 * seed rows.
 */
#include "rota/shift_rows.h"

#include <functional>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/backend/demo_seed_rows.h"
#include "support/expect_error.h"

using testsupport::stateErrorMessage;

using platform::Clock;
using platform::DateTime;
namespace rm = SupabaseRowMappers;

namespace {

// Returns the keys in the order the row iterates them. The order tests below depend on Json
// keeping insertion order: a container that sorted its keys would put depot_id before driver_id
// and fail them.
QStringList keysOf(const Json &row)
{
    QStringList keys;
    for (const auto &[key, value] : row.items()) {
        // The structured binding has to name both halves of the pair, so the half that is not
        // needed is marked as unused to keep the compiler quiet.
        Q_UNUSED(value);
        keys << QString::fromStdString(key);
    }
    return keys;
}

// A row with a value for nearly every column, with some deliberately awkward ones: a numeric
// depot_id, break_minutes as text, a blank entry among the vehicles, two spellings of the UTC
// zone, and a stored non_working_minutes that disagrees with its own window. Tests that change it
// work on their own copy.
Json fullShiftRow()
{
    return Json::parse(R"({
        "id": "s1", "company_id": "c1", "driver_id": "d1",
        "driver_name_snapshot": "Sam Reid",
        "depot_id": 17, "depot_name_snapshot": "North Yard",
        "scheduled_start": "2025-03-03T06:00:00Z", "scheduled_end": "2025-03-03T14:00:00+00:00",
        "break_minutes": "30",
        "non_working_start": "2025-03-03T10:00:00Z", "non_working_end": "2025-03-03T10:45:00Z",
        "non_working_minutes": 999,
        "kind": "timed", "standby_period": null, "status": "completed", "notes": "Early",
        "vehicle_assignment_mode": "pool", "assigned_vehicle_ids": ["v1", "", "v2"],
        "rota_week_id": "w1", "shift_template_id": "t1", "created_by": "u1",
        "created_at": "2025-03-01T09:00:00Z", "updated_at": "2025-03-02T09:00:00Z",
        "cancelled_at": null, "cancellation_reason": null
    })");
}

} // namespace

TEST(LocalTimeRows, ReadHourAndMinuteFromColonSeparatedText)
{
    struct Case
    {
        const char *name;
        Json value;
        // Empty means that no time could be read, which is different from a time of 00:00. "ab:cd"
        // has a colon and so counts as present, while "0630" has none and counts as absent.
        std::optional<TimeOfDay> want;
    } cases[] = {
        {"with seconds", "06:30:00", TimeOfDay{6, 30}},
        {"single digits", "6:5", TimeOfDay{6, 5}},
        {"fractions are ignored", "23:59:59.999", TimeOfDay{23, 59}},
        {"surrounding blanks", "  07:15  ", TimeOfDay{7, 15}},
        {"a zone is ignored", "08:45:00+01", TimeOfDay{8, 45}},
        {"no range check", "25:75", TimeOfDay{25, 75}},
        {"non-numbers read as zero but present", "ab:cd", TimeOfDay{0, 0}},
        {"an empty minute reads as zero", "7:", TimeOfDay{7, 0}},
        {"no colon reads as none", "0630", std::nullopt},
        {"a number has no colon", 630, std::nullopt},
        {"blank text", "   ", std::nullopt},
        {"empty text", "", std::nullopt},
        {"null", nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rm::parseOptionalLocalTime(c.value), c.want);
        // The plain parser has no way to report absence and gives midnight instead, so through it
        // "0630", null and "ab:cd" look the same. Code that must tell them apart needs the
        // optional parser.
        EXPECT_EQ(rm::parseLocalTime(c.value), c.want.value_or(TimeOfDay{0, 0}));
    }
}

TEST(LocalTimeRows, WriteTwoDigitHourAndMinuteWithZeroSeconds)
{
    EXPECT_EQ(rm::localTimeToPg(6, 5), QStringLiteral("06:05:00"));
    EXPECT_EQ(rm::localTimeToPg(0, 0), QStringLiteral("00:00:00"));
    EXPECT_EQ(rm::localTimeToPg(23, 59), QStringLiteral("23:59:00"));
    // Two digits are a minimum width and not a limit. An hour of 123 is written out whole, neither
    // cut nor refused, so the range has to be right before this call.
    EXPECT_EQ(rm::localTimeToPg(123, 5), QStringLiteral("123:05:00"));
}

TEST(ShiftRows, ReadEveryColumn)
{
    const Shift shift = rm::shiftFromRow(fullShiftRow());
    EXPECT_EQ(shift.id, QStringLiteral("s1"));
    EXPECT_EQ(shift.companyId, QStringLiteral("c1"));
    EXPECT_EQ(shift.driverId, QStringLiteral("d1"));
    EXPECT_EQ(shift.driverNameSnapshot, QStringLiteral("Sam Reid"));
    // The row holds the JSON number 17, and the reader turns it into text. An id column may
    // therefore be numeric in the table while the type keeps a string.
    EXPECT_EQ(shift.depotId, QStringLiteral("17"));
    EXPECT_EQ(shift.depotNameSnapshot, QStringLiteral("North Yard"));
    EXPECT_EQ(shift.scheduledStart, DateTime::utc(2025, 3, 3, 6));
    // This end time was written with +00:00 and the start with Z. Both are read as the same kind
    // of UTC instant.
    EXPECT_EQ(shift.scheduledEnd, DateTime::utc(2025, 3, 3, 14));
    EXPECT_EQ(shift.breakMinutes, 30);
    EXPECT_EQ(shift.nonWorkingMinutes(), 45); // computed, the stored 999 is not read
    EXPECT_EQ(shift.kind, ShiftKind::timed);
    EXPECT_EQ(shift.standbyPeriod, std::nullopt);
    EXPECT_EQ(shift.status, ShiftStatus::completed);
    EXPECT_EQ(shift.notes, QStringLiteral("Early"));
    // Kept as stored: normalising happens on writing.
    EXPECT_EQ(shift.vehicleAssignmentMode, VehicleAssignmentMode::pool);
    // The blank entry between v1 and v2 is dropped on reading and the order of the rest is kept.
    // The order matters, because writing keeps the first vehicle.
    EXPECT_EQ(shift.assignedVehicleIds, (QStringList{QStringLiteral("v1"), QStringLiteral("v2")}));
    EXPECT_EQ(shift.rotaWeekId, QStringLiteral("w1"));
    EXPECT_EQ(shift.shiftTemplateId, QStringLiteral("t1"));
    EXPECT_EQ(shift.createdBy, QStringLiteral("u1"));
    EXPECT_EQ(shift.createdAt, DateTime::utc(2025, 3, 1, 9));
    EXPECT_EQ(shift.updatedAt, DateTime::utc(2025, 3, 2, 9));
    EXPECT_EQ(shift.cancelledAt, std::nullopt);
    EXPECT_EQ(shift.cancellationReason, std::nullopt);
}

TEST(ShiftRows, MissingColumnsTakeTheirDefaults)
{
    const DateTime now = DateTime::utc(2025, 3, 3, 12, 34, 56);
    // A missing start or end is filled from the current time. Fixing the clock, down to the odd 34
    // minutes and 56 seconds, lets the test compare exactly instead of allowing for elapsed time.
    Clock::setFixedNow(now);
    const Shift shift = rm::shiftFromRow(
        Json::parse(R"({"id": "s1", "company_id": "c1", "driver_id": "d1", "break_minutes": "x",
                        "status": "Cancelled", "kind": "Standby", "standby_period": "night",
                        "assigned_vehicle_ids": "v1"})"));
    EXPECT_EQ(shift.scheduledStart, now);
    EXPECT_EQ(shift.scheduledEnd, now);
    EXPECT_EQ(shift.driverNameSnapshot, QString());
    EXPECT_EQ(shift.depotId, std::nullopt);
    // Text that is not a number gives 0 here, whereas "30" in the full row was converted.
    EXPECT_EQ(shift.breakMinutes, 0);
    // Names of enum values are matched by exact case: "Cancelled" is not recognised and reads as
    // scheduled, just as "Standby" reads as timed below. A misspelt status therefore brings a
    // shift back as a live one rather than failing.
    EXPECT_EQ(shift.status, ShiftStatus::scheduled);
    EXPECT_EQ(shift.kind, ShiftKind::timed);
    EXPECT_EQ(shift.standbyPeriod, std::nullopt);
    EXPECT_EQ(shift.vehicleAssignmentMode, VehicleAssignmentMode::none);
    // A bare string is not treated as a list of one: "v1" outside an array leaves the list empty.
    EXPECT_TRUE(shift.assignedVehicleIds.isEmpty());
}

// An absent key, a JSON null and an empty string are tried on a different id column in turn. They
// give the same message, which names the three columns together and so does not tell which of them
// was at fault.
TEST(ShiftRows, MissingIdsFailWithTheWholeColumnList)
{
    const char *rows[] = {
        R"({"company_id": "c1", "driver_id": "d1"})",
        R"({"id": "s1", "company_id": null, "driver_id": "d1"})",
        R"({"id": "s1", "company_id": "c1", "driver_id": ""})",
    };
    for (const char *row : rows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(stateErrorMessage([&] { rm::shiftFromRow(Json::parse(row)); }),
                  QStringLiteral("Shift id/company_id/driver_id is missing."));
    }
}

// A text column is strict about its type, unlike depot_id, where a number is accepted, and
// break_minutes, where unusable text becomes 0.
TEST(ShiftRows, TextColumnsOfAnotherKindFailTheRead)
{
    Json row = fullShiftRow();
    row["notes"] = 5;
    EXPECT_THROW(rm::shiftFromRow(row), platform::TypeError);
}

TEST(ShiftRows, WriteEveryKeyInOrderWithTheVehicleNormalised)
{
    const Shift shift = rm::shiftFromRow(fullShiftRow());
    // The company passed in is what gets written. The shift itself carries c1 from the row, and
    // the check on company_id below shows that the argument wins.
    const Json row = rm::shiftToRow(shift, QStringLiteral("scope-company"));
    // The exact list also fixes what is left out: id, created_at and updated_at are read from a
    // row but not written back. Adding a column to the writer means adding it here in the same
    // position.
    EXPECT_EQ(keysOf(row),
              QStringList({"company_id",
                           "driver_id",
                           "driver_name_snapshot",
                           "depot_id",
                           "depot_name_snapshot",
                           "rota_week_id",
                           "shift_template_id",
                           "scheduled_start",
                           "scheduled_end",
                           "break_minutes",
                           "non_working_minutes",
                           "non_working_start",
                           "non_working_end",
                           "kind",
                           "standby_period",
                           "standby_confirmed_at",
                           "status",
                           "notes",
                           "vehicle_assignment_mode",
                           "assigned_vehicle_ids",
                           "created_by",
                           "cancelled_at",
                           "cancellation_reason"}));
    EXPECT_EQ(row["company_id"], "scope-company");
    EXPECT_EQ(row["depot_id"], "17");
    // Instants are written in UTC with three decimals even when the fraction is zero, so the text
    // differs from the one that was read though the instant is the same.
    EXPECT_EQ(row["scheduled_start"], "2025-03-03T06:00:00.000Z");
    EXPECT_EQ(row["break_minutes"], 30);
    EXPECT_EQ(row["non_working_minutes"], 45);
    EXPECT_EQ(row["non_working_start"], "2025-03-03T10:00:00.000Z");
    EXPECT_EQ(row["kind"], "timed");
    EXPECT_TRUE(row["standby_period"].is_null());
    EXPECT_TRUE(row["standby_confirmed_at"].is_null());
    EXPECT_EQ(row["status"], "completed");
    // The shift was read as pool with v1 and v2. Writing turns that into fixed and keeps the first
    // vehicle alone, so a read followed by a write does not give back the same assignment.
    EXPECT_EQ(row["vehicle_assignment_mode"], "fixed");
    EXPECT_EQ(row["assigned_vehicle_ids"], Json::parse(R"(["v1"])"));
    EXPECT_TRUE(row["cancelled_at"].is_null());
    EXPECT_TRUE(row["cancellation_reason"].is_null());
}

TEST(ShiftRows, WriteStandbyAndCancellationFields)
{
    Shift shift;
    shift.driverId = QStringLiteral("d1");
    shift.scheduledStart = DateTime::utc(2025, 3, 3, 6);
    shift.scheduledEnd = DateTime::utc(2025, 3, 3, 12);
    shift.kind = ShiftKind::standby;
    shift.standbyPeriod = StandbyPeriod::morning;
    // The last argument is 250 microseconds. It checks that a finer fraction widens the text to
    // six digits, .000250, instead of being rounded away to .000.
    shift.standbyConfirmedAt = DateTime::utc(2025, 3, 2, 18, 0, 0, 0, 250);
    shift.status = ShiftStatus::cancelled;
    shift.cancelledAt = DateTime::utc(2025, 3, 2, 19);
    shift.cancellationReason = QStringLiteral("Not needed");
    shift.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
    const Json row = rm::shiftToRow(shift, QStringLiteral("c1"));
    EXPECT_EQ(row["kind"], "standby");
    EXPECT_EQ(row["standby_period"], "morning");
    EXPECT_EQ(row["standby_confirmed_at"], "2025-03-02T18:00:00.000250Z");
    EXPECT_EQ(row["status"], "cancelled");
    EXPECT_EQ(row["cancelled_at"], "2025-03-02T19:00:00.000Z");
    EXPECT_EQ(row["cancellation_reason"], "Not needed");
    // The opposite case of normalising: fixed was asked for but no vehicle is listed, so the mode
    // is written as none with an empty array.
    EXPECT_EQ(row["vehicle_assignment_mode"], "none");
    EXPECT_EQ(row["assigned_vehicle_ids"], Json::array());
    EXPECT_TRUE(row["non_working_start"].is_null());
    EXPECT_EQ(row["non_working_minutes"], 0);
}

TEST(ShiftTemplateRows, ReadLocalTimesAndDefaults)
{
    // The non-working window crosses midnight: 23:30 to 00:30 has to count as 60 minutes, not as a
    // negative span. The row also carries a fractional break, 45.7, which is cut to 45 and not
    // rounded to 46, and the text "f", which reads as false.
    const ShiftTemplate t = rm::shiftTemplateFromRow(Json::parse(R"({
        "id": "t1", "company_id": "c1", "name": "Nights",
        "start_time": "22:00:00", "end_time": "06:30:00",
        "non_working_start_time": "23:30:00", "non_working_end_time": "00:30:00",
        "break_minutes": 45.7, "active": "f", "assigned_vehicle_ids": ["v1"],
        "vehicle_assignment_mode": "fixed"
    })"));
    EXPECT_EQ(t.name, QStringLiteral("Nights"));
    EXPECT_EQ(t.startTime(), (TimeOfDay{22, 0}));
    EXPECT_EQ(t.endTime(), (TimeOfDay{6, 30}));
    EXPECT_EQ(t.nonWorkingMinutes(), 60);
    EXPECT_EQ(t.breakMinutes, 45);
    EXPECT_FALSE(t.active);
    EXPECT_EQ(t.vehicleAssignmentMode, VehicleAssignmentMode::fixed);

    // The window here is half usable: "12:00" is read, but "1230" has no colon and leaves the end
    // absent. The start hour is kept as read, yet the minutes come to 0 because a window needs
    // both ends. The start time "0630" falls to midnight for the same reason.
    const ShiftTemplate bare = rm::shiftTemplateFromRow(Json::parse(
        R"({"id": "t2", "company_id": "c1", "start_time": "0630",
            "non_working_start_time": "12:00", "non_working_end_time": "1230"})"));
    EXPECT_EQ(bare.name, QString());
    EXPECT_EQ(bare.startTime(), (TimeOfDay{0, 0}));
    EXPECT_EQ(bare.endTime(), (TimeOfDay{0, 0}));
    EXPECT_EQ(bare.nonWorkingStartHour, 12);
    EXPECT_EQ(bare.nonWorkingEndHour, std::nullopt);
    EXPECT_EQ(bare.nonWorkingEndMinute, std::nullopt);
    EXPECT_EQ(bare.nonWorkingMinutes(), 0);
    // A template with no active column counts as active, so leaving the column out does not switch
    // a template off.
    EXPECT_TRUE(bare.active);
    EXPECT_EQ(bare.breakMinutes, 0);
}

TEST(ShiftTemplateRows, MissingIdsFailWithBothColumns)
{
    EXPECT_EQ(stateErrorMessage([] {
                  rm::shiftTemplateFromRow(Json::parse(R"({"id": "t1", "company_id": null})"));
              }),
              QStringLiteral("ShiftTemplate id/company_id is missing."));
    EXPECT_EQ(
        stateErrorMessage([] { rm::shiftTemplateFromRow(Json::parse(R"({"company_id": "c1"})")); }),
        QStringLiteral("ShiftTemplate id/company_id is missing."));
}

TEST(ShiftTemplateRows, WriteKeysInOrderAndTheWindowOnlyWhenWhole)
{
    ShiftTemplate t;
    t.id = QStringLiteral("t1");
    t.companyId = QStringLiteral("own");
    t.name = QStringLiteral("Earlies");
    t.startHour = 6;
    t.startMinute = 5;
    t.endHour = 14;
    t.endMinute = 30;
    t.breakMinutes = 30;
    t.nonWorkingStartHour = 10;
    t.nonWorkingStartMinute = 0;
    t.assignedVehicleIds = {QStringLiteral("v1"), QStringLiteral("v2")};
    t.vehicleAssignmentMode = VehicleAssignmentMode::pool;

    // Only the start of the window is set at this point. The writer then drops the start as well,
    // giving null for both times and 0 minutes, so a half window does not reach the table.
    const Json half = rm::shiftTemplateToRow(t, QStringLiteral("c1"));
    EXPECT_EQ(
        keysOf(half),
        QStringList({"company_id", "name", "depot_id", "depot_name_snapshot", "start_time",
                     "end_time", "break_minutes", "non_working_minutes", "non_working_start_time",
                     "non_working_end_time", "notes", "vehicle_assignment_mode",
                     "assigned_vehicle_ids", "active", "created_by"}));
    EXPECT_EQ(half["company_id"], "c1");
    EXPECT_EQ(half["start_time"], "06:05:00");
    EXPECT_EQ(half["end_time"], "14:30:00");
    EXPECT_EQ(half["non_working_minutes"], 0);
    EXPECT_TRUE(half["non_working_start_time"].is_null());
    EXPECT_TRUE(half["non_working_end_time"].is_null());
    EXPECT_EQ(half["vehicle_assignment_mode"], "fixed");
    EXPECT_EQ(half["assigned_vehicle_ids"], Json::parse(R"(["v1"])"));
    EXPECT_EQ(half["active"], true);

    // With the end filled in, the same template writes the whole window: 10:00 to 10:20 gives 20
    // minutes.
    t.nonWorkingEndHour = 10;
    t.nonWorkingEndMinute = 20;
    const Json whole = rm::shiftTemplateToRow(t, QStringLiteral("c1"));
    EXPECT_EQ(whole["non_working_minutes"], 20);
    EXPECT_EQ(whole["non_working_start_time"], "10:00:00");
    EXPECT_EQ(whole["non_working_end_time"], "10:20:00");
}

namespace {

// The rows the demo's seed lays, as the local backend serves them to the app: every one reads.
TEST(ShiftRecordedRows, EveryRowTheDemoSeedLaysReads)
{
    // Pairs a table name with the reader for its rows. The readers' results are thrown away,
    // because the point is that reading does not fail, not what the values are.
    const struct
    {
        const char *table;
        std::function<void(const Json &)> read;
    } tables[] = {
        {"shifts", [](const Json &row) { SupabaseRowMappers::shiftFromRow(row); }},
        {"shift_templates", [](const Json &row) { SupabaseRowMappers::shiftTemplateFromRow(row); }},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        testsupport::expectEveryDemoRowReads(QString::fromLatin1(t.table), t.read);
    }
}

} // namespace
