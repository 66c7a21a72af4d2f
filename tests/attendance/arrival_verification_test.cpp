/*
 * Follows an arrival from the phone's side: a scripted location service hands out fixes or
 * failures, the verification service turns them into an outcome, and the fixture shows what was
 * sent to the backend, if anything. The other tests cover plain decision code: which shift a
 * fallback offers, which phases and sentence a driver sees, and when automatic attendance applies.
 * They share one yard, one company and one fixed moment, five minutes before the shift's 08:00
 * start. Tests alter copies of these, so the unaltered versions have to stay valid for a check-in.
 */
#include "attendance/arrival_verification_service.h"

#include <gtest/gtest.h>

#include "attendance/arrival_fallback_policy.h"
#include "attendance/driver_shift_attendance_resolver.h"
#include "attendance/geofence_attendance_policy.h"
#include "attendance/scripted_location_service.h"
#include "attendance/seeded_shift_fixture.h"
#include "platform/time/clock.h"

namespace arrival_verification_test {

namespace {

using attendancetest::ScriptedLocations;
using attendancetest::ScriptedLocationService;
using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

const QString kDepot = QStringLiteral("5e000000-0000-4000-8000-000000000003");
const QString kShift = QStringLiteral("7a000000-0000-4000-8000-000000000003");
constexpr double kLatitude = 51.5;
constexpr double kLongitude = -0.12;
// Turns metres into degrees of latitude, to place a fix a known distance north of the yard. It
// does not suit longitude, where a degree is much shorter this far from the equator.
constexpr double kMetresPerDegree = 111'194.93;
const DateTime kNow = DateTime::utc(2026, 12, 15, 7, 55);

Company workplace()
{
    Company company;
    company.id = kCompany;
    company.earlyArrivalWindowMinutes = 60;
    return company;
}

// Uses the ids and coordinates above, so it must stay below them to be initialised after them.
const attendancetest::SeededYard kYard{kDepot, kShift, kLatitude, kLongitude};

Depot yard()
{
    return kYard.depot();
}

Shift shiftFor(const QString &driver)
{
    return kYard.shiftFor(driver);
}

class ArrivalVerificationServiceTest : public attendancetest::SeededShiftFixture
{
protected:
    void SetUp() override
    {
        SeededShiftFixture::SetUp();
        platform::Clock::setFixedNow(kNow);
        seedYard(kYard);
        // Cuts the wait before a second location request to a millisecond, so the retry cases do
        // not slow the run.
        service.setRetryPause(std::chrono::milliseconds(1));
    }
    void TearDown() override
    {
        platform::Clock::reset();
        SeededShiftFixture::TearDown();
    }

    // Asks as Amy whoever the shift belongs to, so passing Ben's shift exercises the ownership
    // check. Waiting for the task here lets the tests read the outcome as a plain value.
    ArrivalVerificationOutcome confirm(Shift shift)
    {
        return awaitTask(service.verifyArrivalWithLocationFeedback(workplace(), yard(), amy,
                                                                   std::nullopt, shift, {}));
    }

    // Shared with the location service held by the member below, so a test can load answers and
    // read the requests made while that service is in use. It must be declared first: members are
    // initialised in declaration order, and the other initialiser reads this pointer.
    std::shared_ptr<ScriptedLocations> locations = std::make_shared<ScriptedLocations>();
    ArrivalVerificationService service{AttendanceService(),
                                       std::make_shared<ScriptedLocationService>(locations)};
};

TEST_F(ArrivalVerificationServiceTest, ATooCoarseFirstFixIsTakenAgainAndTheSecondVerifies)
{
    // Answers are used in order: the first request fails as inaccurate, and the second gets a fix
    // good to 40 metres, within the 100-metre bound that both requests ask for.
    locations->answers
        = {LocationResult::inaccurate, ScriptedLocations::fixAt(kLatitude, kLongitude, 40)};

    const ArrivalVerificationOutcome outcome = confirm(shiftFor(amy));

    EXPECT_EQ(outcome.status, ArrivalVerificationStatus::checkedIn);
    EXPECT_EQ(locations->requestedBounds, (QList<std::optional<double>>{100.0, 100.0}));
    const Json sent = sentOnceTo(QStringLiteral("verify_arrival"));
    EXPECT_EQ(sent["p_accuracy_metres"], 40.0);
    // A check-in the driver confirms by hand carries no source event and no detection time, which
    // leaves the server to use its own clock for the arrival.
    EXPECT_TRUE(sent["p_source_event_id"].is_null());
    EXPECT_TRUE(sent["p_detected_at"].is_null());
}

TEST_F(ArrivalVerificationServiceTest, LocationFailuresBecomeOutcomesAndOnlyInaccuracyIsRetried)
{
    struct Case
    {
        LocationResult result;
        ArrivalVerificationStatus status;
        const char *message;
        int requests;
    };
    // Only the inaccurate result is asked for again, hence 2 requests against 1. A time-out, a
    // refused permission or a disabled service is reported at once, each with a sentence that
    // tells the driver what to do.
    const Case cases[] = {
        {LocationResult::timedOut, ArrivalVerificationStatus::locationUnavailable,
         "Could not get a location fix in time. Move to an open area and try again.", 1},
        {LocationResult::permissionPermanentlyDenied, ArrivalVerificationStatus::permissionDenied,
         "Location permission is permanently denied. Enable it in your device Settings to check "
         "in.",
         1},
        {LocationResult::serviceDisabled, ArrivalVerificationStatus::locationUnavailable,
         "Location services are turned off. Turn them on to record your attendance.", 1},
        {LocationResult::inaccurate, ArrivalVerificationStatus::poorAccuracy,
         "We couldn't confirm your location accurately enough. Move to an open area and try "
         "again.",
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The request log grows across cases, so it is emptied before the next count.
        locations->requestedBounds.clear();
        // Two answers are loaded even where one should be used, so that an unwanted retry shows up
        // as a wrong count and does not run out of script.
        locations->answers = {c.result, c.result};
        const ArrivalVerificationOutcome outcome = confirm(shiftFor(amy));
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.depotName, "North yard");
        EXPECT_EQ(service.lastLocationError(), c.result.errorType());
        EXPECT_EQ(locations->requestedBounds.size(), c.requests);
    }
    EXPECT_TRUE(nothingSent());
}

TEST_F(ArrivalVerificationServiceTest, AFixOutsideTheCircleNamesTheDepotWithDistanceAndRadius)
{
    // 300 / 111,194.93 is about 0.0027 degrees, which puts the fix 300 metres north of the yard,
    // twice its 150-metre radius.
    locations->answers
        = {ScriptedLocations::fixAt(kLatitude + 300 / kMetresPerDegree, kLongitude, 5)};

    const ArrivalVerificationOutcome outcome = confirm(shiftFor(amy));

    EXPECT_EQ(outcome.status, ArrivalVerificationStatus::outsideGeofence);
    EXPECT_EQ(outcome.message, "You're not close enough to North yard to confirm arrival yet.");
    // A missing distance reads as 0 and so fails the check. One metre of slack absorbs rounding in
    // the distance calculation.
    EXPECT_NEAR(outcome.distanceMetres.value_or(0), 300, 1);
    EXPECT_EQ(outcome.geofenceRadiusMetres, 150.0);
    EXPECT_TRUE(nothingSent());
}

TEST_F(ArrivalVerificationServiceTest, EligibilityIsCheckedOnceAFixIsInHand)
{
    // The position is right and accurate, so the refusal can only come from the shift being Ben's
    // while Amy asks.
    locations->answers = {ScriptedLocations::fixAt(kLatitude, kLongitude, 5)};
    const ArrivalVerificationOutcome other = confirm(shiftFor(ben));
    EXPECT_EQ(other.status, ArrivalVerificationStatus::notEligible);
    EXPECT_EQ(other.message, "You can only verify arrival for your own shifts.");

    // Without a fix the location answer comes first.
    locations->answers = {LocationResult::timedOut};
    EXPECT_EQ(confirm(shiftFor(ben)).status, ArrivalVerificationStatus::locationUnavailable);
    EXPECT_TRUE(nothingSent());
}

TEST_F(ArrivalVerificationServiceTest, ARecordedArrivalIsNotVerifiedAgain)
{
    AttendanceRecord record;
    record.id = record.shiftId = kShift;
    record.actualStart = kNow;
    const ArrivalVerificationOutcome outcome = awaitTask(
        service.verifyArrival(workplace(), yard(), amy, record, std::nullopt, shiftFor(amy), {}));
    EXPECT_EQ(outcome.status, ArrivalVerificationStatus::alreadyCheckedIn);
    EXPECT_EQ(outcome.message, "Arrival already verified for this shift.");
    ASSERT_TRUE(outcome.attendance.has_value());
    EXPECT_TRUE(locations->requestedBounds.isEmpty());

    // The second half passes no record and switches off automatic attendance at the depot, so this
    // refusal comes from the depot's setting and not from an earlier arrival.
    Depot manual = yard();
    manual.automaticAttendanceEnabled = false;
    const ArrivalVerificationOutcome unavailable = awaitTask(service.verifyArrival(
        workplace(), manual, amy, std::nullopt, std::nullopt, shiftFor(amy), {}));
    EXPECT_EQ(unavailable.status, ArrivalVerificationStatus::notEligible);
    EXPECT_EQ(unavailable.message, "Arrival verification is not available for this shift.");
}

TEST(ArrivalFallbackPolicy, AnOpenShiftCarriesTheLaterShiftAtTheSameDepot)
{
    Shift open = shiftFor(QStringLiteral("driver"));
    open.id = QStringLiteral("open");
    // At 07:55 this shift runs from 06:55 to 10:55 and the later one from 08:05 to 15:55, so they
    // overlap and both are near enough to be offered.
    open.scheduledStart = kNow.addSeconds(-3600);
    open.scheduledEnd = kNow.addSeconds(3 * 3600);
    Shift later = shiftFor(QStringLiteral("driver"));
    later.id = QStringLiteral("later");
    later.scheduledStart = kNow.addSeconds(600);
    later.scheduledEnd = kNow.addSeconds(8 * 3600);
    AttendanceRecord running;
    running.id = running.shiftId = open.id;
    running.actualStart = open.scheduledStart;

    const QHash<QString, Depot> depots{{kDepot, yard()}};
    // With the open shift running, neither is offered: that one has already been started, and its
    // stay carries the later one.
    EXPECT_FALSE(ArrivalFallbackPolicy::resolveTarget({{open.id, running}}, workplace(), depots,
                                                      kNow, {later, open}, {})
                     .has_value());
    // With no records, both qualify. The earliest start is taken, not the nearest as in
    // ShiftMatcher: the open shift began 60 minutes ago, while the later one is only 10 minutes
    // off. Passing the later one first shows that list order does not decide.
    const auto target
        = ArrivalFallbackPolicy::resolveTarget({}, workplace(), depots, kNow, {later, open}, {});
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->second.id, "open"); // the earliest first
}

// The message is a marker text, so a test can tell when the platform's own words are shown and
// when the resolver supplies a sentence of its own.
GeofenceReadiness readiness(GeofencePermissionState state, bool monitoring = false)
{
    GeofenceReadiness result;
    result.permissionState = state;
    result.monitoringActive = monitoring;
    result.message = QStringLiteral("Platform says no.");
    return result;
}

TEST(DriverShiftAttendanceResolver, EachSituationGetsItsPhasesAndSentence)
{
    using Phase = DriverShiftAttendancePhase;
    using P = GeofencePermissionState;
    struct Case
    {
        const char *name;
        // Alters a ready configuration and an empty record before they are resolved. The generic
        // lambdas in the table spell out only the type of the argument they touch.
        std::function<void(DriverAttendanceConfiguration &, std::optional<AttendanceRecord> &)> set;
        GeofenceReadiness readiness;
        DateTime now;
        Phase automatic;
        Phase manual;
        std::optional<QString> message;
        bool checkedIn;
    };
    // One minute short of the 60-minute window, which opens at 07:00.
    const DateTime early = DateTime::utc(2026, 12, 15, 6, 59); // 61 minutes before the start
    const auto noManual = [](DriverAttendanceConfiguration &c, std::optional<AttendanceRecord> &) {
        c.company.manualCheckInEnabled = false;
    };
    // The rows show what takes precedence. A recorded arrival hides a denied permission, and a
    // closed window hides active monitoring. An ended shift keeps the recorded phase but no longer
    // counts as checked in. With monitoring active and manual check-in switched off, there is no
    // sentence at all.
    const Case cases[] = {
        {"outside the window", [](auto &, auto &) {}, readiness(P::backgroundAllowed, true), early,
         Phase::outsideAttendanceWindow, Phase::outsideAttendanceWindow,
         QStringLiteral("Check-in opens closer to your shift start time."), false},
        {"monitoring with manual available", [](auto &, auto &) {},
         readiness(P::backgroundAllowed, true), kNow, Phase::automaticAvailable,
         Phase::manualAvailable,
         QStringLiteral("Automatic arrival is active. You can also start manually if needed."),
         false},
        {"the fallback shows", noManual, readiness(P::backgroundAllowed, true), kNow,
         Phase::automaticAvailable, Phase::manualUnavailable, std::nullopt, false},
        {"checked in",
         [](auto &, std::optional<AttendanceRecord> &r) {
             r = AttendanceRecord{};
             r->actualStart = kNow;
         },
         readiness(P::denied), kNow, Phase::alreadyRecorded, Phase::alreadyRecorded,
         QStringLiteral("Arrival already recorded."), true},
        {"ended",
         [](auto &, std::optional<AttendanceRecord> &r) {
             r = AttendanceRecord{};
             r->actualStart = kNow;
             r->actualEnd = kNow;
         },
         readiness(P::denied), kNow, Phase::alreadyRecorded, Phase::alreadyRecorded,
         QStringLiteral("Shift ended."), false},
        {"depot without automatic attendance",
         [](DriverAttendanceConfiguration &c, auto &) {
             c.depot->automaticAttendanceEnabled = false;
             c.company.manualCheckInEnabled = false;
         },
         readiness(P::backgroundAllowed), kNow, Phase::depotNotConfigured, Phase::manualUnavailable,
         QStringLiteral("Automatic attendance is not configured for this depot."), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DriverAttendanceConfiguration config
            = DriverAttendanceConfiguration::ready(workplace(), yard(), shiftFor("d"), {});
        std::optional<AttendanceRecord> record;
        c.set(config, record);
        const DriverShiftAttendanceState state
            = DriverShiftAttendanceResolver::resolve(record, config, c.readiness, c.now);
        EXPECT_EQ(state.automaticPhase, c.automatic);
        EXPECT_EQ(state.manualPhase, c.manual);
        EXPECT_EQ(state.message, c.message);
        EXPECT_EQ(state.checkedIn, c.checkedIn);
        // The flag has to agree with the manual phase in every row, so the two cannot tell the
        // driver different things.
        EXPECT_EQ(state.canCheckInManually, c.manual == Phase::manualAvailable);
    }
}

TEST(DriverShiftAttendanceResolver, PermissionSentencesExplainWhyAutomaticArrivalWaits)
{
    using P = GeofencePermissionState;
    struct Case
    {
        GeofenceReadiness readiness;
        const char *message;
    };
    // The first three states each get a fixed sentence. For an unknown state the resolver passes
    // on the message that came with the readiness, here the marker text.
    const Case cases[] = {
        {readiness(P::servicesOff),
         "Location services are disabled. Turn them on for automatic arrival."},
        {readiness(P::restricted), "Location permission is required for automatic arrival."},
        {readiness(P::foregroundOnly),
         "Always location permission is required for automatic arrival when the app is in the "
         "background."},
        {readiness(P::unknown), "Platform says no."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        DriverAttendanceConfiguration config
            = DriverAttendanceConfiguration::ready(workplace(), yard(), shiftFor("d"), {});
        config.company.manualCheckInEnabled = false;
        // A shift planned at another depot cannot be verified here, so no fallback shows and
        // only the permission is left to explain.
        config.shift.depotId = QStringLiteral("elsewhere");
        const DriverShiftAttendanceState state
            = DriverShiftAttendanceResolver::resolve(std::nullopt, config, c.readiness, kNow);
        EXPECT_EQ(state.automaticPhase, DriverShiftAttendancePhase::automaticUnavailable);
        EXPECT_EQ(state.message, c.message);
    }
}

TEST(DriverShiftAttendanceResolver, LoadingAndFailedConfigurationsSaySo)
{
    // A default-built configuration counts as still loading, so a screen that has fetched nothing
    // yet shows the waiting sentence and not an error.
    DriverAttendanceConfiguration loading;
    const DriverShiftAttendanceState waiting = DriverShiftAttendanceResolver::resolve(
        std::nullopt, loading, readiness(GeofencePermissionState::unknown), kNow);
    EXPECT_EQ(waiting.message, "Loading attendance settings\u2026");
    // failed() is given the same valid company, depot and shift that ready() gets elsewhere, so
    // the error comes from how the configuration was made and not from its contents.
    const DriverShiftAttendanceState failed = DriverShiftAttendanceResolver::resolve(
        std::nullopt, DriverAttendanceConfiguration::failed(workplace(), yard(), shiftFor("d"), {}),
        readiness(GeofencePermissionState::unknown), kNow);
    EXPECT_TRUE(failed.configurationError);
    EXPECT_EQ(failed.automaticPhase, DriverShiftAttendancePhase::configurationError);
    EXPECT_EQ(failed.message, "Unable to load attendance settings. Pull to refresh or tap Retry.");
}

TEST(GeofenceAttendancePolicy, AutomaticAttendanceNeedsEverySwitchAndAUsableFence)
{
    // This baseline has to hold, or the refusals below would prove nothing. Each of them changes
    // one input: an inactive depot, a company with geofencing off, or no depot at all.
    EXPECT_TRUE(GeofenceAttendancePolicy::automaticAttendanceRequired(workplace(), yard(), {}));
    Depot inactive = yard();
    inactive.active = false;
    EXPECT_FALSE(GeofenceAttendancePolicy::automaticAttendanceRequired(workplace(), inactive, {}));
    Company off = workplace();
    off.geofenceEnabled = false;
    EXPECT_FALSE(GeofenceAttendancePolicy::automaticAttendanceRequired(off, yard(), {}));
    EXPECT_FALSE(
        GeofenceAttendancePolicy::automaticAttendanceRequired(workplace(), std::nullopt, {}));
}

} // namespace

} // namespace arrival_verification_test
