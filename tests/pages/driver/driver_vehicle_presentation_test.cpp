/*
 * Pins down what a driver is told about their vehicle: which one is picked, whether it is fit for
 * service, and the wording for defects, MOT, checks, last sync, names and the main button. Small
 * builders supply records with just the fields a case needs, and tables of cases run them through
 * static calls, with SCOPED_TRACE naming the case that failed. The expectations about time hold
 * only while the fixture keeps the clock fixed, so a new test that depends on "now" must use that
 * fixture. Several cases fall in the hour before UTC midnight, when the company in London is
 * already on the next day.
 */
#include "pages/driver/driver_vehicle_presentation.h"

#include <gtest/gtest.h>

#include "checks/operational_readings_constants.h"
#include "platform/time/clock.h"

namespace {

using platform::DateTime;

// 15 June 2026, 08:00 in London (BST).
const DateTime kVehicleNow = DateTime::utc(2026, 6, 15, 7, 0);

class DriverVehiclePresentationTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Clock::setFixedNow(kVehicleNow); }
    // The fixed time outlives the fixture object, so it has to be undone here; otherwise later
    // tests in the same binary would still see June 2026.
    void TearDown() override { platform::Clock::reset(); }

    CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
};

// The registration is derived from the id, so "v1" becomes "V1 REG". Other fields keep their
// defaults, and a test that needs a status or an expiry sets it on the returned copy.
Vehicle presentedVehicle(const QString &id)
{
    Vehicle vehicle;
    vehicle.id = id;
    vehicle.registration = id.toUpper() + QStringLiteral(" REG");
    return vehicle;
}

WalkaroundCheck submittedCheck(const QString &vehicleId, const QString &driverId,
                               const DateTime &submittedAt)
{
    WalkaroundCheck check;
    check.id = vehicleId + driverId + submittedAt.toUtcIsoString();
    check.vehicle = presentedVehicle(vehicleId);
    check.driverId = driverId;
    check.status = WalkaroundCheckStatus::pass;
    // Ten minutes keeps start and submission on the same London day in the cases below: a check
    // submitted at 00:30 started at 00:20.
    check.startedAt = submittedAt.addMinutes(-10);
    check.submittedAt = submittedAt;
    // One default item makes the list non-empty; the readings-only case clears it again.
    check.items = {ChecklistItem{}};
    return check;
}

// An empty vehicle id gives a shift without a vehicle: the assignment mode keeps its default and
// no ids are assigned.
Shift assignedShift(const QString &id, const QString &vehicleId)
{
    Shift shift;
    shift.id = id;
    shift.driverId = QStringLiteral("me");
    if (!vehicleId.isEmpty()) {
        shift.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
        shift.assignedVehicleIds = {vehicleId};
    }
    return shift;
}

// The usage has no walkaround linked, as walkaroundCheckIds is left untouched; tests that need a
// checked one copy it and add an id. The shift id matters as much as the vehicle, because
// selection ignores a usage whose shift is not among those passed.
ShiftVehicleUsage activeUsageOf(const QString &shiftId, const QString &vehicleId)
{
    ShiftVehicleUsage usage;
    usage.id = QStringLiteral("u-") + shiftId;
    usage.shiftId = shiftId;
    usage.vehicleId = vehicleId;
    usage.status = ShiftVehicleUsageStatus::active;
    return usage;
}

} // namespace

// Selection tries three sources in turn: an active usage on one of the given shifts, the driver's
// own submitted check of today, then the first vehicle assigned to a shift. Where they compete,
// each source names a different vehicle, so the returned id tells which one decided.
TEST_F(DriverVehiclePresentationTest, TheTabPicksTheVehicleInUseThenTodaysCheckThenTheAssignedOne)
{
    // Usages and shifts carry only vehicle ids, which are looked up here. The id "gone" is absent,
    // and the search then ends with nothing instead of moving on to the assigned v1.
    QHash<QString, Vehicle> fleet;
    for (const char *id : {"v1", "v2", "v3"})
        fleet.insert(QString::fromLatin1(id), presentedVehicle(QString::fromLatin1(id)));
    const QString me = QStringLiteral("me");
    WalkaroundCheck draft = submittedCheck(QStringLiteral("v3"), me, kVehicleNow.addSeconds(-60));
    draft.status = WalkaroundCheckStatus::draft;
    WalkaroundCheck readingsOnly
        = submittedCheck(QStringLiteral("v3"), me, kVehicleNow.addSeconds(-60));
    // Two things set this check apart from a walkaround, no items and its own template key, while
    // its status stays pass. The case does not tell which of the two the selection relies on.
    readingsOnly.items.clear();
    readingsOnly.templateKey = OperationalReadingsConstants::operationalReadingsKey;
    const struct
    {
        const char *name;
        std::optional<ShiftVehicleUsage> usage;
        QList<Shift> shifts;
        // On a tie the order of this list decides. Two checks at 07:59 London time are equally
        // recent and v2 wins by coming first; a comparison that lets a later equal entry replace
        // an earlier one would return v3.
        QList<WalkaroundCheck> checks;
        // London midnight decides what counts as today. A check at 23:30 UTC on 14 June was made
        // at 00:30 on 15 June there and selects v3; one at 22:30 UTC was made at 23:30 on 14 June,
        // so the assigned v1 is used.
        std::optional<QString> expected;
    } cases[] = {
        {"the vehicle in use on today's shift",
         activeUsageOf(QStringLiteral("s1"), "v2"),
         {assignedShift(QStringLiteral("s1"), QStringLiteral("v1"))},
         {submittedCheck(QStringLiteral("v3"), me, kVehicleNow.addSeconds(-600))},
         QStringLiteral("v2")},
        {"a vehicle in use that is not in the fleet stops the search",
         activeUsageOf(QStringLiteral("s1"), QStringLiteral("gone")),
         {assignedShift(QStringLiteral("s1"), QStringLiteral("v1"))},
         {},
         std::nullopt},
        {"a usage of yesterday's shift is ignored for today's check",
         activeUsageOf(QStringLiteral("yesterday"), QStringLiteral("v2")),
         {assignedShift(QStringLiteral("s1"), QStringLiteral("v1"))},
         {submittedCheck(QStringLiteral("v3"), me, kVehicleNow.addSeconds(-600))},
         QStringLiteral("v3")},
        {"a check at 00:30 company time on the previous UTC day is today's",
         std::nullopt,
         {assignedShift(QStringLiteral("s1"), QStringLiteral("v1"))},
         {submittedCheck(QStringLiteral("v3"), me, DateTime::utc(2026, 6, 14, 23, 30))},
         QStringLiteral("v3")},
        {"a check of yesterday in company time is not",
         std::nullopt,
         {assignedShift(QStringLiteral("s1"), QStringLiteral("v1"))},
         {submittedCheck(QStringLiteral("v3"), me, DateTime::utc(2026, 6, 14, 22, 30))},
         QStringLiteral("v1")},
        {"of two checks at the same instant the earlier in the list decides",
         std::nullopt,
         {},
         {submittedCheck(QStringLiteral("v2"), me, kVehicleNow.addSeconds(-60)),
          submittedCheck(QStringLiteral("v3"), me, kVehicleNow.addSeconds(-60))},
         QStringLiteral("v2")},
        {"another driver's check does not select its vehicle",
         std::nullopt,
         {assignedShift(QStringLiteral("s1"), QStringLiteral("v1"))},
         {submittedCheck(QStringLiteral("v3"), QStringLiteral("other"),
                         kVehicleNow.addSeconds(-60))},
         QStringLiteral("v1")},
        {"a draft or a readings-only check never selects",
         std::nullopt,
         {assignedShift(QStringLiteral("s1"), QStringLiteral("v1"))},
         {draft, readingsOnly},
         QStringLiteral("v1")},
        {"the first shift with a vehicle decides",
         std::nullopt,
         {assignedShift(QStringLiteral("s1"), QString()),
          assignedShift(QStringLiteral("s2"), QStringLiteral("v2"))},
         {},
         QStringLiteral("v2")},
        {"nothing to go on",
         std::nullopt,
         {assignedShift(QStringLiteral("s1"), QString())},
         {},
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Options not set here keep their defaults. The first case passes a usage without a linked
        // check and still expects v2, so it also pins that such a usage is accepted by default;
        // the next test switches that off.
        DriverVehiclePresentation::SelectionOptions options;
        options.checks = c.checks;
        options.clock = london;
        options.driverId = me;
        const std::optional<Vehicle> picked
            = DriverVehiclePresentation::resolveSelectedVehicle(c.usage, c.shifts, fleet, options);
        EXPECT_EQ(picked ? std::optional(picked->id) : std::nullopt, c.expected);
    }
}

// With includeActiveUsageBeforePlimsorra off, an active usage counts only if a check is tied to
// it, either by an id in the usage or by its vehicle being in the completed set. Otherwise the
// pick falls through to the assigned v1 in place of the used v2.
TEST_F(DriverVehiclePresentationTest, TheHomeTrustsTheVehicleInUseOnlyOnceItIsChecked)
{
    QHash<QString, Vehicle> fleet{{QStringLiteral("v1"), presentedVehicle(QStringLiteral("v1"))},
                                  {QStringLiteral("v2"), presentedVehicle(QStringLiteral("v2"))}};
    const QList<Shift> shifts{assignedShift(QStringLiteral("s1"), QStringLiteral("v1"))};
    ShiftVehicleUsage unchecked = activeUsageOf(QStringLiteral("s1"), QStringLiteral("v2"));
    ShiftVehicleUsage checked = unchecked;
    // A non-empty list is enough: no check with the id "k1" is handed over, so the link is not
    // looked up.
    checked.walkaroundCheckIds = {QStringLiteral("k1")};
    const struct
    {
        const char *name;
        ShiftVehicleUsage usage;
        QSet<QString> carried;
        QString expected;
    } cases[] = {
        {"unchecked use: the assigned vehicle", unchecked, {}, QStringLiteral("v1")},
        {"a linked check", checked, {}, QStringLiteral("v2")},
        {"a carried-over check of that vehicle",
         unchecked,
         {QStringLiteral("v2")},
         QStringLiteral("v2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DriverVehiclePresentation::SelectionOptions options;
        options.completedPlimsorraVehicleIds = c.carried;
        options.includeActiveUsageBeforePlimsorra = false;
        const std::optional<Vehicle> picked
            = DriverVehiclePresentation::resolveSelectedVehicle(c.usage, shifts, fleet, options);
        // Asserts because the next line dereferences the result. A failure ends the whole test, so
        // the remaining cases go unreported.
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(picked->id, c.expected);
    }
}

// Each row checks the flag and the line together, so that they cannot drift apart. Anything that
// makes the vehicle unfit gives "Not ready for service"; only for a fit vehicle can restricted
// use, and after it a maintenance message, replace "Ready for service".
TEST_F(DriverVehiclePresentationTest, ReadinessFollowsStatusDefectsAndTheNoticeInThatOrder)
{
    using K = DriverVehicleAvailabilityKind;
    const auto notice = [](K kind, const QString &message, bool blocking) {
        DriverVehicleAvailability n;
        n.vehicleId = QStringLiteral("v1");
        n.kind = kind;
        n.message = message;
        // For vehicleUnavailable this field decides: with true the vehicle is not roadworthy, with
        // false it is, and "Check with office" does not reach the line. A safetyCriticalDefect
        // notice blocks even with false.
        n.highlight = blocking;
        return std::optional(n);
    };
    const auto withStatus = [](VehicleOperationalStatus status) {
        Vehicle vehicle = presentedVehicle(QStringLiteral("v1"));
        vehicle.operationalStatus = status;
        return vehicle;
    };
    using St = VehicleOperationalStatus;
    const struct
    {
        const char *name;
        Vehicle vehicle;
        int critical;
        std::optional<DriverVehicleAvailability> notice;
        bool roadworthy;
        QString line;
    } cases[] = {
        {"available, nothing open", withStatus(St::available), 0, std::nullopt, true,
         QStringLiteral("Ready for service")},
        {"out of service without defects", withStatus(St::outOfService), 0, std::nullopt, false,
         QStringLiteral("Not ready for service")},
        {"a critical defect", withStatus(St::available), 1, std::nullopt, false,
         QStringLiteral("Not ready for service")},
        {"a blocking notice", withStatus(St::available), 0,
         notice(K::vehicleUnavailable, QStringLiteral("Off road"), true), false,
         QStringLiteral("Not ready for service")},
        {"a safety-critical notice", withStatus(St::available), 0,
         notice(K::safetyCriticalDefect, QString(), false), false,
         QStringLiteral("Not ready for service")},
        {"restricted comes before the notice's message", withStatus(St::restricted), 0,
         notice(K::maintenanceScheduled, QStringLiteral("Service on Friday"), false), true,
         QStringLiteral("Restricted use")},
        {"a maintenance notice speaks for itself", withStatus(St::available), 0,
         notice(K::maintenanceScheduled, QStringLiteral("Service on Friday"), false), true,
         QStringLiteral("Service on Friday")},
        {"a cleared notice without a message", withStatus(St::available), 0,
         notice(K::vehicleCleared, QString(), false), true, QStringLiteral("Ready for service")},
        {"an unavailable notice that does not block", withStatus(St::available), 0,
         notice(K::vehicleUnavailable, QStringLiteral("Check with office"), false), true,
         QStringLiteral("Ready for service")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DriverVehiclePresentation::healthIsRoadworthy(c.notice, c.critical, c.vehicle),
                  c.roadworthy);
        EXPECT_EQ(DriverVehiclePresentation::readyForServiceLabel(c.notice, c.critical, c.vehicle),
                  c.line);
    }
    // Without a vehicle the answer is false, although no defect or notice speaks against it.
    EXPECT_FALSE(DriverVehiclePresentation::healthIsRoadworthy(std::nullopt, 0, std::nullopt));
}

// Of the five defects of v1, the open and the in-progress one count, giving 2. Only the
// in-progress one is also critical, giving 1, as the repaired critical defect has dropped out. The
// open defect of v2 must not leak into either count.
TEST_F(DriverVehiclePresentationTest, OnlyOpenDefectsCountAndTheHeadlineNamesThem)
{
    const auto defect = [](const char *vehicleId, DefectSeverity severity, DefectStatus status) {
        Defect d;
        d.vehicleId = QString::fromLatin1(vehicleId);
        d.severity = severity;
        d.status = status;
        return d;
    };
    using Sv = DefectSeverity;
    using Ds = DefectStatus;
    const QList<Defect> defects{
        defect("v1", Sv::major, Ds::open),        defect("v1", Sv::critical, Ds::inProgress),
        defect("v1", Sv::critical, Ds::repaired), defect("v1", Sv::minor, Ds::verified),
        defect("v1", Sv::minor, Ds::closed),      defect("v2", Sv::critical, Ds::open),
    };
    const QString v1 = QStringLiteral("v1");
    EXPECT_EQ(DriverVehiclePresentation::openDefectCountForVehicle(defects, v1), 2);
    EXPECT_EQ(DriverVehiclePresentation::criticalOpenDefectCountForVehicle(defects, v1), 1);
    // No vehicle id gives 0, not a count across the fleet.
    EXPECT_EQ(DriverVehiclePresentation::openDefectCountForVehicle(defects, std::nullopt), 0);
    const Vehicle vehicle = presentedVehicle(v1);
    const struct
    {
        // A missing vehicle wins over the count, so 3 without a vehicle still reads "No vehicle
        // selected".
        int count;
        std::optional<Vehicle> vehicle;
        const char *headline;
    } headlines[] = {
        {3, std::nullopt, "No vehicle selected"},
        {0, vehicle, "No active defects"},
        {1, vehicle, "1 active defect"},
        {4, vehicle, "4 active defects"},
    };
    for (const auto &h : headlines) {
        SCOPED_TRACE(h.headline);
        EXPECT_EQ(DriverVehiclePresentation::healthHeadline(h.count, h.vehicle),
                  QString::fromLatin1(h.headline));
    }
}

// The count matters only for an available vehicle. A restricted one with 2 open defects reads
// "Restricted use" without the number, and out of service gives the same text and tone with 2
// defects as with 0.
TEST_F(DriverVehiclePresentationTest, AVehiclesDefectStateNamesItsStatusThenItsOpenDefects)
{
    using St = VehicleOperationalStatus;
    using T = VehicleDefectTone;
    const struct
    {
        const char *name;
        St status;
        int open;
        const char *text;
        T tone;
    } cases[] = {
        {"available without defects", St::available, 0, "No active defects", T::clear},
        {"available with one open", St::available, 1, "1 active defect", T::attention},
        {"available with five open", St::available, 5, "5 active defects", T::attention},
        {"restricted says so first", St::restricted, 2, "Restricted use", T::attention},
        {"out of service says so first", St::outOfService, 2, "Blocked — do not use", T::blocked},
        {"out of service without defects", St::outOfService, 0, "Blocked — do not use", T::blocked},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Vehicle vehicle = presentedVehicle(QStringLiteral("v1"));
        vehicle.operationalStatus = c.status;
        const VehicleDefectState state = DriverVehiclePresentation::defectState(vehicle, c.open);
        // One expected text has a dash outside ASCII, so it must be decoded as UTF-8; fromLatin1
        // would turn the dash into several characters and the comparison would fail.
        EXPECT_EQ(state.text, QString::fromUtf8(c.text));
        EXPECT_EQ(state.tone, c.tone);
    }
}

// Green needs both no open defects and a roadworthy vehicle. The last line has no defects but an
// unfit vehicle, and gives attention, not blocked.
TEST_F(DriverVehiclePresentationTest, TheHealthHeadlineIsGreenOnlyWhenFitAndFreeOfDefects)
{
    using T = VehicleDefectTone;
    EXPECT_EQ(DriverVehiclePresentation::healthTone(0, true), T::clear);
    // Minor defects leave the vehicle roadworthy, yet the count is not a green one.
    EXPECT_EQ(DriverVehiclePresentation::healthTone(5, true), T::attention);
    EXPECT_EQ(DriverVehiclePresentation::healthTone(1, true), T::attention);
    EXPECT_EQ(DriverVehiclePresentation::healthTone(0, false), T::attention);
}

// The overdue flag is worked out once and passed on as the last argument of both readiness
// functions. Each case follows one expiry through all four calls, so that readiness and the MOT
// line agree about it.
TEST_F(DriverVehiclePresentationTest, AVehicleWhoseMotHasRunOutIsNotReadyForService)
{
    const struct
    {
        const char *name;
        // A missing date is not overdue, and neither is an expiry one hour ago, at 07:00 London
        // time on the same day.
        std::optional<DateTime> expiry;
        bool overdue;
    } cases[] = {
        {"no MOT on record", std::nullopt, false},
        {"thirty days left", kVehicleNow.addDays(30), false},
        {"the expiry day itself", kVehicleNow.addSeconds(-3600), false},
        {"run out two days ago", kVehicleNow.addDays(-2), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Vehicle vehicle = presentedVehicle(QStringLiteral("v1"));
        vehicle.motExpiry = c.expiry;
        const bool overdue = DriverVehiclePresentation::isMotOverdue(london, {}, vehicle);
        EXPECT_EQ(overdue, c.overdue);
        EXPECT_EQ(DriverVehiclePresentation::healthIsRoadworthy(std::nullopt, 0, vehicle, overdue),
                  !c.overdue);
        EXPECT_EQ(
            DriverVehiclePresentation::readyForServiceLabel(std::nullopt, 0, vehicle, overdue),
            c.overdue ? QStringLiteral("Not ready for service")
                      : QStringLiteral("Ready for service"));
        EXPECT_EQ(DriverVehiclePresentation::motRemainingLabel(london, {}, vehicle)
                      == std::optional<QString>(QStringLiteral("MOT: overdue")),
                  c.overdue);
    }
}

// Both labels accept a check of the vehicle by any driver, unlike the selection above, which wants
// the driver's own. A colleague's check at 06:15 UTC completes today's and is shown as 07:15, its
// submission time in London.
TEST_F(DriverVehiclePresentationTest, TodaysCheckAndTheInspectionLineReadTheCompanyDay)
{
    Company requiring;
    requiring.requireWalkaroundForShift = true;
    const Company relaxed;
    const QString v1 = QStringLiteral("v1");
    const struct
    {
        const char *name;
        Company company;
        QList<WalkaroundCheck> checks;
        const char *label;
        // A check made today is shown with its time, an older one with its date alone. No value
        // means that the vehicle has no check to report.
        std::optional<QString> inspection;
    } cases[] = {
        {"not required whatever the checks", relaxed, {}, "Not required", std::nullopt},
        {"no check of the vehicle", requiring, {}, "Required", std::nullopt},
        {"another driver's check this morning",
         requiring,
         {submittedCheck(v1, QStringLiteral("other"), DateTime::utc(2026, 6, 15, 6, 15))},
         "Complete",
         QStringLiteral("Last inspection: Today 07:15")},
        {"23:30 UTC the day before is 00:30 today",
         requiring,
         {submittedCheck(v1, QStringLiteral("me"), DateTime::utc(2026, 6, 14, 23, 30))},
         "Complete",
         QStringLiteral("Last inspection: Today 00:30")},
        {"yesterday's check",
         requiring,
         {submittedCheck(v1, QStringLiteral("me"), DateTime::utc(2026, 6, 13, 9, 0))},
         "Required",
         QStringLiteral("Last inspection: 13/06/2026")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            DriverVehiclePresentation::todayPlimSorraCheckLabel(c.checks, london, c.company, v1),
            QString::fromLatin1(c.label));
        EXPECT_EQ(DriverVehiclePresentation::lastInspectionLabel(c.checks, london, v1),
                  c.inspection);
    }
    // Without a vehicle the label is "Not required" even for a company that demands the
    // walkaround.
    EXPECT_EQ(
        DriverVehiclePresentation::todayPlimSorraCheckLabel({}, london, requiring, std::nullopt),
        QStringLiteral("Not required"));
}

// The time left is cut toward zero: 30.9 days gives 30, where rounding would give 31, and 0.4 days
// past expiry gives 0, where rounding down would give -1. The line therefore turns to overdue only
// a full day after the expiry, as with -1.2, which is cut to -1.
TEST_F(DriverVehiclePresentationTest, MotDaysAreCutTowardZeroAndADocumentStandsInForTheDate)
{
    const auto daysFromNow
        = [](double days) { return kVehicleNow.addMicroseconds(qint64(days * 24 * 3600 * 1e6)); };
    VehicleDocument fob;
    // The letters "mot" inside "Remote" make this document count, which pins a substring match and
    // not one on whole words. Its 3.5 days then give 3.
    fob.title = QStringLiteral("Remote fob");
    fob.expiryDate = daysFromNow(3.5);
    VehicleDocument insurance;
    insurance.title = QStringLiteral("Insurance");
    insurance.expiryDate = daysFromNow(100);
    const struct
    {
        const char *name;
        // Days from now, negative for the past. Without a value the vehicle has no date of its own
        // and the documents are searched.
        std::optional<double> vehicleExpiry;
        QList<VehicleDocument> documents;
        std::optional<QString> line;
    } cases[] = {
        {"30.9 days ahead", 30.9, {}, QStringLiteral("MOT: 30 days remaining")},
        {"one day ahead has no singular", 1.0, {}, QStringLiteral("MOT: 1 days remaining")},
        {"0.4 days after the expiry", -0.4, {}, QStringLiteral("MOT: 0 days remaining")},
        {"1.2 days after the expiry", -1.2, {}, QStringLiteral("MOT: overdue")},
        {"the vehicle's date wins over a document",
         10.0,
         {fob},
         QStringLiteral("MOT: 10 days remaining")},
        {"a title containing mot counts",
         std::nullopt,
         {insurance, fob},
         QStringLiteral("MOT: 3 days remaining")},
        {"neither", std::nullopt, {insurance}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Vehicle vehicle = presentedVehicle(QStringLiteral("v1"));
        if (c.vehicleExpiry)
            vehicle.motExpiry = daysFromNow(*c.vehicleExpiry);
        EXPECT_EQ(DriverVehiclePresentation::motRemainingLabel(london, c.documents, vehicle),
                  c.line);
    }
}

// Units are cut down to whole ones: 3599 seconds is 59 minutes and 5400 seconds is 1 hour. From
// 86,400 seconds on the line gives the London date. Anything under a minute reads "just now", and
// so does a time in the future, here 300 seconds ahead.
TEST_F(DriverVehiclePresentationTest, TheSyncedLineCountsWholeMinutesThenHoursThenGivesTheDate)
{
    const struct
    {
        const char *name;
        qint64 secondsAgo;
        QString line;
    } cases[] = {
        {"in the future", -300, QStringLiteral("Last synced just now")},
        {"59 seconds", 59, QStringLiteral("Last synced just now")},
        {"one minute", 60, QStringLiteral("Last synced 1 min ago")},
        {"59 min 59 s", 59 * 60 + 59, QStringLiteral("Last synced 59 mins ago")},
        {"60 min", 3600, QStringLiteral("Last synced 1 hour ago")},
        {"90 min", 5400, QStringLiteral("Last synced 1 hour ago")},
        {"23 h 59 min", 23 * 3600 + 59 * 60, QStringLiteral("Last synced 23 hours ago")},
        {"24 h", 24 * 3600, QStringLiteral("Last synced 14/06/2026")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DriverVehiclePresentation::formatSyncedAgo(london,
                                                             kVehicleNow.addSeconds(-c.secondsAgo)),
                  c.line);
    }
}

// The display name falls back from nickname to make and model, then to the registration; the fleet
// label falls back from vehicle type to fuel. A nickname of spaces counts as missing, so it leads
// to "Volvo" and not to a blank name.
TEST_F(DriverVehiclePresentationTest, NamesLabelsAndTheDepotFallBackAsTheTabNeeds)
{
    Vehicle plain = presentedVehicle(QStringLiteral("v1"));
    Vehicle blankNickname = plain;
    blankNickname.nickname = QStringLiteral("   ");
    blankNickname.make = QStringLiteral("Volvo");
    blankNickname.model = QString();
    Vehicle nicknamed = blankNickname;
    nicknamed.nickname = QStringLiteral(" Big Blue ");
    Vehicle full = plain;
    full.make = QStringLiteral("Volvo");
    full.model = QStringLiteral("B8RLE");
    full.vehicleType = VehicleType::doubleDeckerBus;
    Vehicle fuelOnly = plain;
    fuelOnly.fuelType = QStringLiteral("Diesel");
    const struct
    {
        const char *name;
        std::optional<Vehicle> vehicle;
        QString displayName;
        std::optional<QString> fleet;
    } cases[] = {
        {"no vehicle", std::nullopt, QStringLiteral("Your vehicle"), std::nullopt},
        {"only a registration", plain, QStringLiteral("V1 REG"), std::nullopt},
        {"a blank nickname and a make alone", blankNickname, QStringLiteral("Volvo"), std::nullopt},
        {"a nickname, trimmed", nicknamed, QStringLiteral("Big Blue"), std::nullopt},
        {"make, model and type", full, QStringLiteral("Volvo B8RLE"),
         QStringLiteral("Double decker bus")},
        {"no type gives the fuel", fuelOnly, QStringLiteral("V1 REG"), QStringLiteral("Diesel")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DriverVehiclePresentation::vehicleDisplayName(c.vehicle), c.displayName);
        EXPECT_EQ(DriverVehiclePresentation::vehicleFleetLabel(c.vehicle), c.fleet);
    }
    // A depot name of spaces is skipped and the next shift is asked, which gives "Northam" without
    // its padding. If no shift has a usable name, there is no label.
    Shift blank = assignedShift(QStringLiteral("s1"), QString());
    blank.depotNameSnapshot = QStringLiteral("  ");
    Shift named = assignedShift(QStringLiteral("s2"), QString());
    named.depotNameSnapshot = QStringLiteral(" Northam ");
    EXPECT_EQ(DriverVehiclePresentation::depotLabel({blank, named}), QStringLiteral("Northam"));
    EXPECT_EQ(DriverVehiclePresentation::depotLabel({blank}), std::nullopt);
}

// "Continue" needs a usage, the same shift id on both sides and no linked check, all at once. The
// kind is the same in every case, so code that has to tell the two situations apart cannot go by
// it.
TEST_F(DriverVehiclePresentationTest, ThePrimaryButtonContinuesOnlyAnUncheckedUseOfTheFirstShift)
{
    ShiftVehicleUsage unchecked = activeUsageOf(QStringLiteral("s1"), QStringLiteral("v1"));
    ShiftVehicleUsage checked = unchecked;
    checked.walkaroundCheckIds = {QStringLiteral("k1")};
    const struct
    {
        const char *name;
        std::optional<ShiftVehicleUsage> usage;
        std::optional<QString> shiftId;
        const char *label;
    } cases[] = {
        {"an unchecked use of the shift", unchecked, QStringLiteral("s1"), "Continue Plimsorra"},
        {"a checked use", checked, QStringLiteral("s1"), "Start Plimsorra"},
        {"a use of another shift", unchecked, QStringLiteral("s2"), "Start Plimsorra"},
        {"no shift", unchecked, std::nullopt, "Start Plimsorra"},
        {"no use", std::nullopt, QStringLiteral("s1"), "Start Plimsorra"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DriverHomePrimaryAction action
            = DriverVehiclePresentation::primaryPlimSorraAction(c.usage, c.shiftId);
        EXPECT_EQ(action.kind, DriverHomePrimaryActionKind::startPlimSorra);
        EXPECT_EQ(action.label, QString::fromLatin1(c.label));
    }
}
