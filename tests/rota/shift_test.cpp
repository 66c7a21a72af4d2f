/*
 * Covers the Shift model: reading and writing its enum names, reducing its vehicle assignment,
 * measuring its non-working window, comparing ranges, confirming standby, spotting late creation
 * and copying. Where a whole shift is needed, a test takes the 06:00 to 14:00 UTC one from
 * timedShift and changes just the fields it is about. Windows here are instants with a date, so
 * one that crosses midnight needs an end on the next day and is not inferred from clock times.
 */
#include "rota/shift.h"

#include <gtest/gtest.h>

namespace shift_test {

using platform::DateTime;

namespace {

// The day is the last argument, so an instant on the next day has to spell out the seconds too, as
// in at(0, 30, 0, 4).
DateTime at(int hour, int minute, int second = 0, int day = 3)
{
    return DateTime::utc(2025, 3, day, hour, minute, second);
}

// Kind and status keep their defaults. The standby test relies on the default kind being timed.
Shift timedShift()
{
    Shift shift;
    shift.id = QStringLiteral("s1");
    shift.companyId = QStringLiteral("c1");
    shift.driverId = QStringLiteral("d1");
    shift.scheduledStart = at(6, 0);
    shift.scheduledEnd = at(14, 0);
    return shift;
}

} // namespace

// Unknown or missing text does not fail but falls back: to scheduled for a status, timed for a
// kind and none for a vehicle mode.
TEST(ShiftEnums, WireTextMatchesOnlyTheExactName)
{
    const std::optional<QString> none;
    EXPECT_EQ(shiftStatusFromString(QStringLiteral("completed")), ShiftStatus::completed);
    EXPECT_EQ(shiftStatusFromString(QStringLiteral("cancelled")), ShiftStatus::cancelled);
    EXPECT_EQ(shiftStatusFromString(QStringLiteral("missed")), ShiftStatus::missed);
    EXPECT_EQ(shiftStatusFromString(QStringLiteral("COMPLETED")), ShiftStatus::scheduled);
    EXPECT_EQ(shiftStatusFromString(QStringLiteral("Cancelled")), ShiftStatus::scheduled);
    EXPECT_EQ(shiftStatusFromString(QStringLiteral("done")), ShiftStatus::scheduled);
    EXPECT_EQ(shiftStatusFromString(none), ShiftStatus::scheduled);

    EXPECT_EQ(shiftKindFromString(QStringLiteral("standby")), ShiftKind::standby);
    // One leading space is enough to miss the name, as the text is not trimmed before it is
    // compared.
    EXPECT_EQ(shiftKindFromString(QStringLiteral(" standby")), ShiftKind::timed);
    EXPECT_EQ(shiftKindFromString(QStringLiteral("Standby")), ShiftKind::timed);
    EXPECT_EQ(shiftKindFromString(none), ShiftKind::timed);

    EXPECT_EQ(standbyPeriodFromString(QStringLiteral("evening")), StandbyPeriod::evening);
    // A standby period has no fallback value, so callers must handle an empty result.
    EXPECT_EQ(standbyPeriodFromString(QStringLiteral("night")), std::nullopt);
    EXPECT_EQ(standbyPeriodFromString(none), std::nullopt);

    EXPECT_EQ(vehicleAssignmentModeFromString(QStringLiteral("pool")), VehicleAssignmentMode::pool);
    EXPECT_EQ(vehicleAssignmentModeFromString(QStringLiteral("Fixed")),
              VehicleAssignmentMode::none);
}

// These strings must stay the ones the parsers accept. A status written as "Missed" would read
// back as scheduled.
TEST(ShiftEnums, WireValuesAreTheNames)
{
    EXPECT_EQ(shiftStatusWireValue(ShiftStatus::missed), QStringLiteral("missed"));
    EXPECT_EQ(shiftKindWireValue(ShiftKind::standby), QStringLiteral("standby"));
    EXPECT_EQ(standbyPeriodWireValue(StandbyPeriod::afternoon), QStringLiteral("afternoon"));
    EXPECT_EQ(vehicleAssignmentModeWireValue(VehicleAssignmentMode::fixed),
              QStringLiteral("fixed"));
}

TEST(Shift, VehicleAssignmentNormalisesToAtMostOneFixedVehicle)
{
    const QStringList ab{QStringLiteral("A"), QStringLiteral("B")};
    const QStringList a{QStringLiteral("A")};
    // A vehicle survives only when the mode is not none and there is at least one id. The result
    // is then the first id, marked fixed, so pool with A and B becomes fixed with A, and no row
    // yields pool.
    struct Case
    {
        const char *name;
        QStringList ids;
        VehicleAssignmentMode mode;
        QStringList wantIds;
        VehicleAssignmentMode wantMode;
    } cases[] = {
        {"pool with two ids keeps the first as fixed", ab, VehicleAssignmentMode::pool, a,
         VehicleAssignmentMode::fixed},
        {"fixed with two ids keeps the first", ab, VehicleAssignmentMode::fixed, a,
         VehicleAssignmentMode::fixed},
        {"fixed with one id stays", a, VehicleAssignmentMode::fixed, a,
         VehicleAssignmentMode::fixed},
        {"none drops the ids", a, VehicleAssignmentMode::none, {}, VehicleAssignmentMode::none},
        {"fixed without ids becomes none",
         {},
         VehicleAssignmentMode::fixed,
         {},
         VehicleAssignmentMode::none},
        {"pool without ids becomes none",
         {},
         VehicleAssignmentMode::pool,
         {},
         VehicleAssignmentMode::none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto normalized = Shift::normalizeVehicleAssignment(c.ids, c.mode);
        EXPECT_EQ(normalized.vehicleIds, c.wantIds);
        EXPECT_EQ(normalized.mode, c.wantMode);

        // The shift holds the raw pair as assigned and reduces it only when asked. The member must
        // agree with the static function for the same input.
        Shift shift = timedShift();
        shift.assignedVehicleIds = c.ids;
        shift.vehicleAssignmentMode = c.mode;
        EXPECT_EQ(shift.normalizedVehicleAssignment(), normalized);
    }
}

TEST(Shift, NonWorkingMinutesCountWholeMinutesOfTheWindow)
{
    // Leftover seconds are dropped: 10:00:00 to 10:01:59 is 119 seconds and gives 1, and 22:15:00
    // to 01:45:30 the next day is 12630 seconds and gives 210.
    struct Case
    {
        const char *name;
        // Both ends carry a date, so 10:30 to 10:00 on one day counts 0, whereas a ShiftTemplate
        // window with those times would wrap past midnight.
        std::optional<DateTime> start;
        std::optional<DateTime> end;
        int want;
    } cases[] = {
        {"partial minutes are truncated", at(10, 0, 0), at(10, 1, 59), 1},
        {"a window across midnight counts both sides", at(23, 30), at(0, 30, 0, 4), 60},
        {"a long window across midnight", at(22, 15, 0, 3), at(1, 45, 30, 4), 210},
        {"an end before the start counts nothing", at(10, 30), at(10, 0), 0},
        {"an empty window counts nothing", at(10, 0), at(10, 0), 0},
        {"under a minute counts nothing", at(10, 0, 0), at(10, 0, 59), 0},
        {"a missing end counts nothing", at(10, 0), std::nullopt, 0},
        {"a missing start counts nothing", std::nullopt, at(11, 0), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shift shift = timedShift();
        shift.nonWorkingStart = c.start;
        shift.nonWorkingEnd = c.end;
        EXPECT_EQ(shift.nonWorkingMinutes(), c.want);
        // Having a window depends on its minutes and not on both ends being set: ends 59 seconds
        // apart make no window.
        EXPECT_EQ(shift.hasNonWorkingWindow(), c.want > 0);
    }
}

// The end of a range does not belong to it, so one shift may begin at the instant another
// finishes. A start of 11:59 against an end of 12:00 already overlaps.
TEST(Shift, RangesThatOnlyTouchDoNotOverlap)
{
    EXPECT_FALSE(Shift::rangesOverlap(at(8, 0), at(12, 0), at(12, 0), at(16, 0)));
    // The same two ranges swapped, as the answer must not depend on which one is passed first.
    EXPECT_FALSE(Shift::rangesOverlap(at(12, 0), at(16, 0), at(8, 0), at(12, 0)));
    EXPECT_TRUE(Shift::rangesOverlap(at(8, 0), at(12, 0), at(11, 59), at(16, 0)));
    // Neither end of the long range falls inside the short one, so a check that looked only at
    // those ends would miss this overlap.
    EXPECT_TRUE(Shift::rangesOverlap(at(8, 0), at(16, 0), at(10, 0), at(11, 0)));
    EXPECT_TRUE(Shift::isValidRange(at(8, 0), at(8, 1)));
    // A range needs some length, so equal ends are not valid.
    EXPECT_FALSE(Shift::isValidRange(at(8, 0), at(8, 0)));
    EXPECT_FALSE(Shift::isValidRange(at(8, 1), at(8, 0)));
}

TEST(Shift, OnlyAStandbyShiftCanBeConfirmed)
{
    Shift standby = timedShift();
    standby.kind = ShiftKind::standby;
    EXPECT_FALSE(standby.expectsAttendance());
    EXPECT_FALSE(standby.isStandbyConfirmed());
    standby.standbyConfirmedAt = at(5, 0);
    EXPECT_TRUE(standby.isStandbyConfirmed());

    Shift timed = timedShift();
    // The same timestamp that confirms a standby shift has no effect here, so the kind is checked
    // along with it.
    timed.standbyConfirmedAt = at(5, 0);
    EXPECT_TRUE(timed.expectsAttendance());
    EXPECT_FALSE(timed.isStandbyConfirmed());
}

TEST(Shift, AddedAfterStartCountsCreationAtOrAfterTheStart)
{
    // The shift starts at 06:00, so creation at 05:59 is in time and creation at 06:00 already
    // counts as late. A cancelled or standby shift does not count even when created at 07:00, and
    // without a creation time the answer is false.
    struct Case
    {
        const char *name;
        ShiftKind kind;
        ShiftStatus status;
        std::optional<DateTime> createdAt;
        bool want;
    } cases[] = {
        {"created before the start", ShiftKind::timed, ShiftStatus::scheduled, at(5, 59), false},
        {"created exactly at the start", ShiftKind::timed, ShiftStatus::scheduled, at(6, 0), true},
        {"created after the start", ShiftKind::timed, ShiftStatus::completed, at(7, 0), true},
        {"cancelled", ShiftKind::timed, ShiftStatus::cancelled, at(7, 0), false},
        {"standby", ShiftKind::standby, ShiftStatus::scheduled, at(7, 0), false},
        {"no creation time", ShiftKind::timed, ShiftStatus::scheduled, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shift shift = timedShift();
        shift.kind = c.kind;
        shift.status = c.status;
        shift.createdAt = c.createdAt;
        EXPECT_EQ(shift.wasAddedAfterStart(), c.want);
    }
}

TEST(Shift, AddedAfterStartComparesInstantsWhateverTheZone)
{
    Shift shift = timedShift();
    // toLocal changes how the instant is expressed, not the instant itself, so one second past the
    // start is late in whatever zone the test runs. Comparing clock readings would go wrong
    // wherever local time is behind UTC.
    shift.createdAt = shift.scheduledStart.toLocal().addSeconds(1);
    EXPECT_TRUE(shift.wasAddedAfterStart());
}

TEST(Shift, CopyingSetsGivenFieldsAndKeepsTheRest)
{
    Shift original = timedShift();
    original.status = ShiftStatus::cancelled;
    original.cancelledAt = at(5, 0);
    original.notes = QStringLiteral("Early");
    original.assignedVehicleIds = {QStringLiteral("v1")};

    // A field left out of the patch keeps its value, so an empty patch gives an equal shift.
    const Shift same = original.copyWith({});
    EXPECT_EQ(same, original);

    const Shift moved = original.copyWith({.scheduledStart = at(7, 0), .scheduledEnd = at(15, 0)});
    EXPECT_EQ(moved.scheduledStart, at(7, 0));
    EXPECT_EQ(moved.scheduledEnd, at(15, 0));
    EXPECT_EQ(moved.status, ShiftStatus::cancelled);
    EXPECT_EQ(moved.cancelledAt, at(5, 0));
    EXPECT_EQ(moved.notes, QStringLiteral("Early"));
    EXPECT_EQ(moved.assignedVehicleIds, original.assignedVehicleIds);

    // Only the status is named, so the result is scheduled and still holds a cancellation time.
    // That field alone therefore does not tell whether a shift is cancelled.
    const Shift restored = original.copyWith({.status = ShiftStatus::scheduled});
    EXPECT_EQ(restored.status, ShiftStatus::scheduled);
    EXPECT_EQ(restored.cancelledAt, at(5, 0)); // copying never clears
}

} // namespace shift_test
