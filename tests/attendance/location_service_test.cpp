/*
 * Checks how a request for the device's position becomes a typed result, and how the permission
 * helpers for background arrival build on the same device. A fix passes through stages in order:
 * location services, permission with at most one request, the position within a time limit, then
 * the accuracy bound. The fixture registers a scripted device with the platform registry before
 * each of its tests. Tests set the device's answers first, then make the call, then read its
 * counters to see which stages were reached. Failures come back as results with an error type and
 * two texts, a technical one and one for the user.
 */
#include <gtest/gtest.h>

#include "attendance/location_permission_coordinator.h"
#include "attendance/location_service.h"
#include "platform/registry/platform_services.h"
#include "support/await_task.h"
#include "support/scripted_geolocation.h"

namespace {

using platform::DateTime;
using platform::LocationPermission;
using testsupport::awaitTask;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture object for each test, so the scripted device and its counters
// start afresh every time.
class LocationServiceTest : public testing::Test
{
protected:
    // The service and the permission helpers are given no device by the tests, so the scripted one
    // has to be in the registry before a test body runs.
    void SetUp() override { platform::PlatformServices::setGeolocation(m_device); }

    // Runs one request to its end with a new service, so calls in a row share nothing but the
    // scripted device. The service is a local object and has to outlive the task, which holds
    // because the task is awaited before the function returns.
    LocationResult fix(std::optional<double> maxAccuracy = std::nullopt,
                       std::chrono::milliseconds timeout = LocationService::defaultTimeout)
    {
        MobileLocationService service;
        return awaitTask(service.getCurrentLocation(maxAccuracy, timeout));
    }

    // Shared with the registry. The fixture keeps its own pointer so that tests can change answers
    // and read counters between calls.
    std::shared_ptr<testsupport::ScriptedGeolocation> m_device
        = std::make_shared<testsupport::ScriptedGeolocation>();
};

// The bound is inclusive: with a limit of 100 metres a reading of 100 passes and 100.5 is
// inaccurate. The same 100.5 reading succeeds when no bound is given.
TEST_F(LocationServiceTest, AFixAtTheAccuracyBoundPassesAndOneBeyondItIsInaccurate)
{
    const DateTime taken = DateTime::utc(2025, 3, 3, 8, 15, 30);
    m_device->position = {51.5, -0.12, 100, taken};
    const LocationResult exact = fix(100);
    ASSERT_TRUE(exact.isSuccess());
    EXPECT_EQ(exact.location()->latitude, 51.5);
    EXPECT_EQ(exact.location()->longitude, -0.12);
    EXPECT_EQ(exact.location()->accuracyMetres, 100);
    EXPECT_EQ(exact.location()->capturedAt, taken);
    EXPECT_EQ(m_device->lastTimeLimit, LocationService::defaultTimeout);

    m_device->position.accuracyMetres = 100.5;
    const LocationResult loose = fix(100);
    EXPECT_EQ(loose.errorType(), LocationErrorType::inaccurate);
    EXPECT_EQ(loose.message(), QStringLiteral("Location accuracy insufficient."));
    EXPECT_TRUE(fix().isSuccess()); // no bound, no check
}

// Permission is set to denied on purpose. If permission were looked at before the services switch,
// the request counter would rise and the error type would differ.
TEST_F(LocationServiceTest, ServicesOffFailWithoutAskingForPermission)
{
    m_device->servicesEnabled = false;
    m_device->permission = LocationPermission::denied;
    const LocationResult result = fix();
    EXPECT_EQ(result.errorType(), LocationErrorType::serviceDisabled);
    EXPECT_EQ(result.message(), QStringLiteral("Location services are disabled."));
    EXPECT_EQ(m_device->permissionRequests, 0);
    EXPECT_EQ(m_device->positionRequests, 0);
}

// Denied and undeterminable are each asked about once, while denied for ever is not asked about at
// all. Undeterminable shares its error type and user text with denied and differs only in the
// technical message.
TEST_F(LocationServiceTest, PermissionAnswersMapToTheirFailures)
{
    struct Case
    {
        const char *name;
        LocationPermission answer; // before and after the one request
        LocationErrorType type;
        const char *message;
        const char *userMessage;
        int requests;
    };
    const Case cases[] = {
        {"denied", LocationPermission::denied, LocationErrorType::permissionDenied,
         "Location permission denied.",
         "Location permission was denied. Allow location access to record your attendance.", 1},
        {"denied for ever", LocationPermission::deniedForever,
         LocationErrorType::permissionPermanentlyDenied, "Location permission permanently denied.",
         "Location permission is permanently denied. Enable it in your device Settings to check "
         "in.",
         0},
        {"undeterminable", LocationPermission::unableToDetermine,
         LocationErrorType::permissionDenied, "Location permission could not be determined.",
         "Location permission was denied. Allow location access to record your attendance.", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_device->permission = c.answer;
        // One device serves all rows, so the counter must start again at zero. Without the reset
        // the third row would read 2 instead of 1. The position counter is never reset, because it
        // has to stay at zero throughout.
        m_device->permissionRequests = 0;
        const LocationResult result = fix();
        EXPECT_EQ(result.errorType(), c.type);
        EXPECT_EQ(result.message(), QLatin1String(c.message));
        EXPECT_EQ(result.userMessage(), QLatin1String(c.userMessage));
        EXPECT_EQ(m_device->permissionRequests, c.requests);
        EXPECT_EQ(m_device->positionRequests, 0);
    }
}

// The queued answer is what the device gives to the request. Permission while in use is enough for
// a foreground fix, so the call continues to the position without a second request.
TEST_F(LocationServiceTest, ADeniedAnswerIsAskedOnceAndAGrantGoesOnToTheFix)
{
    m_device->permission = LocationPermission::denied;
    m_device->requestAnswers = {LocationPermission::whileInUse};
    EXPECT_TRUE(fix().isSuccess());
    EXPECT_EQ(m_device->permissionRequests, 1);
}

// Exceptions from the position call must not escape to the caller; each becomes a failed result.
// An exception of an unrelated type gets a fixed message, so its own text, here "boom", is not
// passed on.
TEST_F(LocationServiceTest, PlatformFailuresBecomeTypedResults)
{
    struct Case
    {
        const char *name;
        // An exception pointer lets one field hold exceptions of unrelated types, each keeping its
        // real type when rethrown.
        std::exception_ptr failure;
        LocationErrorType type;
        const char *message;
    };
    const Case cases[] = {
        {"time-out",
         std::make_exception_ptr(platform::LocationTimeoutError(QStringLiteral("slow"))),
         LocationErrorType::timeout, "Timed out getting location."},
        {"permission denied",
         std::make_exception_ptr(platform::LocationPermissionDeniedError(QStringLiteral("no"))),
         LocationErrorType::permissionDenied, "Location permission denied."},
        {"services disabled",
         std::make_exception_ptr(platform::LocationServiceDisabledError(QStringLiteral("off"))),
         LocationErrorType::serviceDisabled, "Location services are disabled."},
        {"anything else", std::make_exception_ptr(std::runtime_error("boom")),
         LocationErrorType::unknown, "Could not determine your location."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_device->positionFailure = c.failure;
        const LocationResult result = fix();
        EXPECT_FALSE(result.isSuccess());
        EXPECT_EQ(result.errorType(), c.type);
        EXPECT_EQ(result.message(), QLatin1String(c.message));
    }
}

// The device would answer after 5 seconds but the limit is 50 milliseconds. The 2 second ceiling
// leaves room for a slow machine and is still below the device's delay, so waiting for the answer
// would fail the test.
TEST_F(LocationServiceTest, APlatformThatNeverAnswersTimesOutWithinTheLimit)
{
    m_device->positionDelay = 5s;
    // A steady clock is used because a change to the system time during the test would distort the
    // measured duration.
    const auto started = std::chrono::steady_clock::now();
    const LocationResult result = fix(std::nullopt, 50ms);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_EQ(result.errorType(), LocationErrorType::timeout);
    EXPECT_EQ(result.userMessage(),
              QStringLiteral(
                  "Could not get a location fix in time. Move to an open area and try again."));
}

// The results are built directly, so no device is involved. An unknown failure shows its own
// message to the user when it has one and falls back to a general sentence when that message is
// empty.
TEST(LocationResult, UserMessagesNameTheRemedy)
{
    struct Case
    {
        const char *name;
        LocationResult result;
        const char *expected;
    };
    const Case cases[] = {
        {"services off", LocationResult::serviceDisabled,
         "Location services are turned off. Turn them on to record your attendance."},
        {"inaccurate", LocationResult::inaccurate,
         "We couldn't confirm your location accurately enough. Move to an open area and try "
         "again."},
        {"unknown with a message",
         LocationResult::failure(LocationErrorType::unknown, QStringLiteral("Sensor offline.")),
         "Sensor offline."},
        {"unknown without one", LocationResult::failure(LocationErrorType::unknown, QString()),
         "Could not determine your location."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.userMessage(), QLatin1String(c.expected));
    }
}

// The default service reports the same position whatever is asked of it. Its accuracy is 8 metres,
// yet the request with a bound of 1 metre still succeeds, so this service does not apply the
// bound. The capture time is the epoch, which keeps results repeatable.
TEST(MockLocationService, UnderTheTestRunnerEveryFixIsTheFixedOne)
{
    const std::unique_ptr<LocationService> service = createDefaultLocationService();
    for (const std::optional<double> bound : {std::optional<double>{}, std::optional<double>{1}}) {
        const LocationResult result = awaitTask(service->getCurrentLocation(bound, 10ms));
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.location()->latitude, 53.8008);
        EXPECT_EQ(result.location()->longitude, -1.5491);
        EXPECT_EQ(result.location()->accuracyMetres, 8);
        EXPECT_EQ(result.location()->capturedAt, DateTime::fromMicrosecondsSinceEpoch(0));
    }
}

// Permission while in use satisfies a foreground fix without a prompt, but a background geofence
// needs permission at all times and asks once for it. The counter is not reset between the steps,
// so the final 1 is still the upgrade request and shows that the last call added none.
TEST_F(LocationServiceTest, OnlyTheBackgroundPurposeAsksForTheUpgradeFromWhileInUse)
{
    m_device->permission = LocationPermission::whileInUse;
    EXPECT_EQ(awaitTask(LocationPermissionCoordinator::ensurePermission(
                  LocationAccessPurpose::foregroundFix)),
              LocationPermissionState::whenInUse);
    EXPECT_EQ(m_device->permissionRequests, 0);

    m_device->requestAnswers = {LocationPermission::always};
    EXPECT_EQ(awaitTask(LocationPermissionCoordinator::ensurePermission(
                  LocationAccessPurpose::backgroundGeofence)),
              LocationPermissionState::always);
    EXPECT_EQ(m_device->permissionRequests, 1);

    // Denied for ever is never asked again, whatever the purpose.
    m_device->permission = LocationPermission::deniedForever;
    EXPECT_EQ(awaitTask(LocationPermissionCoordinator::ensurePermission(
                  LocationAccessPurpose::backgroundGeofence)),
              LocationPermissionState::permanentlyDenied);
    EXPECT_EQ(m_device->permissionRequests, 1);
}

// Permission while in use is reported as foreground only, and opening the fix settings then leads
// to the app settings. The second call, with nothing left to fix, must leave the counter at 1.
TEST_F(LocationServiceTest, BackgroundReadinessReportsForegroundOnlyAndSendsToTheAppSettings)
{
    m_device->permission = LocationPermission::whileInUse;
    const BackgroundArrivalReadiness readiness
        = awaitTask(BackgroundArrivalPermissionService::check());
    // The extra parentheses are needed because the preprocessor would otherwise split the braced
    // value at its commas into several macro arguments.
    EXPECT_EQ(
        readiness,
        (BackgroundArrivalReadiness{false, true, GeofencePermissionState::foregroundOnly, true}));
    awaitTask(BackgroundArrivalPermissionService::openFixSettings(readiness));
    EXPECT_EQ(m_device->appSettingsOpened, 1);

    // Allowed always and precise: nothing to fix.
    awaitTask(BackgroundArrivalPermissionService::openFixSettings(
        {true, true, GeofencePermissionState::backgroundAllowed, true}));
    EXPECT_EQ(m_device->appSettingsOpened, 1);
    // A failing accuracy query counts as precise.
    m_device->preciseQueryFails = true;
    EXPECT_TRUE(awaitTask(LocationPermissionCoordinator::isPreciseLocationEnabled()));
}

// Starting from denied, the upgrade takes two requests: the first answer grants use while the app
// is open and the second grants it at all times. The readiness must reflect the permission after
// both, so the check has to run last.
TEST_F(LocationServiceTest, EnsuringBackgroundArrivalUpgradesThenChecks)
{
    m_device->permission = LocationPermission::denied;
    m_device->requestAnswers = {LocationPermission::whileInUse, LocationPermission::always};
    const BackgroundArrivalReadiness readiness
        = awaitTask(BackgroundArrivalPermissionService::ensure());
    EXPECT_TRUE(readiness.alwaysAllowed);
    EXPECT_EQ(readiness.permissionState, GeofencePermissionState::backgroundAllowed);
    EXPECT_EQ(m_device->permissionRequests, 2);
}

} // namespace
