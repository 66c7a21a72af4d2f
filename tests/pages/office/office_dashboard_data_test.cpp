/*
 * Checks what OfficeDashboardData works out from loaded records: shift status and lateness, the
 * live and upcoming lists, attention items, recent activity and maintenance that falls due. Each
 * test starts from baseFields, which sets a Chicago clock, a company and a chosen now, then fills
 * in the lists it needs and constructs OfficeDashboardData from them. The fields must be complete
 * before that step, so a test that changes them later constructs a new object. Expected lists are
 * mostly compared as ids or titles in order, which checks the sorting as well as the selection.
 */
#include "pages/office/office_dashboard_data.h"

#include <gtest/gtest.h>

namespace office_dashboard_data_test {

using platform::DateTime;

namespace {

// Chicago is never the machine's zone here, so every day test must go through the clock:
// 23:30 local on 10 March is already 11 March in UTC.
const char *const kZone = "America/Chicago";

CompanyClock chicago()
{
    return CompanyClock::forTimezone(QString::fromLatin1(kZone));
}

// Local wall time in Chicago on 10 March 2025 (CDT, UTC-5), the day after the change.
DateTime local(int hour, int minute = 0, int dayOffset = 0)
{
    // The day offset is applied to the calendar date before the clock turns it into an instant. A
    // day of -1 therefore keeps the wall time on 9 March, the day the clocks changed, where
    // subtracting 24 hours could land an hour off.
    return chicago().combineLocal(QDate(2025, 3, 10).addDays(dayOffset), hour, minute).instant();
}

// The end is the start plus elapsed hours: local(1) with 4 hours ends at 05:00. The driver id is
// made from the shift id, so shifts with different ids belong to different drivers.
Shift shiftAt(const QString &id, const DateTime &start, int hours = 8)
{
    Shift shift;
    shift.id = id;
    shift.driverId = QStringLiteral("driver-") + id;
    shift.driverNameSnapshot = QStringLiteral("Driver ") + id;
    shift.scheduledStart = start;
    shift.scheduledEnd = start.addSeconds(qint64(hours) * 3600);
    return shift;
}

// Copies the shift's driver and schedule into the record. A start of nullopt makes a record
// without a clock-in. The record takes the shift's id as its own, so two records for one shift
// also share their id.
AttendanceRecord arrival(const Shift &shift, std::optional<DateTime> start,
                         std::optional<DateTime> end = std::nullopt)
{
    AttendanceRecord record;
    record.id = shift.id;
    record.shiftId = shift.id;
    record.driverId = shift.driverId;
    record.driverNameSnapshot = shift.driverNameSnapshot;
    record.scheduledStart = shift.scheduledStart;
    record.scheduledEnd = shift.scheduledEnd;
    record.actualStart = start;
    record.actualEnd = end;
    return record;
}

// Links the alert to a shift by shift id only; no driver, severity or detection time is set. Two
// alerts for one shift get the same id.
Alert alertFor(const QString &shiftId, AlertType type)
{
    Alert alert;
    alert.id = shiftId + QStringLiteral("-alert");
    alert.shiftId = shiftId;
    alert.type = type;
    alert.title = QStringLiteral("Alert");
    return alert;
}

// Leaves every list empty, so the result is valid input by itself, as the test of the empty record
// shows. The clock and the company use the same zone, and the grace is 5 minutes unless a loaded
// depot says otherwise.
OfficeDashboardData::Fields baseFields(const DateTime &now)
{
    OfficeDashboardData::Fields fields;
    fields.clock = chicago();
    fields.company.id = QStringLiteral("company");
    fields.company.timezone = QString::fromLatin1(kZone);
    fields.company.defaultAttendanceGraceMinutes = 5;
    fields.now = now;
    return fields;
}

QStringList ids(const QList<Shift> &shifts)
{
    QStringList result;
    for (const Shift &shift : shifts)
        result.append(shift.id);
    return result;
}

} // namespace

TEST(OfficeDashboardDataTest, StatusComesFromOpenAlertsOnlyWhileNotClockedIn)
{
    struct Case
    {
        const char *name;
        bool clockedIn;
        // The first case lists shiftMissed second and still expects missed, so the kind of alert
        // decides, not its position.
        QList<AlertType> alerts;
        AttendanceStatus expected;
    };
    // At 09:30 a 09:00 shift without an arrival derives as late by itself: the alerts must win.
    const QList<Case> cases = {
        {"missed before late",
         false,
         {AlertType::driverNotArrived, AlertType::shiftMissed},
         AttendanceStatus::missed},
        {"not arrived reads late", false, {AlertType::driverNotArrived}, AttendanceStatus::late},
        {"other alerts leave the derived status",
         false,
         {AlertType::driverLate},
         AttendanceStatus::late},
        {"clocked in ignores a missed alert",
         true,
         {AlertType::shiftMissed},
         AttendanceStatus::onShift},
        {"no alert, not clocked in", false, {}, AttendanceStatus::late},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Shift shift = shiftAt(QStringLiteral("s1"), local(9));
        OfficeDashboardData::Fields fields = baseFields(local(9, 30));
        fields.shifts = {shift};
        // Clocking in at 09:02 is inside the 5 minutes of grace, so the expected status is plain
        // onShift, despite the open shiftMissed alert.
        if (c.clockedIn)
            fields.attendance = {arrival(shift, local(9, 2))};
        for (AlertType type : c.alerts)
            fields.openAlerts.append(alertFor(shift.id, type));
        EXPECT_EQ(OfficeDashboardData(fields).statusFor(shift), c.expected);
    }
}

TEST(OfficeDashboardDataTest, GraceComesFromTheLoadedDepotElseTheCompany)
{
    Shift known = shiftAt(QStringLiteral("known"), local(9));
    known.depotId = QStringLiteral("depot-1");
    Shift unknown = shiftAt(QStringLiteral("unknown"), local(9));
    // No loaded depot has this id, so the shift falls back to the company's 5 minutes.
    unknown.depotId = QStringLiteral("depot-gone");
    OfficeDashboardData::Fields fields = baseFields(local(10));
    Depot depot;
    depot.id = QStringLiteral("depot-1");
    depot.attendanceGraceMinutes = 15;
    fields.depots = {depot};
    fields.shifts = {known, unknown};
    // Both clocked in 12 minutes after their start, with a reason.
    AttendanceRecord a = arrival(known, local(9, 12));
    a.manualStartReason = QStringLiteral("  Traffic  ");
    AttendanceRecord b = arrival(unknown, local(9, 12));
    b.manualStartReason = QStringLiteral("  Traffic  ");
    fields.attendance = {a, b};
    const OfficeDashboardData data(fields);

    EXPECT_EQ(data.graceFor(known), 15);
    EXPECT_EQ(data.graceFor(unknown), 5);
    // 12 minutes after the start with 15 of grace gives 0, not -3.
    EXPECT_EQ(data.lateMinutesFor(known), 0);
    EXPECT_EQ(data.latenessLabelFor(known), QString());
    EXPECT_EQ(data.lateReasonFor(known), QString()) << "a reason only shows with lateness";
    // The same clock-in with the company's grace gives 12 - 5 = 7 minutes, and now the reason
    // appears, trimmed.
    EXPECT_EQ(data.lateMinutesFor(unknown), 7);
    EXPECT_EQ(data.latenessLabelFor(unknown), QStringLiteral("7m"));
    EXPECT_EQ(data.lateReasonFor(unknown), QStringLiteral("Traffic"));
}

TEST(OfficeDashboardDataTest, LiveNowOrdersMissedLateNotArrivedThenOnShift)
{
    const DateTime now = local(10);
    // Runs from 06:00 to 14:00 and has a clock-in, so it is live at 10:00 but comes last, behind
    // the shifts nobody has arrived for.
    const Shift onShift = shiftAt(QStringLiteral("on"), local(6));
    const Shift waiting = shiftAt(QStringLiteral("waiting"), local(9, 58)); // inside its grace
    // Two hours past its start with no arrival and no alert, so its lateness is derived from the
    // clock alone.
    const Shift late = shiftAt(QStringLiteral("late"), local(8));
    const Shift missed = shiftAt(QStringLiteral("missed"), local(7));
    const Shift atNow = shiftAt(QStringLiteral("at-now"), now);
    const Shift later = shiftAt(QStringLiteral("later"), local(14));
    // Runs from 01:00 to 05:00 and is clocked out below, so it counts as finished and stays out of
    // the live list.
    const Shift done = shiftAt(QStringLiteral("done"), local(1), 4);
    // Its hours, 05:00 to 13:00, cover now, yet it is expected only in the rest of today: the
    // standby kind keeps it out of the live list.
    Shift standby = shiftAt(QStringLiteral("standby"), local(5));
    standby.kind = ShiftKind::standby;
    OfficeDashboardData::Fields fields = baseFields(now);
    // The input order differs from the expected live order, so a list that merely kept it would
    // fail.
    fields.shifts = {done, standby, onShift, missed, late, waiting, atNow, later};
    fields.attendance = {arrival(onShift, local(6)), arrival(done, local(1), local(5))};
    fields.openAlerts = {alertFor(missed.id, AlertType::shiftMissed)};
    const OfficeDashboardData data(fields);

    // "waiting" and "at-now" are both not arrived and not yet late, and the one that started at
    // 09:58 comes before the one at 10:00.
    EXPECT_EQ(ids(data.liveNowShifts()),
              QStringList({"missed", "late", "waiting", "at-now", "on"}));
    EXPECT_TRUE(data.isLiveNow(atNow));
    EXPECT_EQ(ids(data.upcomingShifts()), QStringList({"later"}))
        << "a shift starting at now is live, not upcoming";
    EXPECT_EQ(ids(data.restOfTodayShifts()), QStringList({"standby", "later"}));
    EXPECT_EQ(ids(data.onShiftNow()), QStringList({"on"}));
    // "done" has a clock-in too, but is already clocked out, so only "on" counts.
    EXPECT_EQ(data.arrivedCount(), 1);
    // Only the first two entries are pinned: the shift being worked, then the one still to come.
    EXPECT_EQ(ids(data.operationShifts()).mid(0, 2), QStringList({"on", "later"}));
    EXPECT_TRUE(data.isFinishedToday(done));
}

TEST(OfficeDashboardDataTest, AttentionKeepsFourDefectsThenTheMostSevereNewestAlerts)
{
    OfficeDashboardData::Fields fields = baseFields(local(12));
    // Five critical defects, one more than the list keeps, so AB4 must be missing from the titles.
    for (int i = 0; i < 5; ++i) {
        Defect defect;
        defect.id = QStringLiteral("d%1").arg(i);
        defect.severity = DefectSeverity::critical;
        defect.vehicleRegistrationSnapshot = QStringLiteral("AB%1").arg(i);
        defect.description = QStringLiteral("Brakes");
        fields.defects.append(defect);
    }
    // Ten alerts: an info one a minute ago, criticals from yesterday, warnings, one undated.
    const auto alert = [&](const char *id, AlertSeverity severity, std::optional<DateTime> at) {
        Alert a;
        a.id = QString::fromLatin1(id);
        a.title = a.id;
        a.severity = severity;
        a.detectedAt = at;
        a.driverNameSnapshot = QStringLiteral("Sam");
        fields.openAlerts.append(a);
    };
    alert("info-new", AlertSeverity::info, local(11, 59));
    alert("crit-undated", AlertSeverity::critical, std::nullopt);
    alert("crit-old", AlertSeverity::critical, local(9, 0, -1));
    alert("crit-new", AlertSeverity::critical, local(8));
    // warn-0 to warn-5 are detected from 07:00 to 07:05, so warn-5 is the newest of them. The
    // temporary byte array lives until the call returns, and by then the lambda has made its own
    // QString.
    for (int i = 0; i < 6; ++i)
        alert(QStringLiteral("warn-%1").arg(i).toLatin1().constData(), AlertSeverity::warning,
              local(7, i));
    // A check that reported a defect adds no item of its own: none of the expected titles belongs
    // to it.
    WalkaroundCheck check;
    check.id = QStringLiteral("c1");
    check.status = WalkaroundCheckStatus::defectReported;
    check.startedAt = local(8);
    check.submittedAt = local(8, 10);
    fields.checks = {check};
    const QList<OfficeDashboardAttentionItem> items = OfficeDashboardData(fields).attentionItems();

    QStringList titles;
    for (const auto &item : items)
        titles.append(item.title);
    // Four defects leave room for four alerts. Severity goes first, so yesterday's critical alert
    // beats today's warnings, and info-new drops out although it is the newest. Within one
    // severity the newest leads and an undated alert comes last, which leaves one place for
    // warn-5.
    EXPECT_EQ(
        titles,
        QStringList({"Critical defect · AB0", "Critical defect · AB1", "Critical defect · AB2",
                     "Critical defect · AB3", "crit-new", "crit-old", "crit-undated", "warn-5"}));
    EXPECT_EQ(items.at(0).route, QStringLiteral("/office/defect/d0"));
    // Driver, then the detection time in Chicago. The undated alert below has the driver alone,
    // with no separator left over.
    EXPECT_EQ(items.at(5).subtitle, QStringLiteral("Sam · 09/03/2025 09:00"));
    EXPECT_EQ(items.at(6).subtitle, QStringLiteral("Sam"));
    EXPECT_EQ(items.at(7).severity, OfficeDashboardAttentionSeverity::warning);
}

TEST(OfficeDashboardDataTest, ActivityTakesOnlyTheFirstFifteenChecksAndDefects)
{
    OfficeDashboardData::Fields fields = baseFields(local(23, 30));
    // Listed newest first, but the sixteenth carries the latest time: it must still be left out.
    for (int i = 0; i < 16; ++i) {
        WalkaroundCheck check;
        check.id = QStringLiteral("c%1").arg(i);
        check.driverNameSnapshot = QStringLiteral("Ann");
        check.vehicle.registration = QStringLiteral("CK%1").arg(i);
        // Check i starts at 08:00 plus i minutes, so c14 is at 08:14, while c15 is at 23:15, still
        // before now at 23:30. If the list were sorted before it was cut to fifteen, c15 would
        // come out on top.
        check.startedAt = local(i == 15 ? 23 : 8, i);
        check.submittedAt = check.startedAt;
        // Only this check has the key, and the last expectation uses it for the other wording.
        if (i == 0)
            check.templateKey = QStringLiteral("tyre_tread_readings");
        fields.checks.append(check);
        Defect defect;
        defect.id = QStringLiteral("d%1").arg(i);
        defect.reportedByNameSnapshot = QStringLiteral("Bo");
        defect.vehicleRegistrationSnapshot = QStringLiteral("DF%1").arg(i);
        // The defects follow the same pattern an hour earlier: d14 is at 07:14 and d15 at 23:15.
        defect.reportedAt = local(i == 15 ? 23 : 7, i);
        fields.defects.append(defect);
    }
    const Shift shift = shiftAt(QStringLiteral("s"), local(6));
    AttendanceRecord adjusted = arrival(shift, std::nullopt);
    adjusted.officeAdjusted = true; // without an updated time: no event
    fields.attendance = {adjusted};
    const OfficeDashboardData data(fields);

    const QList<OfficeDashboardActivityEvent> events = data.recentActivityEvents();
    // Thirty entries pass the first cut, and the merged list is then limited to ten. The ten
    // newest are the checks c14 down to c5, as each remaining defect is older than 08:00.
    ASSERT_EQ(events.size(), 10);
    for (const auto &event : events) {
        EXPECT_FALSE(event.text.contains(QStringLiteral("CK15")));
        EXPECT_FALSE(event.text.contains(QStringLiteral("DF15")));
    }
    EXPECT_EQ(events.at(0).text, QStringLiteral("Ann submitted a plimsorra (CK14)"));
    // The limit of fifteen applies to the activity list only; the count for today includes all
    // sixteen.
    EXPECT_EQ(data.checksTodayCount(), 16) << "23:xx local is still today in Chicago";

    // Keeps just the check with the tread key, so its event is the newest one. The new list holds
    // a copy of the element, made before the assignment replaces the old list.
    fields.checks = {fields.checks.at(0)};
    fields.defects.clear();
    EXPECT_EQ(OfficeDashboardData(fields).recentActivityEvents().at(0).text,
              QStringLiteral("Ann submitted a tread depth check (CK0)"));
}

TEST(OfficeDashboardDataTest, UpcomingMaintenanceWindowOrderAndWording)
{
    const auto item = [](const char *id, std::optional<int> dueInDays,
                         VehicleMaintenanceStatus status = VehicleMaintenanceStatus::current) {
        VehicleMaintenanceItem i;
        i.id = QString::fromLatin1(id);
        i.scheduleType = MaintenanceScheduleType::mot;
        i.status = status;
        if (dueInDays)
            i.nextDueDate = DateTime::utc(2025, 3, 10).addDays(*dueInDays);
        return i;
    };
    // Late evening in Chicago is the next day in UTC: the company's today must still be the 10th.
    OfficeDashboardData::Fields fields = baseFields(local(23, 30));
    // Due tomorrow like "in-1", so only its schedule type can keep it out of the list; the
    // archived item below differs only by its archive time.
    VehicleMaintenanceItem tax = item("tax", 1);
    tax.scheduleType = MaintenanceScheduleType::tax;
    VehicleMaintenanceItem archived = item("archived", 1);
    archived.archivedAt = DateTime::utc(2025, 3, 1);
    VehicleMaintenanceItem undated
        = item("undated", std::nullopt, VehicleMaintenanceStatus::dueSoon);
    // Now is 04:30 UTC on 11 March. Counted from the UTC day, "in-8" would be 7 days away and slip
    // into the window, and "today" would read as overdue.
    fields.maintenanceItems = {item("in-8", 8),
                               item("in-7", 7),
                               undated,
                               item("today", 0),
                               item("ago-1", -1),
                               item("ago-2", -2),
                               item("in-1", 1),
                               item("in-3", 3),
                               tax,
                               archived,
                               item("done", 2, VehicleMaintenanceStatus::completed)};
    const OfficeDashboardData data(fields);

    QStringList order;
    for (const auto &i : data.upcomingMaintenance())
        order.append(i.id);
    // Overdue items stay in, the window ends with day 7 included, and the order is by due date. An
    // item without a date gets in through its dueSoon status and comes last.
    EXPECT_EQ(order, QStringList({"ago-2", "ago-1", "today", "in-1", "in-3", "in-7", "undated"}));

    struct Case
    {
        VehicleMaintenanceItem item;
        QString when;
        // 0 for overdue, 1 for the rest. An undated item takes its rank from its status.
        int rank;
    };
    VehicleMaintenanceItem detailed = undated;
    // For an undated item the detail text, trimmed, replaces the general "Due soon".
    detailed.statusDetail = QStringLiteral("  Book soon ");
    // One day past due reads just "Overdue"; the number of days appears from two on. Today and
    // tomorrow have their own words, and later days show the date.
    const QList<Case> cases = {
        {item("ago-2", -2), QStringLiteral("Overdue by 2 days"), 0},
        {item("ago-1", -1), QStringLiteral("Overdue"), 0},
        {item("today", 0), QStringLiteral("Due today"), 1},
        {item("in-1", 1), QStringLiteral("Due tomorrow"), 1},
        {item("in-3", 3), QStringLiteral("Due 13/03/2025"), 1},
        {undated, QStringLiteral("Due soon"), 1},
        {detailed, QStringLiteral("Book soon"), 1},
        {item("undated-overdue", std::nullopt, VehicleMaintenanceStatus::overdue),
         QStringLiteral("Overdue"), 0},
    };
    // Some of these items are not in the list that data was built from, so wording and rank have
    // to come from the argument and the clock.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item.id.toStdString());
        EXPECT_EQ(data.upcomingMaintenanceWhen(c.item), c.when);
        EXPECT_EQ(data.maintenanceRank(c.item), c.rank);
    }
}

TEST(OfficeDashboardDataTest, AnEmptyRecordGivesZeroesAndEmptyLists)
{
    const OfficeDashboardData data(baseFields(local(9)));
    // The counts are added up to check them in one go; as none can be negative, a sum of 0 means
    // each of them is 0.
    EXPECT_EQ(data.outOfServiceVehicleCount() + data.checksTodayCount() + data.openDefectCount()
                  + data.arrivedCount(),
              0);
    EXPECT_TRUE(data.attentionItems().isEmpty());
    EXPECT_TRUE(data.recentActivityEvents().isEmpty());
    EXPECT_TRUE(data.upcomingMaintenance().isEmpty());
    EXPECT_TRUE(data.liveNowShifts().isEmpty());
}

TEST(OfficeDashboardDataTest, ALaterRecordOfTheSameShiftReplacesTheFirst)
{
    const Shift shift = shiftAt(QStringLiteral("s"), local(9));
    OfficeDashboardData::Fields fields = baseFields(local(10));
    fields.shifts = {shift};
    // Both records belong to one shift, and the order matters: the one with the clock-in comes
    // second and must win. If the first were kept, the shift would not count as clocked in.
    fields.attendance = {arrival(shift, std::nullopt), arrival(shift, local(9))};
    const OfficeDashboardData data(fields);
    EXPECT_TRUE(data.isClockedIn(shift));
    // Two records, but one event: the replaced record must not add another.
    EXPECT_EQ(data.recentActivityEvents().size(), 1);
}

} // namespace office_dashboard_data_test
