/*
 * Checks how TimelineBuilder turns stored records into a driver's timeline, a vehicle's timeline
 * and a vehicle's mileage history. The helpers build records with fixed names and times, and a
 * test then changes the fields it is about. For the two timelines, the resulting items are cut
 * down to comparable rows and matched against a complete expected list, so a missing, extra or
 * misplaced entry fails as surely as a wrong text. The mileage test compares its entries field by
 * field, because there the flag on a falling reading matters.
 */
#include "attendance/timeline_builder.h"

#include <gtest/gtest.h>

#include "checks/operational_readings_constants.h"

namespace timeline_builder_test {

using platform::DateTime;

namespace {

// Every time in these tests is UTC in March 2025, so at(3, 6, 4) is 06:04 on 3 March and the day
// number alone shows which record is newer.
DateTime at(int day, int hour, int minute = 0)
{
    return DateTime::utc(2025, 3, day, hour, minute);
}

// The fixed hours are what the expected detail "06:00 – 14:30" comes from. No depot name is set,
// so a test that wants one in the detail has to add it.
Shift shiftOn(const QString &id, int day, ShiftStatus status = ShiftStatus::scheduled)
{
    Shift shift;
    shift.id = id;
    shift.driverId = QStringLiteral("amy");
    shift.driverNameSnapshot = QStringLiteral("Amy Driver");
    shift.scheduledStart = at(day, 6);
    shift.scheduledEnd = at(day, 14, 30);
    shift.status = status;
    return shift;
}

// The status follows from the end: with one the usage is completed, without one it is active. A
// cancelled usage therefore needs its status overwritten afterwards. The shift, driver and
// registration are the same for all usages, whatever vehicle id is passed.
ShiftVehicleUsage usage(const QString &id, const QString &vehicleId, const DateTime &start,
                        std::optional<double> startMileage,
                        std::optional<DateTime> end = std::nullopt,
                        std::optional<double> endMileage = std::nullopt)
{
    ShiftVehicleUsage u;
    u.id = id;
    u.shiftId = QStringLiteral("s1");
    u.driverId = QStringLiteral("amy");
    u.driverNameSnapshot = QStringLiteral("Amy Driver");
    u.vehicleId = vehicleId;
    u.vehicleRegistrationSnapshot = QStringLiteral("AB12 CDE");
    u.startedAt = start;
    u.endedAt = end;
    u.startMileage = startMileage;
    u.endMileage = endMileage;
    u.status = end ? ShiftVehicleUsageStatus::completed : ShiftVehicleUsageStatus::active;
    return u;
}

// The start lies 20 minutes before submission, so a check submitted at 07:00 began at 06:40. The
// two differ on purpose in the data: the expected entries stand at the submission time, and using
// the start instead would show up as a wrong row.
WalkaroundCheck check(const QString &id, const QString &vehicleId, const DateTime &submitted,
                      double mileage)
{
    WalkaroundCheck c;
    c.id = id;
    c.vehicle.id = vehicleId;
    c.vehicle.registration = QStringLiteral("AB12 CDE");
    c.vehicle.odometerUnit = OdometerUnit::miles;
    c.driverId = QStringLiteral("amy");
    c.driverNameSnapshot = QStringLiteral("Amy Driver");
    c.mileage = mileage;
    c.startedAt = submitted.addMinutes(-20);
    c.submittedAt = submitted;
    c.status = WalkaroundCheckStatus::pass;
    return c;
}

// Holds the part of a timeline item that a reader sees, with its time and kind. Ids are not part
// of the comparison, so a test that cares about them checks them separately.
struct Row
{
    TimelineEventKind kind;
    DateTime at;
    QString title;
    std::optional<QString> detail;
    std::optional<QString> tone;

    // Compares the members in order, optionals included, so an absent detail differs from an empty
    // one.
    bool operator==(const Row &) const = default;
};

// GoogleTest uses this to print rows when a comparison fails. The kind appears as its number, and
// an absent detail or tone appears as "-".
std::ostream &operator<<(std::ostream &out, const Row &row)
{
    return out << static_cast<int>(row.kind) << " " << row.at.toUtcIsoString().toStdString() << " "
               << row.title.toStdString() << " / " << row.detail.value_or("-").toStdString()
               << " / " << row.tone.value_or("-").toStdString();
}

// Keeps the order of the items, since the order is part of what the tests compare.
std::vector<Row> rows(const QList<TimelineItem> &items)
{
    std::vector<Row> result;
    for (const TimelineItem &item : items)
        result.push_back(Row{item.kind, item.occurredAt, item.title, item.detail, item.severity});
    return result;
}

} // namespace

// Covers the two ways a shift can be missed, by its own status (s2) and by its attendance record
// (s4), next to a fully worked shift and a cancelled one.
TEST(DriverTimeline, ShiftEntriesFollowTheRecordAndCancelledRecordsAddNothing)
{
    Shift worked = shiftOn(QStringLiteral("s1"), 3);
    worked.depotNameSnapshot = QStringLiteral("North depot");
    AttendanceRecord record;
    // The record is tied to its shift through shiftId; its own id is given the same value here.
    record.id = record.shiftId = worked.id;
    record.actualStart = at(3, 6, 4);
    record.actualEnd = at(3, 14, 40);
    record.checkInMethod = AttendanceMethod::geofence;
    // The adjustment gets a row of its own, placed at updatedAt (16:00) and not at the check-in or
    // check-out it corrects.
    record.officeAdjusted = true;
    record.adjustmentReason = QStringLiteral("Badge reader down");
    record.updatedAt = at(3, 16);

    const Shift missed = shiftOn(QStringLiteral("s2"), 4, ShiftStatus::missed);
    const Shift cancelled = shiftOn(QStringLiteral("s3"), 5, ShiftStatus::cancelled);
    // The shift itself still says scheduled, so the missed entry expected for day 6 can come only
    // from the record below.
    Shift missedByRecord = shiftOn(QStringLiteral("s4"), 6);
    AttendanceRecord missedRecord;
    missedRecord.id = missedRecord.shiftId = missedByRecord.id;
    missedRecord.status = AttendanceStatus::missed;
    ShiftVehicleUsage cancelledUse
        = usage(QStringLiteral("u9"), QStringLiteral("v1"), at(5, 7), 1000, at(5, 8), 1010);
    // usage() marked this one completed because it has an end, so the status has to be replaced
    // after the call.
    cancelledUse.status = ShiftVehicleUsageStatus::cancelled;

    const QList<TimelineItem> items
        = TimelineBuilder::forDriver({record, missedRecord}, {}, {}, {}, {},
                                     {worked, missed, cancelled, missedByRecord}, {cancelledUse});
    // Eight rows, newest first: two for s4, two for s2 and four for s1. A missed entry stands at
    // the scheduled end, 14:30, and so comes above its own shift's 06:00 entry. Nothing is
    // expected on day 5, where both the shift and the usage are cancelled.
    const std::vector<Row> want{
        {TimelineEventKind::shiftMissed, at(6, 14, 30), "Shift missed", std::nullopt, "critical"},
        {TimelineEventKind::scheduledShift, at(6, 6), "Shift scheduled", "06:00 – 14:30",
         std::nullopt},
        {TimelineEventKind::shiftMissed, at(4, 14, 30), "Shift missed", std::nullopt, "critical"},
        {TimelineEventKind::scheduledShift, at(4, 6), "Shift scheduled", "06:00 – 14:30",
         std::nullopt},
        {TimelineEventKind::attendanceAdjusted, at(3, 16), "Attendance adjusted by office",
         "Badge reader down", "warning"},
        {TimelineEventKind::checkOut, at(3, 14, 40), "Shift ended", std::nullopt, std::nullopt},
        {TimelineEventKind::checkIn, at(3, 6, 4), "Checked in", "geofence", std::nullopt},
        {TimelineEventKind::scheduledShift, at(3, 6), "Shift scheduled",
         "06:00 – 14:30 · North depot", std::nullopt},
    };
    EXPECT_EQ(rows(items), want);
    // The oldest entry is the scheduled start of s1, and it must lead back to that shift and its
    // driver.
    EXPECT_EQ(items.last().shiftId, "s1");
    EXPECT_EQ(items.last().driverId, "amy");
}

// Gives one record of several kinds at mixed times, so that the right order can come only from
// sorting across kinds and not from the order of the arguments.
TEST(DriverTimeline, UsagesChecksDefectsIncidentsAndNotesAreMergedNewestFirst)
{
    WalkaroundCheck walkaround = check(QStringLiteral("c1"), QStringLiteral("v1"), at(3, 7), 10250);
    walkaround.status = WalkaroundCheckStatus::defectReported;
    Defect defect;
    defect.id = QStringLiteral("d1");
    defect.vehicleId = QStringLiteral("v1");
    defect.vehicleRegistrationSnapshot = QStringLiteral("AB12 CDE");
    defect.description = QStringLiteral("Cracked mirror");
    defect.severity = DefectSeverity::critical;
    defect.reportedAt = at(3, 7, 5);
    Incident incident;
    incident.id = QStringLiteral("i1");
    incident.incidentTypeId = QStringLiteral("t-near-miss");
    incident.status = IncidentStatus::investigation;
    incident.occurredAt = at(3, 12);
    Incident closedIncident;
    // This type id is absent from the names passed below, so the title falls back to "Incident
    // reported", where the first incident shows "Near miss".
    closedIncident.incidentTypeId = QStringLiteral("t-unknown");
    closedIncident.status = IncidentStatus::closed;
    closedIncident.occurredAt = at(2, 12);
    DriverNote note;
    note.driverId = QStringLiteral("amy");
    note.title = QStringLiteral("Late twice");
    note.typeName = QStringLiteral("Warning");
    note.categoryName = QStringLiteral("Conduct");
    note.priority = DriverNotePriority::high;
    note.status = DriverNoteStatus::inProgress;
    note.createdAt = at(4, 9);
    // With neither category nor type the title starts with "Office note". The status is not set
    // either, and the default is expected to read "Open". Urgent priority gives the critical tone,
    // while high priority on the other note gives warning.
    DriverNote plainNote;
    plainNote.title = QStringLiteral("Call back");
    plainNote.priority = DriverNotePriority::urgent;
    plainNote.createdAt = at(1, 9);

    const QList<TimelineItem> items = TimelineBuilder::forDriver(
        {}, {walkaround}, {defect}, {note, plainNote}, {incident, closedIncident}, {},
        {usage(QStringLiteral("u1"), QStringLiteral("v1"), at(3, 6, 30), 10250, at(3, 14), 10402.5),
         usage(QStringLiteral("u2"), QStringLiteral("v1"), at(5, 6, 30), std::nullopt)},
        {{QStringLiteral("t-near-miss"), QStringLiteral("Near miss")}});
    // Nine rows from eight records, because u1 yields both a start and an end. The open usage u2
    // yields a start alone, without a mileage detail since none was recorded. Mileages drop
    // needless decimals: 10250 is shown whole, 10402.5 keeps its half.
    const std::vector<Row> want{
        {TimelineEventKind::vehicleUsageStarted, at(5, 6, 30), "Started AB12 CDE", std::nullopt,
         std::nullopt},
        {TimelineEventKind::officeNote, at(4, 9), "Conduct · Warning: Late twice", "In progress",
         "warning"},
        {TimelineEventKind::vehicleUsageEnded, at(3, 14), "Ended AB12 CDE", "Mileage 10402.5",
         std::nullopt},
        {TimelineEventKind::incidentReported, at(3, 12), "Near miss", "Investigation", "warning"},
        {TimelineEventKind::defectReported, at(3, 7, 5), "Defect: Cracked mirror",
         "AB12 CDE · critical", "critical"},
        {TimelineEventKind::walkaroundCompleted, at(3, 7), "Walkaround defectReported",
         "AB12 CDE · 10250 mi", std::nullopt},
        {TimelineEventKind::vehicleUsageStarted, at(3, 6, 30), "Started AB12 CDE", "Mileage 10250",
         std::nullopt},
        {TimelineEventKind::incidentClosed, at(2, 12), "Incident reported", "Closed", std::nullopt},
        {TimelineEventKind::officeNote, at(1, 9), "Office note: Call back", "Open", "critical"},
    };
    EXPECT_EQ(rows(items), want);
}

// Mixes records of v1 and v2 in the same lists, so the builder has to filter by vehicle id itself.
// The texts differ from the driver's view: titles name the driver instead of the registration.
TEST(VehicleTimeline, UsesOnlyTheVehiclesRecordsWithItsDocumentHistoryAndRunningCosts)
{
    WalkaroundCheck walkaround = check(QStringLiteral("c1"), QStringLiteral("v1"), at(3, 7), 88000);
    // The unit belongs to the vehicle on the check, so this reading must show as "88000 km"
    // although the fleet events further down show miles.
    walkaround.vehicle.odometerUnit = OdometerUnit::km;
    Defect defect;
    defect.id = QStringLiteral("d1");
    defect.vehicleId = QStringLiteral("v1");
    defect.description = QStringLiteral("Wiper torn");
    defect.severity = DefectSeverity::minor;
    defect.status = DefectStatus::inProgress;
    defect.reportedAt = at(3, 8);
    // Copied from the first defect with just the vehicle changed, so nothing but the vehicle id
    // can keep it out.
    Defect otherDefect = defect;
    otherDefect.vehicleId = QStringLiteral("v2");
    Incident incident;
    incident.vehicleId = QStringLiteral("v1");
    incident.status = IncidentStatus::investigation;
    incident.occurredAt = at(3, 9);
    VehicleDocumentHistoryEntry replaced;
    replaced.eventType = VehicleDocumentHistoryEventType::replaced;
    replaced.notes = QStringLiteral("New MOT certificate");
    replaced.occurredAt = at(3, 10);
    // This kind of history event has no timeline kind of its own in the expected rows and appears
    // as other. It has no notes, so its detail is absent.
    VehicleDocumentHistoryEntry visibility;
    visibility.eventType = VehicleDocumentHistoryEventType::visibilityChanged;
    visibility.occurredAt = at(3, 11);
    FleetUsageEvent fuel;
    fuel.vehicleId = QStringLiteral("v1");
    fuel.driverId = QStringLiteral("amy");
    fuel.eventType = FleetUsageEventType::fuelPurchase;
    fuel.odometer = 88120;
    fuel.eventDate = at(3, 12);
    // Has a driver name besides the id copied from the fuel event. The expected detail prefers the
    // name ("Amy Driver") and falls back to the id ("amy") for the fuel event.
    FleetUsageEvent wash = fuel;
    wash.eventType = FleetUsageEventType::otherCost;
    wash.driverName = QStringLiteral("Amy Driver");
    wash.eventDate = at(3, 13);
    FleetUsageEvent elsewhere = fuel;
    elsewhere.vehicleId = QStringLiteral("v2");

    VehicleTimelineExtras extras;
    extras.incidents = {incident};
    extras.documentHistory = {replaced, visibility};
    extras.fleetEvents = {fuel, wash, elsewhere};
    const QList<TimelineItem> items = TimelineBuilder::forVehicle(
        {walkaround, check(QStringLiteral("c2"), QStringLiteral("v2"), at(3, 7), 1)},
        {defect, otherDefect},
        {usage(QStringLiteral("u1"), QStringLiteral("v1"), at(3, 6), 88000, at(3, 14), 88150),
         usage(QStringLiteral("u2"), QStringLiteral("v2"), at(3, 6), 1)},
        QStringLiteral("v1"), extras);
    // The usage rows carry no mileage here, although u1 has 88000 and 88150, and the incident
    // under investigation has no tone, although the driver's timeline gives it warning.
    const std::vector<Row> want{
        {TimelineEventKind::vehicleUsageEnded, at(3, 14), "Usage ended", std::nullopt,
         std::nullopt},
        {TimelineEventKind::vehicleCost, at(3, 13), "Vehicle cost", "88120 mi · Amy Driver",
         std::nullopt},
        {TimelineEventKind::fuelAdded, at(3, 12), "Fuel purchase", "88120 mi · amy", std::nullopt},
        {TimelineEventKind::other, at(3, 11), "Document visibility changed", std::nullopt,
         std::nullopt},
        {TimelineEventKind::vehicleDocumentReplaced, at(3, 10), "Document replaced",
         "New MOT certificate", std::nullopt},
        {TimelineEventKind::incidentReported, at(3, 9), "Incident", "Investigation", std::nullopt},
        {TimelineEventKind::defectReported, at(3, 8), "Wiper torn", "minor · inProgress",
         std::nullopt},
        {TimelineEventKind::walkaroundCompleted, at(3, 7), "Walkaround by Amy Driver",
         "pass · 88000 km", std::nullopt},
        {TimelineEventKind::vehicleUsageStarted, at(3, 6), "Usage started by Amy Driver",
         std::nullopt, std::nullopt},
    };
    EXPECT_EQ(rows(items), want);
    for (const TimelineItem &item : items)
        EXPECT_EQ(item.vehicleId, "v1") << item.title.toStdString();
}

// Readings come from checks and from both ends of usages. They are judged in order of time but
// returned newest first, so "the one before" is the next entry down the list.
TEST(MileageHistory, FlagsReadingsBelowTheOneBeforeAndEndsBelowTheirStart)
{
    const QString v1 = QStringLiteral("v1");
    // Linked to u1 and taken at the moment that usage ends, with the same 9950 miles. It is
    // expected to be merged into the usage's end entry and not listed a second time.
    WalkaroundCheck endReadings = check(QStringLiteral("r1"), v1, at(4, 15), 9950);
    endReadings.templateKey = OperationalReadingsConstants::operationalReadingsKey;
    endReadings.shiftVehicleUsageId = QStringLiteral("u1");
    endReadings.fuelLevel = FuelLevelReading::quarter;
    endReadings.adblueLevel = AdBlueLevelReading::half;
    // The same template but no usage id, so there is no end entry to merge it into and it stays as
    // a reading of its own.
    WalkaroundCheck unlinkedReadings = check(QStringLiteral("r2"), v1, at(7, 9), 10150);
    unlinkedReadings.templateKey = OperationalReadingsConstants::operationalReadingsKey;
    // Its readings of 5 and 1 would stand out as flagged entries if a cancelled usage were
    // counted.
    ShiftVehicleUsage cancelledUse = usage(QStringLiteral("u3"), v1, at(8, 6), 5, at(8, 7), 1);
    cancelledUse.status = ShiftVehicleUsageStatus::cancelled;

    const QList<MileageHistoryEntry> history = TimelineBuilder::mileageHistory(
        {check(QStringLiteral("c1"), v1, at(5, 7), 10000),
         check(QStringLiteral("c2"), v1, at(6, 7), 9900),
         check(QStringLiteral("c3"), v1, at(6, 19), 10100), endReadings, unlinkedReadings,
         check(QStringLiteral("other"), QStringLiteral("v2"), at(6, 8), 1)},
        {usage(QStringLiteral("u1"), v1, at(4, 6), 10000, at(4, 15), 9950),
         usage(QStringLiteral("u2"), v1, at(9, 6), 10200), cancelledUse},
        v1);

    // Read from the bottom up: 10000, then 9950 (flagged), 10000, 9900 (flagged), 10100, 10150,
    // 10200. The 10100 after 9900 is not flagged, because a reading is held against the one just
    // before it. The id prefix tells the source: m_us_ a usage start, m_ue_ a usage end, m_chk_ a
    // check.
    struct Want
    {
        const char *id;
        MileageSource source;
        double mileage;
        bool flagged;
    } const want[] = {
        {"m_us_u2", MileageSource::usageStart, 10200, false},
        {"m_chk_r2", MileageSource::walkaround, 10150, false},
        {"m_chk_c3", MileageSource::walkaround, 10100, false},
        {"m_chk_c2", MileageSource::walkaround, 9900, true},
        {"m_chk_c1", MileageSource::walkaround, 10000, false},
        {"m_ue_u1", MileageSource::usageEnd, 9950, true},
        {"m_us_u1", MileageSource::usageStart, 10000, false},
    };
    // Stops the test on a wrong count, since the loop and the fixed indexes below would otherwise
    // read past the end.
    ASSERT_EQ(history.size(), std::size(want));
    for (qsizetype i = 0; i < history.size(); ++i) {
        SCOPED_TRACE(want[i].id);
        EXPECT_EQ(history[i].id, want[i].id);
        EXPECT_EQ(history[i].source, want[i].source);
        EXPECT_EQ(history[i].mileage, want[i].mileage);
        EXPECT_EQ(history[i].lowerThanPrevious, want[i].flagged);
    }

    // The end of use carries the levels and id of its readings check.
    const MileageHistoryEntry &end = history[5];
    EXPECT_EQ(end.checkId, "r1");
    EXPECT_EQ(end.usageId, "u1");
    EXPECT_EQ(end.fuelLevel, FuelLevelReading::quarter);
    EXPECT_EQ(end.adblueLevel, AdBlueLevelReading::half);
    EXPECT_EQ(end.driverName, "Amy Driver");
    EXPECT_EQ(end.recordedAt, at(4, 15));
    // A usage start reading carries no levels.
    EXPECT_FALSE(history[6].fuelLevel.has_value());
}

} // namespace timeline_builder_test
