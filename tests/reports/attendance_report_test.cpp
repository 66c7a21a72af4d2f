/*
 * Checks the attendance and driver-hours reports, and the attendance row by itself, on shifts and
 * records built in memory. The attendance report tests go through one helper that indexes the
 * records by shift and fixes the grace at five minutes, the present at noon on the 14th and the
 * period to one week. The driver-hours tests call their calculator directly with the same present
 * and period. Ready-made shifts and records are adjusted field by field before a report or row is
 * built from them.
 */
#include <gtest/gtest.h>

#include "reports/report_calculators.h"
#include "reports/report_test_data.h"

namespace attendance_report_test {

using namespace reporttest;

namespace {

const ReportCalculators::GraceMinutesFor kFiveMinutes = [](const Shift &) { return 5; };
// Noon on the 14th splits the test shifts: those of the 10th to the 13th are over, those of the
// 15th and later are still to come.
const DateTime kNow = at(14, 12);

AttendanceReport build(const QList<Shift> &shifts, const QList<AttendanceRecord> &records,
                       const ReportFilters &filters = {}, const QSet<QString> &deleted = {})
{
    // Records are looked up by shift id, so a shift whose id is not in here is reported as one
    // without a check-in.
    ReportCalculators::AttendanceByShift byShift;
    for (const AttendanceRecord &r : records)
        byShift.insert(r.shiftId, r);
    return ReportCalculators::buildAttendance(byShift, kFiveMinutes, deleted, kNow, week(), shifts,
                                              filters);
}

} // namespace

TEST(AttendanceReport, CountsLatenessInWholeMinutesBeyondTheGrace)
{
    struct Case
    {
        const char *name;
        int secondsAfterStart;
        int lateMinutes;
        bool countsLate;
    };
    // Lateness is the time past the start less the five minutes of grace, cut down to whole
    // minutes and not below 0. 479 s is 7 min 59 s, which leaves 2 min 59 s, so 2; 330 s leaves 30
    // s, so 0 and on time; 360 s leaves exactly 1.
    const Case cases[] = {
        {"7 min 59 s late with 5 grace", 7 * 60 + 59, 2, true},
        {"5 min 30 s late stays on time", 5 * 60 + 30, 0, false},
        {"ten minutes early", -600, 0, false},
        {"exactly six minutes late", 360, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Shift s = shift(QStringLiteral("s1"), QStringLiteral("d1"), at(11, 8));
        const AttendanceReport report
            = build({s}, {record(s, s.scheduledStart.addSeconds(c.secondsAfterStart))});
        ASSERT_EQ(report.rows.size(), 1);
        EXPECT_EQ(report.rows[0].lateMinutes, c.lateMinutes);
        EXPECT_EQ(report.summary.late, c.countsLate ? 1 : 0);
        EXPECT_EQ(report.summary.onTime, c.countsLate ? 0 : 1);
        EXPECT_EQ(report.summary.totalLateMinutes, c.lateMinutes);
    }
}

TEST(AttendanceReport, LeavesOutCancelledStandbyAndOfficeDeletedShiftsAndAppliesFilters)
{
    Shift kept = shift(QStringLiteral("kept"), QStringLiteral("d1"), at(12, 8));
    kept.depotId = QStringLiteral("north");
    Shift cancelled = shift(QStringLiteral("cancelled"), QStringLiteral("d1"), at(11, 8));
    cancelled.status = ShiftStatus::cancelled;
    Shift standby = shift(QStringLiteral("standby"), QStringLiteral("d1"), at(11, 9));
    standby.kind = ShiftKind::standby;
    const Shift deleted = shift(QStringLiteral("deleted"), QStringLiteral("d1"), at(11, 10));
    const Shift otherDriver = shift(QStringLiteral("other"), QStringLiteral("d2"), at(10, 8));

    const QList<Shift> shifts = {kept, cancelled, standby, deleted, otherDriver};
    // Of the five shifts three drop out: one by its status, one by its kind and one because its id
    // is in the deleted set. That leaves one shift for each driver.
    const AttendanceReport all = build(shifts, {}, {}, {QStringLiteral("deleted")});
    ASSERT_EQ(all.rows.size(), 2);
    EXPECT_EQ(all.rows[0].shiftId, QStringLiteral("other")); // earliest first
    EXPECT_EQ(all.rows[1].shiftId, QStringLiteral("kept"));

    ReportFilters byDriver;
    byDriver.driverId = QStringLiteral("d1");
    // The driver's other three shifts are still left out, so a filter narrows the list but brings
    // nothing back.
    EXPECT_EQ(build(shifts, {}, byDriver, {QStringLiteral("deleted")}).rows.size(), 1);

    ReportFilters byDepot;
    byDepot.depotId = QStringLiteral("north");
    const AttendanceReport depotOnly = build(shifts, {}, byDepot, {QStringLiteral("deleted")});
    ASSERT_EQ(depotOnly.rows.size(), 1);
    EXPECT_EQ(depotOnly.rows[0].shiftId, QStringLiteral("kept"));
}

TEST(AttendanceReport, SummaryCountsMissedAloneAndRowsWithoutCheckInNowhereElse)
{
    const Shift done = shift(QStringLiteral("done"), QStringLiteral("d1"), at(10, 8));
    const Shift missed = shift(QStringLiteral("missed"), QStringLiteral("d1"), at(11, 8));
    const Shift future = shift(QStringLiteral("future"), QStringLiteral("d1"), at(15, 8));
    Shift moved = shift(QStringLiteral("moved"), QStringLiteral("d2"), at(13, 8));
    // Checked in at 08:10 against a record scheduled for 08:00, but the shift moved to 08:20.
    AttendanceRecord movedRecord = record(moved, at(13, 8, 10));
    moved.scheduledStart = at(13, 8, 20);
    movedRecord.scheduledStart = at(13, 8);

    const AttendanceReport report
        = build({done, missed, future, moved}, {record(done, at(10, 8), at(10, 16)), movedRecord});
    // The future shift counts in the total alone, and the moved one, checked in but not out, is
    // late without being completed. The 4 rows therefore give 1 missed, 1 on time and 1 late.
    EXPECT_EQ(report.summary.total, 4);
    EXPECT_EQ(report.summary.missed, 1); // ended without anyone checking in
    EXPECT_EQ(report.summary.completed, 1);
    EXPECT_EQ(report.summary.onTime, 1);
    EXPECT_EQ(report.summary.late, 1);
    // Against the record's 08:00 the check-in at 08:10 is 5 minutes past the grace, which makes it
    // late; against the shift's 08:20 it is 10 minutes early, so no minutes are added.
    EXPECT_EQ(report.summary.totalLateMinutes, 0); // late by its record, not by its shift

    ReportFilters onlyMissed;
    onlyMissed.attendanceStatus = AttendanceStatus::missed;
    const AttendanceReport filtered = build({done, missed, future, moved}, {}, onlyMissed);
    ASSERT_EQ(filtered.rows.size(), 3); // without records every past shift is missed
    // The summary covers the rows that pass the status filter: the future shift is not missed, so
    // it is gone from the total as well.
    EXPECT_EQ(filtered.summary.total, 3);
    EXPECT_EQ(filtered.summary.missed, 3);
}

TEST(AttendanceReport, NamesTheDriverFromTheRecordThenTheShiftThenTheId)
{
    Shift s = shift(QStringLiteral("s1"), QStringLiteral("driver-9"), at(12, 8));
    s.depotNameSnapshot = std::nullopt;
    AttendanceRecord r = record(s, std::nullopt);
    r.driverNameSnapshot = QStringLiteral("Record Name");
    r.depotNameSnapshot = QStringLiteral("Record depot");
    EXPECT_EQ(build({s}, {r}).rows[0].driverName, QStringLiteral("Record Name"));
    EXPECT_EQ(build({s}, {r}).rows[0].depotName, QStringLiteral("Record depot"));
    r.driverNameSnapshot.clear();
    // An empty name counts as no name, so the shift's snapshot is next, and once that is cleared
    // too the driver id stands in.
    EXPECT_EQ(build({s}, {r}).rows[0].driverName, QStringLiteral("driver-9 name"));
    s.driverNameSnapshot.clear();
    EXPECT_EQ(build({s}, {r}).rows[0].driverName, QStringLiteral("driver-9"));
}

TEST(AttendanceReportRow, MissingCheckOutOnlyAfterTheEndOfAnOpenCheckIn)
{
    AttendanceReportRow row;
    row.scheduledEnd = at(12, 16);
    row.actualStart = at(12, 8);
    row.status = AttendanceStatus::onShift;
    EXPECT_FALSE(row.isMissingCheckOut(at(12, 16)));
    // At the end itself nothing is missing yet: the check needs a moment strictly after 16:00, and
    // one microsecond is enough.
    EXPECT_TRUE(row.isMissingCheckOut(at(12, 16).addMicroseconds(1)));

    // The copies below change one field each and are asked at a moment well past the end, so the
    // time cannot be what turns the answer to false.
    AttendanceReportRow expected = row;
    expected.status = AttendanceStatus::expected;
    EXPECT_FALSE(expected.isMissingCheckOut(at(13, 0)));
    AttendanceReportRow noCheckIn = row;
    noCheckIn.actualStart.reset();
    EXPECT_FALSE(noCheckIn.isMissingCheckOut(at(13, 0)));
    AttendanceReportRow checkedOut = row;
    checkedOut.actualEnd = at(12, 16);
    EXPECT_FALSE(checkedOut.isMissingCheckOut(at(13, 0)));
}

TEST(AttendanceReportRow, LateReasonShowsOnlyOnLateRowsTrimmed)
{
    AttendanceReportRow row;
    row.manualStartReason = QStringLiteral("  Traffic on the A1 ");
    EXPECT_EQ(row.lateReasonLabel(), QString());
    row.lateMinutes = 3;
    EXPECT_EQ(row.lateReasonLabel(), QStringLiteral("Traffic on the A1"));
    row.manualStartReason.reset();
    EXPECT_EQ(row.lateReasonLabel(), QString());
}

TEST(AttendanceReportRow, FromAttendanceKeepsTheStoredStatusWithoutLateness)
{
    const Shift s = shift(QStringLiteral("s1"), QStringLiteral("driver-1"), at(12, 8));
    AttendanceRecord r = record(s, at(12, 9), at(12, 18));
    r.status = AttendanceStatus::late;
    r.overtimeStatus = OvertimeStatus::pending;
    const AttendanceReportRow row = AttendanceReportRow::fromAttendance(r);
    EXPECT_EQ(row.status, AttendanceStatus::late);
    // The check-in is an hour after the start, yet the row has 0 minutes: it is made from the
    // record alone, whose stored status is taken over as it is.
    EXPECT_EQ(row.lateMinutes, 0);
    EXPECT_EQ(row.driverName, QStringLiteral("driver-1"));
    EXPECT_EQ(row.overtimeStatus, OvertimeStatus::pending);
}

TEST(DriverHoursReport, GroupsByDriverSortedByNameWithIncompleteAttendance)
{
    const DateTime now = at(14, 12);
    Shift zoe1 = shift(QStringLiteral("z1"), QStringLiteral("zoe"), at(10, 8));
    zoe1.driverNameSnapshot = QStringLiteral("Zoe");
    Shift zoe2 = shift(QStringLiteral("z2"), QStringLiteral("zoe"), at(12, 8));
    zoe2.driverNameSnapshot = QStringLiteral("Zoe");
    Shift annaOpen = shift(QStringLiteral("a1"), QStringLiteral("anna"), at(13, 8));
    annaOpen.driverNameSnapshot = QStringLiteral("anna");
    Shift annaFutureCompleted = shift(QStringLiteral("a2"), QStringLiteral("anna"), at(16, 8));
    // Marked completed though it has yet to start and has no record, which makes its attendance
    // incomplete. The standby shift below, also in the future and without a record, does not count
    // as incomplete.
    annaFutureCompleted.status = ShiftStatus::completed;
    Shift annaStandby = shift(QStringLiteral("a3"), QStringLiteral("anna"), at(15, 8));
    annaStandby.kind = ShiftKind::standby;
    Shift cancelled = shift(QStringLiteral("c1"), QStringLiteral("cal"), at(11, 8));
    cancelled.status = ShiftStatus::cancelled;

    ReportCalculators::AttendanceByShift byShift;
    byShift.insert(QStringLiteral("z1"), record(zoe1, at(10, 8), at(10, 16)));
    byShift.insert(QStringLiteral("a1"), record(annaOpen, at(13, 8)));
    const DriverHoursReport report = ReportCalculators::buildHours(
        byShift, 5, now, week(),
        {zoe1, annaOpen, zoe2, cancelled, annaFutureCompleted, annaStandby});

    ASSERT_EQ(report.rows.size(), 2); // the cancelled shift's driver has no group
    // Z has code 90 and a has 97, so Zoe comes before anna; an order that ignored case would swap
    // them.
    EXPECT_EQ(report.rows[0].driverName, QStringLiteral("Zoe")); // character-code order
    EXPECT_EQ(report.rows[1].driverName, QStringLiteral("anna"));
    EXPECT_EQ(report.rows[0].incompleteAttendance, 1); // z2 ended without attendance
    EXPECT_EQ(report.rows[1].incompleteAttendance, 2); // open check-in and future completed
    ASSERT_EQ(report.rows[0].shifts.size(), 2);
    EXPECT_EQ(report.rows[0].shifts[0].shiftId, QStringLiteral("z2")); // newest first
    EXPECT_EQ(report.rows[0].shifts[1].summary.netMinutes, 480);
    EXPECT_EQ(report.rows[1].shifts.size(), 3); // the standby shift is part of the group
    EXPECT_EQ(report.total, report.rows[0].summary + report.rows[1].summary);
    EXPECT_EQ(report.total.shiftCount, 5);
}

TEST(DriverHoursReport, APeriodWithoutShiftsHasNoRowsAZeroTotalAndTheDisclaimer)
{
    const DriverHoursReport report = ReportCalculators::buildHours({}, 5, at(14, 12), week(), {});
    EXPECT_TRUE(report.rows.isEmpty());
    EXPECT_EQ(report.total, DriverHoursSummary());
    EXPECT_EQ(report.disclaimer,
              QStringLiteral("Operational hours derived from attendance — review before payroll "
                             "use. Not an authoritative payroll calculation."));
}

} // namespace attendance_report_test
