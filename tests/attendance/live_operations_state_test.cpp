/*
 * Checks how a shift, its optional attendance record, the latest walkaround check, the alerts and
 * the current company time are reduced to one operational state, and how that state is then worded
 * for display. The builders at the top supply a plain shift from 09:00 to 17:00, and the tests
 * change only the inputs whose effect they measure. Time is passed in as an argument, so no test
 * depends on the real clock. Most rules sit in case tables, where the trace text names the failing
 * row. The label tests come last because a label depends on the shift as well as on the derived
 * state.
 */
#include "attendance/live_operations_state.h"

#include <gtest/gtest.h>

#include "time/company_clock.h"

namespace live_operations_state_test {

using platform::DateTime;

namespace {

// 09:00 in London on a summer day is 08:00 UTC, so a rule reading the wrong clock shows.
const CompanyClock &london()
{
    // The zone is resolved once, on the first call, and the same object then serves each later
    // call, so the returned reference stays valid for the whole run.
    static const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    return clock;
}

// Builds the wall time to the minute, then adds the seconds to the instant and converts back to
// London time. On 1 July London is one hour ahead of UTC, so londonTime(8, 30, 1) is the instant
// 07:30:01 UTC.
CompanyDateTime londonTime(int hour, int minute, int second = 0)
{
    const CompanyDateTime wall = london().combineLocal(QDate(2025, 7, 1), hour, minute);
    return london().toLocal(wall.instant().addSeconds(second));
}

// The schedule is held as instants, here 08:00 and 16:00 UTC. The id matters too: the test about
// alerts for another shift relies on "shift-1" to tell this shift's alerts apart.
Shift nineOClockShift()
{
    Shift shift;
    shift.id = QStringLiteral("shift-1");
    shift.driverId = QStringLiteral("driver-1");
    shift.scheduledStart = londonTime(9, 0).instant();
    shift.scheduledEnd = londonTime(17, 0).instant();
    return shift;
}

// Copies the identity and schedule of the shift but sets no clock times and no status. Tests add
// actualStart, actualEnd or status themselves, so those fields alone explain a changed result.
AttendanceRecord recordFor(const Shift &shift)
{
    AttendanceRecord record;
    record.id = shift.id;
    record.shiftId = shift.id;
    record.driverId = shift.driverId;
    record.scheduledStart = shift.scheduledStart;
    record.scheduledEnd = shift.scheduledEnd;
    return record;
}

// Only the type is filled in. An alert that names no shift still counts for the shift being
// derived, which the precedence cases depend on.
Alert alertOf(AlertType type)
{
    Alert alert;
    alert.type = type;
    return alert;
}

WalkaroundCheck checkWith(WalkaroundCheckStatus status)
{
    WalkaroundCheck check;
    check.status = status;
    return check;
}

// Minutes allowed after the scheduled start. With a 09:00 start the last moment inside the grace
// is 09:05:00.
constexpr int kGrace = 5;

} // namespace

// Both edges of the due-soon window are exclusive: 08:30:00 is exactly thirty minutes ahead and
// still expected, while 08:30:01 is due soon. From 09:00:00 to 09:05:00 the state returns to
// expected, and one second more makes it late. The seconds in the table are there to pin these
// edges.
TEST(LiveOperationsState, ADriverNotClockedInIsDueSoonInTheHalfHourBeforeTheStartAndLateAfterGrace)
{
    struct Case
    {
        int hour, minute, second;
        LiveOperationalState want;
    } cases[] = {
        {8, 29, 59, LiveOperationalState::expected},
        {8, 30, 0, LiveOperationalState::expected},
        {8, 30, 1, LiveOperationalState::dueSoon},
        {8, 59, 0, LiveOperationalState::dueSoon},
        // Neither before the start nor past the grace.
        {9, 0, 0, LiveOperationalState::expected},
        {9, 5, 0, LiveOperationalState::expected},
        {9, 5, 1, LiveOperationalState::late},
        {16, 0, 0, LiveOperationalState::late},
    };
    const Shift shift = nineOClockShift();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second);
        // The first empty optional is the record and the second is the latest walkaround check.
        // With no alerts either, the time against the schedule is all that can decide.
        EXPECT_EQ(LiveOperationsState::derive(std::nullopt, kGrace, std::nullopt,
                                              londonTime(c.hour, c.minute, c.second), {}, shift),
                  c.want);
        // A record without clock times reads the same as none.
        EXPECT_EQ(LiveOperationsState::derive(recordFor(shift), kGrace, std::nullopt,
                                              londonTime(c.hour, c.minute, c.second), {}, shift),
                  c.want);
    }
}

// Once the driver has clocked in, the clock-in time is compared with the grace, not the current
// time. Clocking in at 09:05 gives on shift and at 09:06 gives working. A draft walkaround
// overrides both, whereas a submitted one, passed or with defects, leaves the clock-in result as
// it was.
TEST(LiveOperationsState, ClockInTimeAgainstTheGraceAndADraftWalkaroundDecideTheWorkingStates)
{
    struct Case
    {
        const char *name;
        int clockInMinute;
        std::optional<WalkaroundCheckStatus> latestCheck;
        LiveOperationalState want;
    } cases[] = {
        {"on time", 0, std::nullopt, LiveOperationalState::onShift},
        {"at the end of the grace", 5, std::nullopt, LiveOperationalState::onShift},
        {"a minute past the grace", 6, std::nullopt, LiveOperationalState::working},
        {"on time with a walkaround open", 5, WalkaroundCheckStatus::draft,
         LiveOperationalState::walkaroundInProgress},
        {"late with a walkaround open", 6, WalkaroundCheckStatus::draft,
         LiveOperationalState::walkaroundInProgress},
        {"a submitted walkaround changes nothing", 6, WalkaroundCheckStatus::pass,
         LiveOperationalState::working},
        {"a walkaround with defects changes nothing", 0, WalkaroundCheckStatus::defectReported,
         LiveOperationalState::onShift},
    };
    const Shift shift = nineOClockShift();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AttendanceRecord record = recordFor(shift);
        record.actualStart = londonTime(9, c.clockInMinute).instant();
        std::optional<WalkaroundCheck> check;
        // The optional must stay empty for rows without a check, because reading an empty optional
        // is undefined behaviour.
        if (c.latestCheck)
            check = checkWith(*c.latestCheck);
        // Late-arrival alerts do not matter once the driver is in.
        const QList<Alert> alerts{alertOf(AlertType::driverLate)};
        // The current time is fixed at 10:00, well past the grace, so a rule that ignored the
        // clock-in would answer late in every row.
        EXPECT_EQ(
            LiveOperationsState::derive(record, kGrace, check, londonTime(10, 0), alerts, shift),
            c.want);
    }
}

// The rows fix a ranking. Missed, whether from an alert, the shift or the record, beats completed;
// completed beats the arrival alerts; not arrived beats late; and an arrival alert beats what the
// time alone would say. A cancelled shift derives as missed even with a completed record, and a
// standby shift stays expected whatever alerts it has.
TEST(LiveOperationsState, ShiftStatusRecordAndAlertsTakePrecedenceInOrder)
{
    const Shift scheduled = nineOClockShift();
    // Works on a copy, so the shared scheduled shift keeps its own status for the other rows.
    auto withStatus = [&](ShiftStatus status) {
        Shift shift = scheduled;
        shift.status = status;
        return shift;
    };
    // Keeps the same times as the timed shift. At 10:00 with no record a timed shift would be
    // late, so expected can only come from the kind.
    Shift standby = scheduled;
    standby.kind = ShiftKind::standby;
    // The status is left untouched, so the completed rows rest on the two clock times.
    AttendanceRecord completedRecord = recordFor(scheduled);
    completedRecord.actualStart = londonTime(9, 0).instant();
    completedRecord.actualEnd = londonTime(17, 0).instant();
    // Has no clock times, and its shift is still merely scheduled, so the record's status is the
    // only source of missed in that row.
    AttendanceRecord missedRecord = recordFor(scheduled);
    missedRecord.status = AttendanceStatus::missed;

    struct Case
    {
        const char *name;
        Shift shift;
        std::optional<AttendanceRecord> record;
        QList<AlertType> alerts;
        // At 8 the due-soon window has not opened, so the time alone would give expected and any
        // other answer comes from an alert. The rows at 18 look back after the scheduled end.
        int hour;
        LiveOperationalState want;
    } cases[] = {
        {"a not-arrived alert shows even before the due-soon window",
         scheduled,
         std::nullopt,
         {AlertType::driverNotArrived},
         8,
         LiveOperationalState::notArrived},
        {"not arrived wins over late",
         scheduled,
         std::nullopt,
         {AlertType::driverLate, AlertType::driverNotArrived},
         8,
         LiveOperationalState::notArrived},
        {"a late alert shows before the start",
         scheduled,
         std::nullopt,
         {AlertType::driverLate},
         8,
         LiveOperationalState::late},
        {"other alerts are ignored",
         scheduled,
         std::nullopt,
         {AlertType::walkaroundMissing, AlertType::criticalDefect},
         8,
         LiveOperationalState::expected},
        {"a missed alert wins over a completed record",
         scheduled,
         completedRecord,
         {AlertType::shiftMissed},
         18,
         LiveOperationalState::missed},
        {"a completed record wins over late alerts",
         scheduled,
         completedRecord,
         {AlertType::driverLate, AlertType::driverNotArrived},
         18,
         LiveOperationalState::completed},
        {"a completed shift without a record",
         withStatus(ShiftStatus::completed),
         std::nullopt,
         {},
         18,
         LiveOperationalState::completed},
        {"a missed shift",
         withStatus(ShiftStatus::missed),
         completedRecord,
         {},
         18,
         LiveOperationalState::missed},
        {"a missed record", scheduled, missedRecord, {}, 18, LiveOperationalState::missed},
        {"a cancelled shift",
         withStatus(ShiftStatus::cancelled),
         completedRecord,
         {},
         18,
         LiveOperationalState::missed},
        {"a standby shift whatever its alerts",
         standby,
         std::nullopt,
         {AlertType::driverNotArrived, AlertType::shiftMissed},
         10,
         LiveOperationalState::expected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The order of the table is kept. The row with two arrival alerts lists late first, so
        // simply taking the first alert would fail it.
        QList<Alert> alerts;
        for (AlertType type : c.alerts)
            alerts.append(alertOf(type));
        EXPECT_EQ(LiveOperationsState::derive(c.record, kGrace, std::nullopt, londonTime(c.hour, 0),
                                              alerts, c.shift),
                  c.want);
    }
}

// An alert counts when it names this shift or names none. At 10:00, three hours before the start,
// the time alone gives expected, so any other state shows that the alert was applied.
TEST(LiveOperationsState, AnAlertAboutAnotherShiftOfTheDriverDoesNotDecideThisOne)
{
    // The driver missed yesterday's shift; today's starts at 13:00 and it is 10:00 now.
    Shift afternoon = nineOClockShift();
    afternoon.scheduledStart = londonTime(13, 0).instant();
    afternoon.scheduledEnd = londonTime(21, 0).instant();
    // The driver is the same in each alert, so matching on the driver alone would let yesterday's
    // alerts through. An empty shift id means the alert names no shift.
    const auto about = [](AlertType type, std::optional<QString> shiftId) {
        Alert alert = alertOf(type);
        alert.driverId = QStringLiteral("driver-1");
        alert.shiftId = std::move(shiftId);
        return alert;
    };
    const struct
    {
        const char *name;
        Alert alert;
        LiveOperationalState want;
    } cases[] = {
        {"missed, about yesterday's shift",
         about(AlertType::shiftMissed, QStringLiteral("yesterday")),
         LiveOperationalState::expected},
        {"not arrived, about yesterday's shift",
         about(AlertType::driverNotArrived, QStringLiteral("yesterday")),
         LiveOperationalState::expected},
        {"late, about yesterday's shift", about(AlertType::driverLate, QStringLiteral("yesterday")),
         LiveOperationalState::expected},
        {"missed, about this shift", about(AlertType::shiftMissed, QStringLiteral("shift-1")),
         LiveOperationalState::missed},
        {"missed, about no shift in particular", about(AlertType::shiftMissed, std::nullopt),
         LiveOperationalState::missed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LiveOperationsState::derive(std::nullopt, kGrace, std::nullopt, londonTime(10, 0),
                                              {c.alert}, afternoon),
                  c.want);
    }
}

// The label needs the shift as well as the state, since standby replaces the wording of every
// state in the table. The arrived state is worded here although no derive case in these tests
// produces it.
TEST(LiveOperationsState, LabelsNameEachStateAndAStandbyShiftIsAlwaysStandby)
{
    const std::pair<LiveOperationalState, const char *> labels[] = {
        {LiveOperationalState::expected, "Expected"},
        {LiveOperationalState::dueSoon, "Due soon"},
        {LiveOperationalState::arrived, "Arrived"},
        {LiveOperationalState::late, "Late"},
        {LiveOperationalState::notArrived, "Not arrived"},
        {LiveOperationalState::onShift, "On shift"},
        {LiveOperationalState::walkaroundInProgress, "Walkaround in progress"},
        {LiveOperationalState::working, "Working"},
        {LiveOperationalState::completed, "Completed"},
        {LiveOperationalState::missed, "Missed"},
    };
    const Shift timed = nineOClockShift();
    Shift standby = timed;
    standby.kind = ShiftKind::standby;
    for (const auto &[state, text] : labels) {
        EXPECT_EQ(LiveOperationsState::label(state, timed), text);
        EXPECT_EQ(LiveOperationsState::label(state, standby), "Standby");
    }
}

// The derived state for a cancelled shift is missed, so the label has to look at the shift's
// status to say cancelled. A scheduled shift would be expected at 7 and late at 10, and neither
// may show through.
TEST(LiveOperationsState, ACancelledShiftIsLabelledCancelledNotMissedBeforeOrAfterItsStart)
{
    Shift cancelled = nineOClockShift();
    cancelled.status = ShiftStatus::cancelled;
    for (const int hour : {7, 10}) {
        SCOPED_TRACE(hour);
        const LiveOperationalState state = LiveOperationsState::derive(
            std::nullopt, kGrace, std::nullopt, londonTime(hour, 0), {}, cancelled);
        EXPECT_EQ(LiveOperationsState::label(state, cancelled), "Cancelled");
    }
}

} // namespace live_operations_state_test
