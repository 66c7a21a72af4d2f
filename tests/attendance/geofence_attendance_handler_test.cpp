/*
 * Drives the geofence handler from device event to server call, with a scripted location service
 * and a local backend whose answers each test chooses. An arrival inside a shift's window goes to
 * verify_arrival, and a failed or inconclusive answer is queued in the outbox for a later drain;
 * an arrival outside every window becomes presence evidence. An exit counts only for a driver
 * marked on site, and may clock the shift out. The handler, the guard and the outbox share
 * persisted state, so the tests set up and inspect that state through their own guard and outbox
 * objects.
 */
#include "attendance/geofence_attendance_handler.h"

#include <gtest/gtest.h>

#include "attendance/geofence_attendance_diagnostics_store.h"
#include "attendance/geofence_attendance_outbox.h"
#include "attendance/geofence_transition_guard.h"
#include "attendance/scripted_location_service.h"
#include "attendance/seeded_shift_fixture.h"
#include "localbackend/functions/attendance.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"

namespace geofence_attendance_handler_test {

namespace {

using attendancetest::ScriptedLocations;
using attendancetest::ScriptedLocationService;
using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

const QString kDepot = QStringLiteral("5e000000-0000-4000-8000-000000000001");
const QString kShift = QStringLiteral("7a000000-0000-4000-8000-000000000001");
constexpr double kLatitude = 51.5;
constexpr double kLongitude = -0.12;
// Dividing a northward distance by this gives degrees of latitude: 150 m is about 0.00135 degrees.
constexpr double kMetresPerDegree = 111'194.93;
// The shift runs 08:00 to 16:00 UTC with a 30-minute early-arrival window.
const DateTime kArrival = DateTime::utc(2026, 12, 15, 7, 58, 12);

// Declared ahead of the class but defined after it, because the body calls driver() and so needs
// the complete type.
class GeofenceAttendanceHandlerTest;
Json attendanceRow(const GeofenceAttendanceHandlerTest *test, const char *actualStart,
                   std::optional<const char *> actualEnd);

// Holds the inputs that handleEvent takes. Tests change shift, company, zones or locations before
// they call the handler, and handle() passes on whatever those members contain at that moment.
class GeofenceAttendanceHandlerTest : public attendancetest::SeededShiftFixture
{
public:
    QString driver() const { return amy; }

    // The clock stands 30 seconds after the detected arrival, so a time taken from the clock can
    // be told from the time of the event. The yard is seeded before the handler is built.
    void SetUp() override
    {
        SeededShiftFixture::SetUp();
        platform::Clock::setFixedNow(kArrival.addSeconds(30));
        seedYard({kDepot, kShift, kLatitude, kLongitude});
        company.checkOutBehaviour = CheckOutBehaviour::automaticAfterShiftEnd;
        handler = std::make_unique<GeofenceAttendanceHandler>(options());
    }
    // The handler goes first, while everything the base fixture set up is still there.
    void TearDown() override
    {
        handler.reset();
        platform::Clock::reset();
        SeededShiftFixture::TearDown();
    }

    // The factory captures its own shared pointer and not the fixture. Each service it makes is
    // new, yet all of them follow the same script and log their requests in the same place. The
    // short pause keeps repeated probes from slowing the tests.
    GeofenceAttendanceHandler::Options options()
    {
        GeofenceAttendanceHandler::Options result;
        const std::shared_ptr<ScriptedLocations> shared = locations;
        result.locationServices
            = [shared] { return std::make_unique<ScriptedLocationService>(shared); };
        result.probePause = std::chrono::milliseconds(1);
        return result;
    }

    // Moves the position due north only, so metresNorth is also the distance from the depot
    // centre. Passing no accuracy models a device that reported none.
    static GeofenceEvent enterAt(double metresNorth, std::optional<double> accuracy = 10)
    {
        GeofenceEvent event;
        event.depotId = kDepot;
        event.transition = GeofenceTransition::enter;
        event.detectedAt = kArrival;
        event.latitude = kLatitude + metresNorth / kMetresPerDegree;
        event.longitude = kLongitude;
        event.accuracyMetres = accuracy;
        return event;
    }

    QCoro::Task<std::optional<AutomaticAttendanceOutcome>>
    handle(GeofenceEvent event, QHash<QString, AttendanceRecord> attendance = {},
           StillCurrent current = {})
    {
        return handler->handleEvent(std::move(attendance), {shift}, company, depot, amy,
                                    std::move(event), zones, {}, std::move(current));
    }

    // Reads through a new outbox object, so what it returns is what was persisted.
    QList<PendingGeofenceAttendance> outbox()
    {
        return awaitTask(GeofenceAttendanceOutbox().peekAll());
    }

    std::shared_ptr<ScriptedLocations> locations = std::make_shared<ScriptedLocations>();
    QList<DepotVerificationZone> zones;
    std::unique_ptr<GeofenceAttendanceHandler> handler;
    // The handler is not given this guard. Marks set here reach it, and its own marks are seen
    // here, only through the stored state.
    GeofenceTransitionGuard guard;
};

// Builds the row a server would return. Without an end the actual_end key is left out altogether
// and the status is "arrived"; with one it is "completed".
Json attendanceRow(const GeofenceAttendanceHandlerTest *test, const char *actualStart,
                   std::optional<const char *> actualEnd)
{
    Json row{{"shift_id", kShift},
             {"company_id", kCompany},
             {"driver_id", test->driver()},
             {"depot_id", kDepot},
             {"scheduled_start", "2026-12-15T08:00:00Z"},
             {"scheduled_end", "2026-12-15T16:00:00Z"},
             {"actual_start", actualStart},
             {"status", actualEnd ? "completed" : "arrived"}};
    if (actualEnd)
        row["actual_end"] = *actualEnd;
    return row;
}

TEST_F(GeofenceAttendanceHandlerTest, AnArrivalForAShiftIsVerifiedByTheServerUnderItsStableId)
{
    const std::optional<AutomaticAttendanceOutcome> outcome = awaitTask(handle(enterAt(20)));

    ASSERT_TRUE(outcome && outcome->record);
    EXPECT_EQ(outcome->record->actualStart, kArrival.addMicroseconds(0));
    const Json sent = sentOnceTo(QStringLiteral("verify_arrival"));
    EXPECT_EQ(sent["p_shift_id"], kShift.toStdString());
    // The event id is derived from the shift, not from the time, so a retry or a repeat of the
    // same arrival carries the same id.
    EXPECT_EQ(sent["p_source_event_id"], ("geofence_auto_" + kShift).toStdString());
    EXPECT_EQ(sent["p_detected_at"], "2026-12-15T07:58:12.000Z");
    EXPECT_EQ(sent["p_accuracy_metres"], 10.0);
    EXPECT_TRUE(awaitTask(guard.hasProcessedShift(kShift)));
    EXPECT_TRUE(awaitTask(guard.isOnSite(kDepot)));
    EXPECT_TRUE(outbox().isEmpty());

    const std::optional<GeofenceAttendanceDiagnostic> diagnostic
        = awaitTask(GeofenceAttendanceDiagnosticsStore().latest());
    ASSERT_TRUE(diagnostic.has_value());
    EXPECT_EQ(diagnostic->lastRpcStatus, "checkedIn");
    // No zones are set, so an arrival 20 m from the centre is matched against the depot itself.
    EXPECT_EQ(diagnostic->zoneMatchSummary, "matched depot fallback");
    EXPECT_EQ(diagnostic->lastEventSummary, "enter @ 2026-12-15T07:58:12.000Z");
    EXPECT_EQ(diagnostic->accuracyMetresRounded, 10);

    // The same arrival reported again is a repeat.
    EXPECT_FALSE(awaitTask(handle(enterAt(20))).has_value());
    // Still one call: the guard's mark for the shift stops the repeat before the server is asked.
    EXPECT_EQ(sentTo(QStringLiteral("verify_arrival")).size(), 1);
}

TEST_F(GeofenceAttendanceHandlerTest, OnlyInconclusiveAnswersQueueOneRetryForTheShift)
{
    struct Case
    {
        const char *status;
        bool queued;
    };
    // An answer the client does not recognise is treated like an error and tried again later. Poor
    // accuracy, ineligibility and being outside count as settled answers, which a retry of the
    // same event would not change.
    const Case cases[] = {
        {"error_of_some_kind", true},
        {"invalid_location", true},
        {"pending_additional_evidence", true},
        {"poor_accuracy", false},
        {"not_eligible", false},
        {"outside_geofence", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // Both stores outlive a single case. A leftover queue entry or guard mark would decide the
        // next case before its own answer did.
        preferences->remove(GeofenceAttendanceOutbox::preferenceKey);
        awaitTask(guard.clearAll());
        answer(QStringLiteral("verify_arrival"), Json{{"status", c.status}, {"message", "No."}});
        EXPECT_FALSE(awaitTask(handle(enterAt(20))).has_value());
        const QList<PendingGeofenceAttendance> queued = outbox();
        // Has to stop the test on a mismatch, as front() below needs an element.
        ASSERT_EQ(queued.size(), c.queued ? 1 : 0);
        if (c.queued) {
            EXPECT_EQ(queued.front().sourceEventId, "geofence_auto_" + kShift);
            EXPECT_EQ(queued.front().detectedAt, kArrival);
            EXPECT_EQ(queued.front().accuracyMetres, 10.0);
            EXPECT_FALSE(queued.front().verificationZoneId.has_value());
            EXPECT_EQ(queued.front().driverId, amy);
        }
    }
}

TEST_F(GeofenceAttendanceHandlerTest, AnArrivalInAZoneIsSummarisedByTheZoneAndQueuedWithIt)
{
    DepotVerificationZone gate;
    // Built at run time, as zones read from the backend are, so its text is shared by count.
    gate.id = QString::fromLatin1("2c000000-0000-4000-8000-000000000001");
    gate.depotId = kDepot;
    gate.name = QStringLiteral("Gate");
    gate.latitude = kLatitude;
    gate.longitude = kLongitude;
    zones = {gate};
    // The answer must be inconclusive, because only then is an entry queued whose zone id can be
    // checked.
    answer(QStringLiteral("verify_arrival"),
           Json{{"status", "error_of_some_kind"}, {"message", "Try later."}});

    // Twice, so that a zone id released too early by the first arrival would show in the
    // second.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        preferences->remove(GeofenceAttendanceOutbox::preferenceKey);
        awaitTask(guard.clearAll());
        EXPECT_FALSE(awaitTask(handle(enterAt(10))).has_value());

        const QList<PendingGeofenceAttendance> queued = outbox();
        ASSERT_EQ(queued.size(), 1);
        EXPECT_EQ(queued.front().verificationZoneId, gate.id);
        const std::optional<GeofenceAttendanceDiagnostic> diagnostic
            = awaitTask(GeofenceAttendanceDiagnosticsStore().latest());
        ASSERT_TRUE(diagnostic.has_value());
        // The summary names the zone and not the depot fallback, and the unknown status is
        // recorded as plain "error".
        EXPECT_EQ(diagnostic->zoneMatchSummary, "matched Gate");
        EXPECT_EQ(diagnostic->lastRpcStatus, "error");
    }
    // Compared with a literal and not with gate.id, which shares its text with this copy and would
    // be damaged along with it.
    EXPECT_EQ(zones.front().id, "2c000000-0000-4000-8000-000000000001");
}

TEST_F(GeofenceAttendanceHandlerTest, AFailedCallIsQueuedOnceAndTheLaterDrainChecksTheDriverIn)
{
    // The call itself fails here, unlike the cases where the server answers with an inconclusive
    // status.
    refuse(QStringLiteral("verify_arrival"), QStringLiteral("upstream timeout"),
           QStringLiteral("57014"));
    EXPECT_FALSE(awaitTask(handle(enterAt(20))).has_value());
    platform::Clock::setFixedNow(kArrival.addSeconds(600));
    // The first failure left the shift unmarked, so this arrival is sent as well. It has the same
    // event id, and the outbox still holds one entry.
    EXPECT_FALSE(awaitTask(handle(enterAt(25))).has_value());
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_FALSE(awaitTask(guard.hasProcessedShift(kShift)));

    // Replaces the refusing handler with the backend's ordinary attendance functions, so the drain
    // can succeed.
    localbackend::functions::registerAttendanceFunctions(backend());
    EXPECT_EQ(awaitTask(GeofenceAttendanceOutbox::drain(AttendanceService(), guard)), 1);
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_TRUE(awaitTask(guard.hasProcessedShift(kShift)));
    const QList<Json> sent = sentTo(QStringLiteral("verify_arrival"));
    // Two failed attempts and the one made by the drain.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.back()["p_source_event_id"], sent.front()["p_source_event_id"]);
    // The clock has moved on ten minutes, but the retry still reports the original arrival time,
    // so the driver is not checked in late.
    EXPECT_EQ(sent.back()["p_detected_at"], "2026-12-15T07:58:12.000Z");
}

TEST_F(GeofenceAttendanceHandlerTest, ASignOutDuringASlowFixSendsNothingAndQueuesNothing)
{
    // The gate holds the fix back until release(), which gives the test a moment between the
    // request and its answer.
    locations->gate = std::make_shared<attendancetest::FixGate>();
    locations->answers = {ScriptedLocations::fixAt(kLatitude, kLongitude, 5)};
    bool signedIn = true;
    // Without coordinates the handler has to ask for a fix, and that is the wait this test needs.
    GeofenceEvent noPosition = enterAt(0);
    noPosition.latitude.reset();
    noPosition.longitude.reset();

    // The outer optional says whether the handler has finished, the inner one is its result. A
    // single optional could not tell "still running" from "finished with nothing".
    auto outcome = std::make_shared<std::optional<std::optional<AutomaticAttendanceOutcome>>>();
    // State is passed as parameters, which the coroutine frame copies, while captures would live
    // in the lambda object. The flag is passed by pointer so that a later change is seen.
    auto task = [](GeofenceAttendanceHandlerTest *test, GeofenceEvent event, bool *signedInFlag,
                   decltype(outcome) out) -> QCoro::Task<> {
        const StillCurrent current = [signedInFlag] { return *signedInFlag; };
        const QHash<QString, AttendanceRecord> none;
        *out = co_await test->handle(std::move(event), none, current);
    };
    auto running = task(this, noPosition, &signedIn, outcome);
    // Waits until the fix has really been requested. Signing out any earlier would test a
    // different path.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return locations->requestedBounds.size() == 1; }));

    signedIn = false; // the driver signs out while the fix is on its way
    locations->gate->release();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return outcome->has_value(); }));

    EXPECT_FALSE(outcome->value().has_value());
    EXPECT_TRUE(sentTo(QStringLiteral("verify_arrival")).isEmpty());
    EXPECT_TRUE(outbox().isEmpty());
    // The arrival leaves no on-site mark either, so nothing of it remains for whoever signs in
    // next.
    EXPECT_FALSE(awaitTask(guard.isOnSite(kDepot)));
}

TEST_F(GeofenceAttendanceHandlerTest,
       AnArrivalLeftUnsettledByASignOutDuringTheCallWaitsForItsDriver)
{
    // Here the sign-out falls during the server call and not before it. The arrival has already
    // been sent, so if its result is open it is kept for a retry.
    const struct
    {
        const char *name;
        bool refused; // else the server answers the status
        const char *status;
        bool queued;
    } cases[] = {
        {"the call fails", true, nullptr, true},
        {"an inconclusive answer", false, "error_of_some_kind", true},
        {"a definite refusal", false, "outside_geofence", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        preferences->remove(GeofenceAttendanceOutbox::preferenceKey);
        awaitTask(guard.clearAll());
        bool signedIn = true;
        const bool refused = row.refused;
        // A null status must not be turned into a JSON string. The row without one throws before
        // this answer would be returned.
        const Json answer{{"status", row.status ? row.status : ""}, {"message", "No."}};
        // The driver signs out, or switches workplace, while the server is being asked.
        backend().registerRpc(QStringLiteral("verify_arrival"),
                              [&signedIn, refused, answer](const localbackend::RpcCall &) -> Json {
                                  // Runs inside the server's handler, so the session ends after
                                  // the request went out and before its answer is read.
                                  signedIn = false;
                                  if (refused)
                                      throw platform::RestError(QStringLiteral("upstream timeout"),
                                                                QStringLiteral("57014"));
                                  return answer;
                              });
        const StillCurrent current = [&signedIn] { return signedIn; };
        EXPECT_FALSE(awaitTask(handle(enterAt(20), {}, current)).has_value());
        const QList<PendingGeofenceAttendance> queued = outbox();
        ASSERT_EQ(queued.size(), row.queued ? 1 : 0);
        if (row.queued) {
            EXPECT_EQ(queued.front().driverId, amy) << "queued under the driver it is for";
            EXPECT_EQ(queued.front().sourceEventId, "geofence_auto_" + kShift);
        }
        // None of the three outcomes confirms the arrival, so the shift stays open for another
        // attempt, even after the definite refusal.
        EXPECT_FALSE(awaitTask(guard.hasProcessedShift(kShift)));
    }
}

TEST_F(GeofenceAttendanceHandlerTest, ClockOutRegionsAreNoArrivalAndAskNothing)
{
    // The event has a good position at the depot centre, so only the prefix of the region id can
    // be what turns it away.
    for (const char *region : {"r:job-1", "c:zone-1"}) {
        SCOPED_TRACE(region);
        GeofenceEvent event = enterAt(0);
        event.verificationZoneId = QString::fromLatin1(region);
        EXPECT_FALSE(awaitTask(handle(event)).has_value());
    }
    EXPECT_TRUE(locations->requestedBounds.isEmpty());
    EXPECT_TRUE(nothingSent());
}

TEST_F(GeofenceAttendanceHandlerTest, WithoutAPositionTheProbeWidensThenTheDepotCentreStandsIn)
{
    GeofenceEvent noPosition = enterAt(0, std::nullopt);
    noPosition.latitude.reset();
    noPosition.longitude.reset();

    // Two fixes too coarse, then a time-out: all three bounds were asked; with an active zone
    // the centre proves nothing and the event is dropped without a guard write.
    DepotVerificationZone gate;
    gate.id = QStringLiteral("zone-1");
    gate.depotId = kDepot;
    gate.name = QStringLiteral("Gate");
    gate.latitude = kLatitude;
    gate.longitude = kLongitude;
    zones = {gate};
    // Two answers for three requests: the third finds the script used up.
    locations->answers = {LocationResult::inaccurate, LocationResult::inaccurate};
    EXPECT_FALSE(awaitTask(handle(noPosition)).has_value());
    // These are accuracy limits in metres, each looser than the last, so a rough fix is accepted
    // only after stricter requests have failed.
    EXPECT_EQ(locations->requestedBounds, (QList<std::optional<double>>{100.0, 150.0, 200.0}));
    EXPECT_FALSE(awaitTask(guard.isOnSite(kDepot)));
    EXPECT_TRUE(nothingSent());

    // A refused permission ends the probe at once; without zones the depot's centre is used
    // and, with no accuracy anywhere, 25 m is sent.
    zones.clear();
    locations->requestedBounds.clear();
    locations->answers = {LocationResult::permissionDenied};
    ASSERT_TRUE(awaitTask(handle(noPosition)).has_value());
    EXPECT_EQ(locations->requestedBounds.size(), 1);
    const Json sent = sentOnceTo(QStringLiteral("verify_arrival"));
    EXPECT_EQ(sent["p_latitude"], kLatitude);
    EXPECT_EQ(sent["p_accuracy_metres"], 25.0);
}

TEST_F(GeofenceAttendanceHandlerTest, AnArrivalOutsideEveryShiftWindowBecomesPresenceEvidence)
{
    // The shift starts at 09:28:12, and with a 60-minute window it opens at 08:28:12. The arrival
    // at 07:58:12 is therefore 30 minutes too early for it.
    shift.scheduledStart = kArrival.addSeconds(90 * 60);
    shift.scheduledEnd = kArrival.addSeconds(9 * 3600);
    company.earlyArrivalWindowMinutes = 60;

    const std::optional<AutomaticAttendanceOutcome> outcome = awaitTask(handle(enterAt(20, 12)));

    // There is an outcome but no attendance record, because evidence of presence does not check
    // anyone in.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->record.has_value());
    EXPECT_TRUE(sentTo(QStringLiteral("verify_arrival")).isEmpty());
    const Json evidence = sentOnceTo(QStringLiteral("submit_presence_evidence"));
    EXPECT_EQ(evidence["p_method"], "geofence");
    EXPECT_EQ(evidence["p_confidence"], "high");
    EXPECT_EQ(evidence["p_accuracy_metres"], 12.0);
    // With no shift to name it, the event id is built from the depot and the arrival time in
    // milliseconds.
    EXPECT_EQ(evidence["p_source_event_id"],
              (kDepot + "_" + QString::number(kArrival.millisecondsSinceEpoch())).toStdString());
}

TEST_F(GeofenceAttendanceHandlerTest, AnOutsideAnswerIsCheckedOnceMoreWithAFreshFix)
{
    int calls = 0;
    const Json row = attendanceRow(this, "2026-12-15T07:58:12Z", std::nullopt);
    // The answer depends on the call count: outside first, then checked in. The test can pass only
    // if the handler asks a second time.
    backend().registerRpc(QStringLiteral("verify_arrival"),
                          [&calls, row](const localbackend::RpcCall &) -> Json {
                              if (++calls == 1)
                                  return Json{{"status", "outside_geofence"}, {"message", "Far."}};
                              return Json{{"status", "checked_in"}, {"attendance", row}};
                          });
    locations->answers = {ScriptedLocations::fixAt(kLatitude, kLongitude, 6)};

    const std::optional<AutomaticAttendanceOutcome> outcome = awaitTask(handle(enterAt(140, 10)));

    ASSERT_TRUE(outcome && outcome->record);
    const QList<Json> sent = sentTo(QStringLiteral("verify_arrival"));
    ASSERT_EQ(sent.size(), 2);
    // The second request uses the position and accuracy of the new fix, 6 m at the centre, not the
    // event's 140 m north.
    EXPECT_EQ(sent.at(1)["p_latitude"], kLatitude);
    EXPECT_EQ(sent.at(1)["p_accuracy_metres"], 6.0);
    // Event id and detection time stay those of the first request, so both describe one arrival.
    EXPECT_EQ(sent.at(1)["p_source_event_id"], sent.at(0)["p_source_event_id"]);
    EXPECT_EQ(sent.at(1)["p_detected_at"], sent.at(0)["p_detected_at"]);
    // Only the first answer is in the diagnostics.
    EXPECT_EQ(awaitTask(GeofenceAttendanceDiagnosticsStore().latest())->lastRpcStatus,
              "outsideGeofence");
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(GeofenceAttendanceHandlerTest, AnExitClocksOutAtTheEarlierOfTheExitAndTheShiftEnd)
{
    struct Case
    {
        DateTime exit;
        const char *expectedEnd;
    };
    // The shift ends at 16:00. An exit at 15:10 is sent as it is, while one at 16:20 is cut back
    // to 16:00.
    const Case cases[] = {
        {DateTime::utc(2026, 12, 15, 15, 10), "2026-12-15T15:10:00.000Z"},
        {DateTime::utc(2026, 12, 15, 16, 20), "2026-12-15T16:00:00.000Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expectedEnd);
        // An exit is ignored unless the driver is on site, and the previous case ended by clearing
        // that mark.
        awaitTask(guard.markOnSite(kDepot));
        AttendanceRecord open;
        open.id = open.shiftId = kShift;
        open.actualStart = shift.scheduledStart;
        answer(QStringLiteral("geofence_clock_out"),
               attendanceRow(this, "2026-12-15T08:00:00Z", c.expectedEnd));
        backend().clearRequestLog();
        // Two kilometres out with 8 m accuracy, far beyond the depot's 150 m circle.
        GeofenceEvent exit = enterAt(2'000, 8);
        exit.transition = GeofenceTransition::exit;
        exit.detectedAt = c.exit;

        const std::optional<AutomaticAttendanceOutcome> outcome = awaitTask(
            handler->handleEvent({{kShift, open}}, {shift}, company, depot, amy, exit, zones));

        ASSERT_TRUE(outcome && outcome->record);
        const Json sent = sentOnceTo(QStringLiteral("geofence_clock_out"));
        EXPECT_EQ(sent["p_actual_end"], c.expectedEnd);
        EXPECT_EQ(sent["p_accuracy_metres"], 8.0);
        const QList<Json> evidence = sentTo(QStringLiteral("submit_presence_evidence"));
        // Two pieces of evidence go out with a clock-out. The first has an id made from depot and
        // date, so both cases of this test produce the same one.
        ASSERT_EQ(evidence.size(), 2);
        EXPECT_EQ(evidence.front()["p_source_event_id"],
                  ("geofence_exit_" + kDepot + "_2026-12-15").toStdString());
        EXPECT_FALSE(awaitTask(guard.isOnSite(kDepot)));
    }
}

TEST_F(GeofenceAttendanceHandlerTest,
       AnExitIsIgnoredWhileStillInsideOrNotOnSiteAndManualOnlyNeverClocksOut)
{
    AttendanceRecord open;
    open.id = open.shiftId = kShift;
    open.actualStart = shift.scheduledStart;
    GeofenceEvent exit = enterAt(100, 10);
    exit.transition = GeofenceTransition::exit;
    exit.detectedAt = DateTime::utc(2026, 12, 15, 16, 5);

    awaitTask(guard.markOnSite(kDepot));
    EXPECT_FALSE(
        awaitTask(handler->handleEvent({{kShift, open}}, {shift}, company, depot, amy, exit, zones))
            .has_value()); // 100 m from the centre of a 150 m circle
    EXPECT_TRUE(nothingSent());

    // The distance is no longer a reason to ignore the exit, which leaves the missing on-site mark
    // as the only one.
    exit = exit.copyWith({.latitude = kLatitude + 2'000 / kMetresPerDegree});
    // Recording a departure ten minutes earlier also clears the on-site mark that was set above.
    awaitTask(guard.markExitProcessed(kDepot, exit.detectedAt.addSeconds(-600)));
    EXPECT_FALSE(
        awaitTask(handler->handleEvent({{kShift, open}}, {shift}, company, depot, amy, exit, zones))
            .has_value()); // not on site since the last departure
    EXPECT_TRUE(nothingSent());

    // Now both earlier obstacles are gone, and only the company's setting is left to prevent the
    // clock-out.
    awaitTask(guard.markOnSite(kDepot));
    company.checkOutBehaviour = CheckOutBehaviour::manualOnly;
    EXPECT_FALSE(
        awaitTask(handler->handleEvent({{kShift, open}}, {shift}, company, depot, amy, exit, zones))
            .has_value());
    // The departure is still reported once and the on-site mark is still cleared; only the
    // clock-out is left out.
    EXPECT_EQ(sentTo(QStringLiteral("submit_presence_evidence")).size(), 1);
    EXPECT_TRUE(sentTo(QStringLiteral("geofence_clock_out")).isEmpty());
    EXPECT_FALSE(awaitTask(guard.isOnSite(kDepot)));
}

TEST_F(GeofenceAttendanceHandlerTest, AtAZonedDepotAnExitClocksOutOnlyOnceOutsideEveryZone)
{
    // Two touching bays well north of the depot's own 150 m fence, which no longer counts.
    DepotVerificationZone loading;
    loading.id = QStringLiteral("2c000000-0000-4000-8000-00000000000a");
    loading.depotId = kDepot;
    loading.name = QStringLiteral("Loading bay");
    loading.latitude = kLatitude + 600 / kMetresPerDegree;
    loading.longitude = kLongitude;
    loading.geofenceRadiusMetres = 100;
    // A copy, so depot, longitude and the 100 m radius are shared. The bays cover 500 to 700 m and
    // 700 to 900 m north and meet at 700 m.
    DepotVerificationZone wash = loading;
    wash.id = QStringLiteral("2c000000-0000-4000-8000-00000000000b");
    wash.name = QStringLiteral("Wash bay");
    wash.latitude = kLatitude + 800 / kMetresPerDegree;
    zones = {loading, wash};
    AttendanceRecord open;
    open.id = open.shiftId = kShift;
    open.actualStart = shift.scheduledStart;

    struct Case
    {
        const char *name;
        std::optional<double> metresNorth;
        bool clockedOut;
    };
    // At 650 m the driver is 50 m from the loading bay's centre. At 790 m that grows to 190 m, but
    // the wash bay's centre is only 10 m away. All the given positions lie outside the depot's own
    // circle, so judging by that circle would clock out too early.
    const Case cases[] = {
        {"a jittery exit still inside the bay left", 650, false},
        {"a walk into the next bay", 790, false},
        {"no position and no fix to be had", std::nullopt, false},
        {"out of every bay", 2'000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(guard.clearAll());
        awaitTask(guard.markOnSite(kDepot));
        answer(QStringLiteral("geofence_clock_out"),
               attendanceRow(this, "2026-12-15T08:00:00Z", "2026-12-15T15:10:00.000Z"));
        backend().clearRequestLog();
        GeofenceEvent exit = enterAt(c.metresNorth.value_or(0), 10);
        // With no coordinates and no scripted fixes the handler cannot show that the driver has
        // left, so it must not clock out.
        if (!c.metresNorth) {
            exit.latitude.reset();
            exit.longitude.reset();
        }
        exit.transition = GeofenceTransition::exit;
        exit.detectedAt = DateTime::utc(2026, 12, 15, 15, 10);
        // Each exit is reported for the loading bay, so leaving that one zone cannot be enough.
        exit.verificationZoneId = loading.id;

        const std::optional<AutomaticAttendanceOutcome> outcome = awaitTask(
            handler->handleEvent({{kShift, open}}, {shift}, company, depot, amy, exit, zones));

        EXPECT_EQ(outcome.has_value(), c.clockedOut);
        EXPECT_EQ(sentTo(QStringLiteral("geofence_clock_out")).size(), c.clockedOut ? 1 : 0);
        // An ignored exit keeps the driver on site, so a later genuine departure can still clock
        // out.
        EXPECT_EQ(awaitTask(guard.isOnSite(kDepot)), !c.clockedOut);
    }
}

TEST_F(GeofenceAttendanceHandlerTest, TheAlreadyInsideCheckRetriesAnArrivalTheServerNeverConfirmed)
{
    // The guard remembers an enter from a minute before, but the shift was never confirmed. That
    // memory alone must not block the retry.
    awaitTask(guard.markEnterProcessed(kDepot, kArrival.addSeconds(-60), kShift));
    locations->answers = {ScriptedLocations::fixAt(kLatitude, kLongitude, 5)};
    MonitoredDepotPlan plan;
    plan.depot = depot;
    plan.shifts = {shift};

    // No attendance is passed in for the shift, and the one scripted fix puts the driver at the
    // depot centre.
    const QList<AutomaticAttendanceOutcome> outcomes
        = awaitTask(handler->reconcileAlreadyInsideAttendance({}, company, amy, {plan}, kArrival));

    ASSERT_EQ(outcomes.size(), 1);
    ASSERT_TRUE(outcomes.front().record.has_value());
    // The retry uses the same event id as an ordinary arrival, so the server can recognise the two
    // as one.
    EXPECT_EQ(sentOnceTo(QStringLiteral("verify_arrival"))["p_source_event_id"],
              ("geofence_auto_" + kShift).toStdString());
    EXPECT_TRUE(awaitTask(guard.hasProcessedShift(kShift)));
}

} // namespace

} // namespace geofence_attendance_handler_test
