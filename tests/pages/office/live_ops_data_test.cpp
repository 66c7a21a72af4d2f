/*
 * Checks what the live view derives from loaded records: which shifts count, how a row is labelled
 * and tinted, and when a device is online. Small builders make the records, a test gathers them in
 * LiveOpsData::Reads, and dataOf joins them with a London clock, a company and a chosen now.
 * LiveShiftPresentation::of then turns one shift plus that data into a row, whose text and colours
 * are compared with literals. Now is handed in rather than read from the machine, so results that
 * depend on time stay the same on each run.
 */
#include "pages/office/live_ops_data.h"

#include <gtest/gtest.h>

namespace live_ops_data_test {

using platform::DateTime;

namespace {

CompanyClock london()
{
    return CompanyClock::forTimezone(QStringLiteral("Europe/London"));
}

// London wall time on 3 February 2025 (GMT).
DateTime at(int hour, int minute = 0, int second = 0)
{
    // combineLocal is given hour and minute only, so seconds are added to the resulting instant.
    // The heartbeat test needs them: at(8, 54, 59) is one second past its limit.
    return london().combineLocal(QDate(2025, 2, 3), hour, minute).instant().addSeconds(second);
}

// Builds an eight-hour shift: hour 8 gives 08:00 to 16:00. The status is left at its default, so a
// test that wants another one sets it afterwards.
Shift shiftOf(const QString &id, const QString &driverId, int hour)
{
    Shift shift;
    shift.id = id;
    shift.driverId = driverId;
    shift.driverNameSnapshot = QStringLiteral("Driver ") + driverId;
    shift.scheduledStart = at(hour);
    shift.scheduledEnd = at(hour + 8);
    // The padding lets the summary line test show that the depot name is trimmed, since it expects
    // plain "Bristol".
    shift.depotNameSnapshot = QStringLiteral(" Bristol ");
    return shift;
}

Vehicle vehicleOf(const QString &id, const QString &registration,
                  VehicleOperationalStatus status = VehicleOperationalStatus::available)
{
    Vehicle vehicle;
    vehicle.id = id;
    vehicle.registration = registration;
    vehicle.operationalStatus = status;
    return vehicle;
}

// The defect id comes from the vehicle id alone, so two defects on "van" share the id
// "van-defect". The vehicle test still expects both to be counted, which would fail if defects
// were merged by id.
Defect defectOn(const QString &vehicleId, DefectSeverity severity)
{
    Defect defect;
    defect.id = vehicleId + QStringLiteral("-defect");
    defect.vehicleId = vehicleId;
    defect.severity = severity;
    return defect;
}

// Ties a vehicle to a driver, not to a shift: no shift id is filled in, so a row has to find its
// usage through the driver id.
ShiftVehicleUsage usageOf(const QString &driverId, const QString &vehicleId,
                          const QString &registration)
{
    ShiftVehicleUsage usage;
    usage.driverId = driverId;
    usage.vehicleId = vehicleId;
    usage.vehicleRegistrationSnapshot = registration;
    return usage;
}

// Sets the company grace to 5 minutes, which the arrival test relies on when no loaded depot
// supplies its own. Now defaults to 09:00 and is converted to London local time before it is
// passed on.
LiveOpsData dataOf(LiveOpsData::Reads reads, const DateTime &now = at(9))
{
    Company company;
    company.defaultAttendanceGraceMinutes = 5;
    return LiveOpsData(london(), company, london().toLocal(now), std::move(reads));
}

} // namespace

TEST(LiveOpsData, CancelledShiftsLeaveAndTheRestRunByStart)
{
    LiveOpsData::Reads reads;
    // At 06:00 the cancelled shift starts before the other two, so it would head the list if it
    // were only sorted and not dropped. The input order is also wrong on purpose of the sort:
    // 10:00 stands before 07:00.
    Shift cancelled = shiftOf(QStringLiteral("c"), QStringLiteral("d1"), 6);
    cancelled.status = ShiftStatus::cancelled;
    reads.shifts = {shiftOf(QStringLiteral("late"), QStringLiteral("d1"), 10), cancelled,
                    shiftOf(QStringLiteral("early"), QStringLiteral("d2"), 7)};
    const LiveOpsData data = dataOf(reads);
    ASSERT_EQ(data.shifts().size(), 2);
    EXPECT_EQ(data.shifts().at(0).id, QStringLiteral("early"));
    EXPECT_EQ(data.shifts().at(1).id, QStringLiteral("late"));
}

TEST(LiveShiftPresentation, AnAlertOfTheDriverListsOnEveryRowOfThatDriverAndTintsItAmber)
{
    LiveOpsData::Reads reads;
    const Shift morning = shiftOf(QStringLiteral("s1"), QStringLiteral("d1"), 6);
    const Shift evening = shiftOf(QStringLiteral("s2"), QStringLiteral("d1"), 18);
    const Shift other = shiftOf(QStringLiteral("s3"), QStringLiteral("d2"), 18);
    reads.shifts = {morning, evening, other};
    Alert aboutDriver;
    aboutDriver.id = QStringLiteral("a1");
    aboutDriver.driverId = QStringLiteral("d1");
    // This id matches none of the three shifts, so the alert can reach the rows of d1 only through
    // its driver id.
    aboutDriver.shiftId = QStringLiteral("elsewhere");
    aboutDriver.title = QStringLiteral("Walkaround missing");
    reads.openAlerts = {aboutDriver};
    // At 05:00 all three shifts still lie ahead, so lateness plays no part in the tints below.
    const LiveOpsData data = dataOf(reads, at(5));

    for (const Shift &shift : {morning, evening}) {
        const LiveShiftPresentation row = LiveShiftPresentation::of(shift, data);
        ASSERT_EQ(row.alerts.size(), 1) << shift.id.toStdString();
        // The same colour digits as the late state's 0xFFF59E0B, with 0x14 instead of 0xFF in the
        // top byte.
        EXPECT_EQ(row.rowTint(), std::optional<quint32>(0x14F59E0B));
    }
    // The shift of d2 starts at 18:00 just like the evening one of d1, so only the driver
    // separates the row with the alert from the row without it.
    EXPECT_TRUE(LiveShiftPresentation::of(other, data).alerts.isEmpty());
    EXPECT_EQ(LiveShiftPresentation::of(other, data).rowTint(), std::nullopt);
}

TEST(LiveShiftPresentation, TheVehicleCellFollowsTheVehicleInUseElseThePlannedOne)
{
    struct Case
    {
        const char *name;
        QStringList planned;
        QList<ShiftVehicleUsage> inUse;
        // Registration of the vehicle in use, else of the planned one, else the planned id if that
        // vehicle isn't loaded. Unset when there is neither a plan nor a usage.
        std::optional<QString> label;
        // Follows the plan alone: it stays "VA11 NNN" while the driver uses the truck, and is
        // empty without a plan.
        QString assigned;
        // True when a planned vehicle is not in use, which includes a plan with no usage at all.
        // Without a plan it is false, even if some vehicle is in use.
        bool mismatch;
        // Ids of the loaded vehicles behind the row; "ghost" has no Vehicle record, so its list is
        // empty.
        QStringList vehicles;
        // Counted by vehicle id, so the defect of "ghost" counts although the vehicle itself isn't
        // loaded.
        int defects;
        bool critical;
        // Red for a critical defect or an out-of-service vehicle. The major defect on "ghost" and
        // the minor one on "truck" leave the row without a tint.
        std::optional<quint32> tint;
    };
    const auto use = [](const char *id, const char *registration) {
        return usageOf(QStringLiteral("d1"), QString::fromLatin1(id),
                       QString::fromLatin1(registration));
    };
    const QList<Case> cases{
        // The planned van has a critical defect, but the driver took another: no red.
        {"another vehicle in use",
         {"van"},
         {use("truck", "TR11 UCK")},
         QStringLiteral("TR11 UCK"),
         QStringLiteral("VA11 NNN"),
         true,
         {"truck"},
         1,
         false,
         std::nullopt},
        {"the planned vehicle in use",
         {"van"},
         {use("van", "VA11 NNN")},
         QStringLiteral("VA11 NNN"),
         QStringLiteral("VA11 NNN"),
         false,
         {"van"},
         2,
         true,
         0x0FDC2626},
        {"planned, none in use",
         {"van"},
         {},
         QStringLiteral("VA11 NNN"),
         QStringLiteral("VA11 NNN"),
         true,
         {"van"},
         2,
         true,
         0x0FDC2626},
        // Not loaded: shown by its id, no vehicle, its defects still counted.
        {"planned vehicle not loaded",
         {"ghost"},
         {},
         QStringLiteral("ghost"),
         QStringLiteral("ghost"),
         true,
         {},
         1,
         false,
         std::nullopt},
        {"an out-of-service vehicle in use",
         {},
         {use("oos", "OO55 SSS")},
         QStringLiteral("OO55 SSS"),
         QString(),
         false,
         {"oos"},
         0,
         false,
         0x0FDC2626},
        {"no vehicle at all", {}, {}, std::nullopt, QString(), false, {}, 0, false, std::nullopt},
    };
    // Vehicles and defects are the same for each case; only the plan and the usage change. A
    // different result therefore comes from which vehicle the row follows, not from other records.
    for (const Case &c : cases) {
        LiveOpsData::Reads reads;
        Shift shift = shiftOf(QStringLiteral("s1"), QStringLiteral("d1"), 6);
        shift.assignedVehicleIds = c.planned;
        // The mode is kept in step with the plan: none for an empty list, fixed otherwise.
        shift.vehicleAssignmentMode
            = c.planned.isEmpty() ? VehicleAssignmentMode::none : VehicleAssignmentMode::fixed;
        reads.shifts = {shift};
        reads.vehicles = {vehicleOf(QStringLiteral("van"), QStringLiteral("VA11 NNN")),
                          vehicleOf(QStringLiteral("truck"), QStringLiteral("TR11 UCK")),
                          vehicleOf(QStringLiteral("oos"), QStringLiteral("OO55 SSS"),
                                    VehicleOperationalStatus::outOfService)};
        // The van has two open defects, one of them critical, the truck has one minor, and "oos"
        // has none. Its red tint can thus come only from its operational status.
        reads.openDefects = {defectOn(QStringLiteral("van"), DefectSeverity::critical),
                             defectOn(QStringLiteral("van"), DefectSeverity::minor),
                             defectOn(QStringLiteral("truck"), DefectSeverity::minor),
                             defectOn(QStringLiteral("ghost"), DefectSeverity::major)};
        reads.activeUsages = c.inUse;
        const LiveShiftPresentation row = LiveShiftPresentation::of(shift, dataOf(reads, at(5)));
        QStringList vehicles;
        for (const Vehicle &vehicle : row.vehicles)
            vehicles.append(vehicle.id);
        // Adds the case name to a failure message. The checks are EXPECT, so a failing case
        // doesn't stop the others.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row.vehicleLabel(), c.label);
        EXPECT_EQ(row.assignedRegistrations, c.assigned);
        EXPECT_EQ(row.vehicleMismatch, c.mismatch);
        EXPECT_EQ(vehicles, c.vehicles);
        EXPECT_EQ(row.openDefectCount, c.defects);
        EXPECT_EQ(row.hasCriticalDefect, c.critical);
        EXPECT_EQ(row.rowTint(), c.tint);
    }
}

TEST(LiveShiftPresentation, TheArrivalLabelNamesTimeMethodReasonAndLatenessPastTheGrace)
{
    struct Case
    {
        const char *name;
        // Unset means that a record exists but nobody has clocked in yet; the label is then unset
        // too, even with a method and a reason on the record.
        std::optional<DateTime> actualStart;
        std::optional<AttendanceMethod> method;
        std::optional<QString> depotId;
        std::optional<QString> arrival;
    };
    // Put on the record in all cases, with padding. The label may show it only with lateness, and
    // trimmed.
    const QString reason = QStringLiteral("  Stuck behind a breakdown ");
    // Lateness is the clock-in minus the 08:00 start minus the grace. 08:10 with the depot's 10
    // minutes gives 0, 08:12 with the company's 5 gives 7m, and 09:10 gives 70 - 5 = 65 minutes,
    // written as 1h 5m.
    const QList<Case> cases{
        {"not clocked in", std::nullopt, AttendanceMethod::geofence, std::nullopt, std::nullopt},
        // The depot's 10 minutes of grace cover it: no reason, no lateness.
        {"within the depot's grace", at(8, 10), AttendanceMethod::geofence, QStringLiteral("depot"),
         QStringLiteral("Arrived 08:10 (geofence)")},
        // An unloaded depot falls back to the company's 5 minutes.
        {"late past the company grace", at(8, 12), AttendanceMethod::geofence,
         QStringLiteral("unknown-depot"),
         QStringLiteral("Arrived 08:12 (geofence) · Stuck behind a breakdown · 7m late")},
        {"an hour late without a method", at(9, 10), std::nullopt, std::nullopt,
         QStringLiteral("Arrived 09:10 · Stuck behind a breakdown · 1h 5m late")},
    };
    for (const Case &c : cases) {
        Shift shift = shiftOf(QStringLiteral("s1"), QStringLiteral("d1"), 8);
        shift.depotId = c.depotId;
        Depot depot;
        depot.id = QStringLiteral("depot");
        depot.attendanceGraceMinutes = 10;
        AttendanceRecord record;
        record.shiftId = shift.id;
        record.actualStart = c.actualStart;
        record.checkInMethod = c.method;
        record.manualStartReason = reason;
        LiveOpsData::Reads reads;
        reads.shifts = {shift};
        reads.depots = {depot};
        reads.attendance = {record};
        // Now is 10:00 for each case, yet 08:12 still reads as 7m late: lateness is measured to
        // the clock-in, not to now.
        const LiveShiftPresentation row = LiveShiftPresentation::of(shift, dataOf(reads, at(10)));
        EXPECT_EQ(row.arrivalLabel(), c.arrival) << c.name;
    }
    // No record at all: nothing to say about arrival.
    LiveOpsData::Reads reads;
    const Shift shift = shiftOf(QStringLiteral("s1"), QStringLiteral("d1"), 8);
    reads.shifts = {shift};
    const LiveOpsData data = dataOf(reads);
    EXPECT_EQ(LiveShiftPresentation::of(shift, data).arrivalLabel(), std::nullopt);
    // Now is 09:00, an hour past the start, but without a record there is no clock-in to measure,
    // so the result is 0.
    EXPECT_EQ(data.lateMinutesFor(shift), 0);
    EXPECT_TRUE(data.lateReasonFor(shift).isEmpty());
}

TEST(LiveShiftPresentation, TheWalkaroundLabelTakesTheLatestFullCheckOfAnyDay)
{
    const auto check = [](const char *driver, WalkaroundCheckStatus status, const DateTime &start,
                          const char *templateKey = nullptr) {
        WalkaroundCheck c;
        c.driverId = QString::fromLatin1(driver);
        c.status = status;
        c.startedAt = start;
        // Without a key the check keeps its default template key, and the test expects such a
        // check to count as a full one.
        if (templateKey)
            c.templateKey = QString::fromLatin1(templateKey);
        return c;
    };
    LiveOpsData::Reads reads;
    const Shift shift = shiftOf(QStringLiteral("s1"), QStringLiteral("d1"), 8);
    const Shift other = shiftOf(QStringLiteral("s2"), QStringLiteral("d2"), 8);
    reads.shifts = {shift, other};
    // Newest first as loaded: a fuel check today, then yesterday's defect, then an older pass.
    reads.checks = {check("d1", WalkaroundCheckStatus::pass, at(7), "operational_readings"),
                    check("d1", WalkaroundCheckStatus::pass, at(7).addDays(-3)),
                    check("d1", WalkaroundCheckStatus::defectReported, at(7).addDays(-1))};
    // The pass from three days ago stands before yesterday's defect report, so the label has to
    // compare start times and can't take the first match. It must also skip today's check with the
    // "operational_readings" key, though that is the latest of all.
    const LiveOpsData data = dataOf(reads);
    EXPECT_EQ(LiveShiftPresentation::of(shift, data).walkaroundLabel(),
              QStringLiteral("Plimsorra: defectReported"));
    // Driver d2 has no checks, so the fallback text appears; the checks of d1 must not leak into
    // this row.
    EXPECT_EQ(LiveShiftPresentation::of(other, data).walkaroundLabel(),
              QStringLiteral("Plimsorra: None today"));
    EXPECT_EQ(LiveShiftPresentation::of(shift, data).summaryLine(),
              QStringLiteral("08:00–16:00 · Bristol"));
}

TEST(LiveShiftPresentation, EachStateHasItsColour)
{
    // Ten states share five colours, so a new state needs its own pair here to be covered.
    const QList<std::pair<LiveOperationalState, quint32>> cases{
        {LiveOperationalState::missed, 0xFFDC2626},
        {LiveOperationalState::notArrived, 0xFFDC2626},
        {LiveOperationalState::late, 0xFFF59E0B},
        {LiveOperationalState::dueSoon, 0xFFF59E0B},
        {LiveOperationalState::completed, 0xFF16A34A},
        {LiveOperationalState::arrived, 0xFF16A34A},
        {LiveOperationalState::onShift, 0xFF16A34A},
        {LiveOperationalState::working, 0xFF16A34A},
        {LiveOperationalState::walkaroundInProgress, 0xFF1E88C7},
        {LiveOperationalState::expected, 0xFF6B7280},
    };
    // The state is streamed as a number to tell which pair failed, as several have the same
    // colour.
    for (const auto &[state, colour] : cases)
        EXPECT_EQ(liveStateColor(state), colour) << static_cast<int>(state);
}

TEST(LiveOpsData, ADeviceIsOnlineUpToExactlyFiveMinutesAfterItsHeartbeat)
{
    struct Case
    {
        std::optional<DateTime> heartbeat;
        QString line;
    };
    Depot depot;
    depot.id = QStringLiteral("depot");
    depot.name = QStringLiteral("Bristol");
    // With now at 09:00 the limit falls on 08:55:00, which still counts as online; 08:54:59 is
    // offline. The text drops the seconds and shows 08:54. Without a heartbeat that part of the
    // line is left out.
    const QList<Case> cases{
        {at(8, 55), QStringLiteral("Bristol · Online · Last heartbeat 03/02/2025 08:55")},
        {at(8, 54, 59), QStringLiteral("Bristol · Offline · Last heartbeat 03/02/2025 08:54")},
        {std::nullopt, QStringLiteral("Bristol · Offline")},
    };
    LiveOpsData::Reads reads;
    reads.depots = {depot};
    const LiveOpsData data = dataOf(reads, at(9));
    for (const Case &c : cases) {
        DepotDevice device;
        device.depotId = depot.id;
        device.lastHeartbeatAt = c.heartbeat;
        EXPECT_EQ(data.deviceStatusLine(device), c.line);
    }
    // Its depot isn't among the loaded ones, so the line starts with the depot id instead of a
    // name.
    DepotDevice elsewhere;
    elsewhere.depotId = QStringLiteral("depot-9");
    EXPECT_EQ(data.deviceStatusLine(elsewhere), QStringLiteral("depot-9 · Offline"));
}

} // namespace live_ops_data_test
