/*
 * Checks the rules that decide which shift an arrival belongs to, when one stay covers two
 * overlapping shifts, and whether presence evidence is enough to record attendance. The tests
 * build plain values with small helpers and pass them straight to the rules, so no backend or
 * clock is involved. Matching and overlap share one idea: an open shift carries a later
 * overlapping one at the same depot, so the later one is not matched on its own and the earlier
 * clock-out waits for it.
 */
#include <gtest/gtest.h>

#include "attendance/attendance_verification_engine.h"
#include "attendance/overlap_attendance.h"
#include "attendance/shift_matcher.h"

namespace arrival_rules_test {

namespace {

using platform::DateTime;

const QString kDriver = QStringLiteral("driver-1");
const QString kDepot = QStringLiteral("depot-1");

DateTime at(int hour, int minute = 0)
{
    return DateTime::utc(2025, 3, 4, hour, minute);
}

// Leaves status and kind at their defaults, which must stand for a scheduled, timed shift: the
// matching tests expect this shift to be found until a case changes one field.
Shift shiftAt(const char *id, DateTime start, DateTime end)
{
    Shift shift;
    shift.id = QString::fromLatin1(id);
    shift.companyId = QStringLiteral("company-1");
    shift.driverId = kDriver;
    shift.depotId = kDepot;
    shift.scheduledStart = start;
    shift.scheduledEnd = end;
    return shift;
}

Company company(int earlyMinutes = 60)
{
    Company c;
    c.id = QStringLiteral("company-1");
    c.earlyArrivalWindowMinutes = earlyMinutes;
    return c;
}

// Fixes the company, depot and driver so that a test varies only the shifts, the arrival time and
// two id sets. Both sets have the same type, so the compiler would not notice a swap: arrived
// comes before open, here and in matchShift.
std::optional<QString> matchedId(const QList<Shift> &shifts, DateTime arrival,
                                 QSet<QString> arrived = {}, QSet<QString> open = {})
{
    const std::optional<Shift> match
        = ShiftMatcher::matchShift(arrived, company(), kDepot, arrival, kDriver, open, shifts);
    return match ? std::optional<QString>(match->id) : std::nullopt;
}

TEST(ShiftMatcher, TheArrivalWindowOpensEarlyAndClosesAtTheScheduledEnd)
{
    const QList<Shift> shifts{shiftAt("s", at(9), at(17))};
    struct Case
    {
        DateTime arrival;
        bool matched;
    };
    // With a 09:00 start and a 60-minute window, the accepted range is 08:00 up to but not
    // including 17:00. The cases sit at both edges and one minute before each, where a wrong
    // comparison would show.
    const Case cases[] = {
        {at(7, 30), false}, // 90 minutes early with a 60-minute window
        {at(7, 59), false}, {at(8, 0), true}, // the window's opening counts
        {at(16, 59), true}, {at(17, 0), false}, // the scheduled end does not
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arrival.toIso8601String().toStdString());
        EXPECT_EQ(matchedId(shifts, c.arrival).has_value(), c.matched);
    }
}

TEST(ShiftMatcher, TheNearestStartWinsWhetherItIsBeforeOrAfterTheArrival)
{
    const QList<Shift> shifts{shiftAt("early", at(6), at(12)), shiftAt("late", at(9), at(15))};
    // At 08:00 both shifts can be matched, as the late one's window opens at that minute. It
    // starts in 60 minutes while the early one began 120 minutes ago, so the start still to come
    // wins.
    EXPECT_EQ(matchedId(shifts, at(8, 0)), "late");
    EXPECT_EQ(matchedId(shifts, at(7, 0)), "early");
    // Equal distances keep the list's order.
    EXPECT_EQ(matchedId(shifts, at(7, 30)), "early");
}

// Each case takes a shift that would match at 09:00 and spoils one thing about it, so a failure
// points at the one filter that no longer works.
TEST(ShiftMatcher, OnlyTheDriversOwnScheduledTimedUnarrivedShiftsAtTheDepotCount)
{
    struct Case
    {
        const char *name;
        std::function<void(Shift &)> change;
        QSet<QString> arrived;
    };
    const Case cases[] = {
        {"another driver", [](Shift &s) { s.driverId = QStringLiteral("other"); }, {}},
        {"another depot", [](Shift &s) { s.depotId = QStringLiteral("other"); }, {}},
        {"no depot", [](Shift &s) { s.depotId.reset(); }, {}},
        {"cancelled", [](Shift &s) { s.status = ShiftStatus::cancelled; }, {}},
        {"completed", [](Shift &s) { s.status = ShiftStatus::completed; }, {}},
        {"standby", [](Shift &s) { s.kind = ShiftKind::standby; }, {}},
        {"already arrived", [](Shift &) {}, {QStringLiteral("s")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shift shift = shiftAt("s", at(9), at(17));
        c.change(shift);
        EXPECT_FALSE(matchedId({shift}, at(9), c.arrived).has_value());
    }
}

TEST(ShiftMatcher, AShiftCarriedByAnEarlierOpenShiftIsNeverMatched)
{
    const QList<Shift> shifts{shiftAt("open", at(6), at(12)), shiftAt("later", at(10), at(16))};
    // The open shift runs 06:00 to 12:00 and the later one starts at 10:00, inside it. The first
    // is ruled out because it has arrived, the second because the running stay covers it, so
    // nothing is left to match.
    EXPECT_FALSE(
        matchedId(shifts, at(10), {QStringLiteral("open")}, {QStringLiteral("open")}).has_value());
    // Once the open shift ended (arrived, not open) the later one is matched.
    EXPECT_EQ(matchedId(shifts, at(10), {QStringLiteral("open")}, {}), "later");
}

TEST(OverlapAttendance, CoverageNeedsAnOpenEarlierOverlappingShiftOfTheSameStay)
{
    const Shift later = shiftAt("later", at(10), at(16));
    struct Case
    {
        const char *name;
        Shift other;
        QSet<QString> open;
        bool covered;
    };
    // The other shift in every row has the id "other", so this set marks it as open; the "not
    // open" row passes an empty set instead.
    const auto open = QSet<QString>{QStringLiteral("other")};
    Shift otherDriver = shiftAt("other", at(6), at(12));
    otherDriver.driverId = QStringLiteral("someone");
    Shift otherDepot = shiftAt("other", at(6), at(12));
    otherDepot.depotId = QStringLiteral("elsewhere");
    Shift cancelled = shiftAt("other", at(6), at(12));
    cancelled.status = ShiftStatus::cancelled;
    // The later shift runs 10:00 to 16:00. A start at 10:00 still gives cover but one at 11:00
    // does not, and a shift ending at 10:00 shares no time with it. The last three rows do overlap
    // and fail on driver, depot or status alone.
    const Case cases[] = {
        {"open, earlier, overlapping", shiftAt("other", at(6), at(12)), open, true},
        {"same start counts", shiftAt("other", at(10), at(12)), open, true},
        {"not open", shiftAt("other", at(6), at(12)), {}, false},
        {"starts later", shiftAt("other", at(11), at(18)), open, false},
        {"only touching", shiftAt("other", at(6), at(10)), open, false},
        {"another driver", otherDriver, open, false},
        {"another depot", otherDepot, open, false},
        {"cancelled", cancelled, open, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OverlapAttendance::coveredByOpenShift(c.open, later, {c.other, later}),
                  c.covered);
    }
    Shift cancelledLater = later;
    cancelledLater.status = ShiftStatus::cancelled;
    EXPECT_FALSE(OverlapAttendance::coveredByOpenShift(
        open, cancelledLater, {shiftAt("other", at(6), at(12)), cancelledLater}));
}

TEST(OverlapAttendance, TheClockOutWaitsForAnOverlappingShiftThatEndsLater)
{
    const Shift first = shiftAt("first", at(6), at(12));
    const Shift second = shiftAt("second", at(10), at(16));
    const Shift after = shiftAt("after", at(12), at(18));
    // The first shift ends at 12:00 while the second runs 10:00 to 16:00, so clocking out of the
    // first waits. The reverse does not hold, because the first is over before the second ends.
    EXPECT_TRUE(OverlapAttendance::defersClockOut(first, {first, second}));
    EXPECT_FALSE(OverlapAttendance::defersClockOut(second, {first, second}));
    EXPECT_FALSE(OverlapAttendance::defersClockOut(first, {first, after})); // only touching
    // Cancelling either side ends the wait: a cancelled second shift is nothing to wait for, and a
    // cancelled first shift has no clock-out to defer.
    Shift cancelledSecond = second;
    cancelledSecond.status = ShiftStatus::cancelled;
    EXPECT_FALSE(OverlapAttendance::defersClockOut(first, {first, cancelledSecond}));
    Shift cancelledFirst = first;
    cancelledFirst.status = ShiftStatus::cancelled;
    EXPECT_FALSE(OverlapAttendance::defersClockOut(cancelledFirst, {cancelledFirst, second}));
}

PresenceEvidence evidence(const char *id, PresenceMethod method, PresenceConfidence confidence)
{
    PresenceEvidence item;
    item.id = QString::fromLatin1(id);
    item.method = method;
    item.confidence = confidence;
    return item;
}

TEST(AttendanceVerificationEngine, EachModeJudgesTheEvidenceItNeeds)
{
    const PresenceEvidence gps
        = evidence("g", PresenceMethod::geofence, PresenceConfidence::medium);
    const PresenceEvidence ble = evidence("b", PresenceMethod::bluetooth, PresenceConfidence::high);
    const PresenceEvidence hand = evidence("m", PresenceMethod::manual, PresenceConfidence::low);
    struct Case
    {
        const char *name;
        DepotVerificationMode mode;
        bool beacons;
        QList<PresenceEvidence> evidence;
        VerificationDecision decision;
        AttendanceMethod method;
        PresenceConfidence confidence;
        std::optional<QString> message;
    };
    // Modes that mention bluetooth depend on the depot having beacons. Without them both combined
    // modes come down to the geofence, so bluetooth alone is rejected; with them one kind is
    // enough, even in the mode named for both.
    const Case cases[] = {
        {"geofence only",
         DepotVerificationMode::geofenceOnly,
         false,
         {gps},
         VerificationDecision::checkIn,
         AttendanceMethod::geofence,
         PresenceConfidence::medium,
         std::nullopt},
        {"both required without beacons needs only the geofence",
         DepotVerificationMode::geofenceAndBluetooth,
         false,
         {gps},
         VerificationDecision::checkIn,
         AttendanceMethod::geofence,
         PresenceConfidence::medium,
         std::nullopt},
        {"both required with beacons becomes either",
         DepotVerificationMode::geofenceAndBluetooth,
         true,
         {ble},
         VerificationDecision::checkIn,
         AttendanceMethod::bluetooth,
         PresenceConfidence::high,
         std::nullopt},
        {"either without beacons is geofence only",
         DepotVerificationMode::geofenceOrBluetooth,
         false,
         {ble},
         VerificationDecision::reject,
         AttendanceMethod::unknown,
         PresenceConfidence::low,
         QStringLiteral("Insufficient presence evidence for this depot mode.")},
        {"either with beacons",
         DepotVerificationMode::geofenceOrBluetooth,
         true,
         {ble, gps},
         VerificationDecision::checkIn,
         AttendanceMethod::geofence,
         PresenceConfidence::high,
         std::nullopt},
        {"any method takes manual",
         DepotVerificationMode::anyVerifiedMethod,
         false,
         {hand},
         VerificationDecision::checkIn,
         AttendanceMethod::manual,
         PresenceConfidence::low,
         std::nullopt},
        {"manual only offers the fallback",
         DepotVerificationMode::geofenceOnly,
         false,
         {hand},
         VerificationDecision::allowManualFallback,
         AttendanceMethod::manual,
         PresenceConfidence::medium,
         QStringLiteral("Automatic verification incomplete; manual check-in available.")},
        {"nothing",
         DepotVerificationMode::anyVerifiedMethod,
         false,
         {},
         VerificationDecision::reject,
         AttendanceMethod::unknown,
         PresenceConfidence::low,
         QStringLiteral("Insufficient presence evidence for this depot mode.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Depot depot;
        depot.automaticAttendanceEnabled = true;
        depot.verificationMode = c.mode;
        depot.depotDeviceVerificationEnabled = c.beacons;
        // When both kinds are present the result names the geofence as its method but carries the
        // high confidence of the bluetooth item, so the two fields can come from different
        // evidence. Manual evidence checks in under the any-method mode, while under geofence only
        // it yields a fallback offer, with medium confidence although the item itself is low.
        const VerificationResult result = AttendanceVerificationEngine::evaluate(depot, c.evidence);
        EXPECT_EQ(result.decision, c.decision);
        EXPECT_EQ(result.method, c.method);
        EXPECT_EQ(result.confidence, c.confidence);
        EXPECT_EQ(result.message, c.message);
        // As many ids come back as evidence went in, rejects included. A depot with automatic
        // attendance switched off is different: its reject lists none.
        EXPECT_EQ(result.evidenceIds.size(), c.evidence.size());
    }
}

TEST(DepotVerificationPolicy, APhoneGeofenceNeverWaitsForBothKindsOfEvidence)
{
    struct Case
    {
        DepotVerificationMode stored;
        bool bluetooth;
        bool depotDevice;
        DepotVerificationMode effective;
    };
    using M = DepotVerificationMode;
    // Either bluetooth flag is enough to turn a combined mode into geofence or bluetooth; with
    // neither, it falls to geofence only. The other two modes pass through unchanged, so having
    // both flags set does not loosen a geofence-only depot.
    const Case cases[] = {
        {M::geofenceAndBluetooth, false, false, M::geofenceOnly},
        {M::geofenceAndBluetooth, true, false, M::geofenceOrBluetooth},
        {M::geofenceAndBluetooth, false, true, M::geofenceOrBluetooth},
        {M::geofenceOrBluetooth, false, false, M::geofenceOnly},
        {M::geofenceOrBluetooth, true, false, M::geofenceOrBluetooth},
        {M::geofenceOnly, true, true, M::geofenceOnly},
        {M::anyVerifiedMethod, false, false, M::anyVerifiedMethod},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(depotVerificationModeName(c.stored).toStdString() + (c.bluetooth ? " ble" : "")
                     + (c.depotDevice ? " device" : ""));
        Depot depot;
        depot.verificationMode = c.stored;
        depot.bluetoothVerificationEnabled = c.bluetooth;
        depot.depotDeviceVerificationEnabled = c.depotDevice;
        EXPECT_EQ(DepotVerificationPolicy::effectiveModeForPhoneGeofence(depot), c.effective);
    }
}

TEST(AttendanceVerificationEngine, ADepotWithoutAutomaticAttendanceRejectsAnyEvidence)
{
    Depot depot;
    depot.automaticAttendanceEnabled = false;
    // High-confidence evidence is used so that the reject cannot be put down to weak proof; the
    // depot's switch has to be the cause.
    const VerificationResult rejected = AttendanceVerificationEngine::evaluate(
        depot, {evidence("g", PresenceMethod::geofence, PresenceConfidence::high)});
    EXPECT_EQ(rejected.decision, VerificationDecision::reject);
    EXPECT_EQ(rejected.method, AttendanceMethod::unknown);
    EXPECT_EQ(rejected.confidence, PresenceConfidence::low);
    EXPECT_EQ(rejected.message, "Automatic attendance is disabled for this depot.");
    EXPECT_TRUE(rejected.evidenceIds.isEmpty());
}

} // namespace

} // namespace arrival_rules_test
