/*
 * Checks how start-up failures are sorted into categories and how start-up reacts to them. A text
 * or a caught exception becomes a category, which has a fixed reference code and text form, and
 * StartupBootstrapException carries category and message to the caller. The AppBootstrap tests
 * show that a retired backend ends start-up with such an exception, while a failing optional step
 * does not stop the steps after it. Backend kind and optional steps are static state, so the tests
 * that set them end with resetForTests().
 */
#include "app/startup_failure.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/app_bootstrap.h"
#include "app/driver_geofence_controller.h"
#include "app/outbox_drains.h"
#include "platform/errors/errors.h"
#include "support/await_task.h"

TEST(StartupFailure, CategoriesHaveFixedCodesAndTextForms)
{
    struct Case
    {
        StartupFailureCategory category;
        const char *code;
        const char *text;
    };
    // The strings are spelled out instead of derived from the enumerators, so renaming one cannot
    // change the reported code or text unnoticed.
    const Case cases[] = {
        {StartupFailureCategory::networkUnavailable, "NET_UNAVAILABLE",
         "StartupFailureCategory.networkUnavailable"},
        {StartupFailureCategory::configurationMissing, "CONFIG_MISSING",
         "StartupFailureCategory.configurationMissing"},
        {StartupFailureCategory::supabaseInitialization, "SUPABASE_INIT",
         "StartupFailureCategory.supabaseInitialization"},
        {StartupFailureCategory::unsupportedBackend, "UNSUPPORTED_BACKEND",
         "StartupFailureCategory.unsupportedBackend"},
        {StartupFailureCategory::unexpected, "UNEXPECTED", "StartupFailureCategory.unexpected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(startupFailureReferenceCode(c.category), QString::fromUtf8(c.code));
        EXPECT_EQ(startupFailureCategoryText(c.category), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(StartupBootstrapException(StartupFailureCategory::unexpected, QStringLiteral("m"))
                  .textForm(),
              QStringLiteral("StartupBootstrapException(StartupFailureCategory.unexpected): m"));
}

TEST(StartupFailure, TextsAreCategorisedInTheTableOrder)
{
    struct Case
    {
        const char *text;
        StartupFailureCategory expected;
    };
    // The first matching rule wins, and case is ignored. "SUPABASE_URL lookup timed out" is a
    // configuration failure although it speaks of a timeout, and "Supabase said no" reaches the
    // general Supabase rule only because nothing more specific matches. Text that matches no rule
    // is unexpected.
    const Case cases[] = {
        {"Bad state: Supabase client configuration is missing: SUPABASE_URL",
         StartupFailureCategory::configurationMissing},
        {"SUPABASE_URL lookup timed out", StartupFailureCategory::configurationMissing},
        {"x supabase_anon_key y", StartupFailureCategory::configurationMissing},
        {"FIREBASE BACKEND IS NO LONGER SUPPORTED", StartupFailureCategory::unsupportedBackend},
        {"Failed Host Lookup: api.example", StartupFailureCategory::networkUnavailable},
        {"device is OFFLINE", StartupFailureCategory::networkUnavailable},
        {"SocketException: reset", StartupFailureCategory::networkUnavailable},
        {"network is unreachable", StartupFailureCategory::networkUnavailable},
        {"no internet", StartupFailureCategory::networkUnavailable},
        {"Supabase said no", StartupFailureCategory::supabaseInitialization},
        {"something else", StartupFailureCategory::unexpected},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(categorizeStartupText(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(StartupFailure, TheClientsNetworkFailuresCountAsNetworkUnavailable)
{
    using Cause = platform::NetworkError::Cause;
    // The errors are passed as exception pointers, the form in which a catch-all handler can hold
    // a failure of unknown type.
    for (const Cause cause : {Cause::Refused, Cause::TimedOut, Cause::HostLookup, Cause::Offline}) {
        SCOPED_TRACE(static_cast<int>(cause));
        EXPECT_EQ(categorizeStartupError(std::make_exception_ptr(platform::NetworkError(cause))),
                  StartupFailureCategory::networkUnavailable);
    }
}

TEST(StartupFailure, ConversionKeepsABootstrapExceptionAndWrapsOthersByTextForm)
{
    const StartupBootstrapException own(StartupFailureCategory::unsupportedBackend,
                                        QStringLiteral("m"));
    const StartupBootstrapException kept
        = toStartupBootstrapException(std::make_exception_ptr(own));
    // The message "m" alone gives no hint of a backend, so this category can only have been
    // carried over from the original exception.
    EXPECT_EQ(kept.category(), StartupFailureCategory::unsupportedBackend);
    EXPECT_EQ(kept.message(), QStringLiteral("m"));

    const StartupBootstrapException wrapped = toStartupBootstrapException(
        std::make_exception_ptr(platform::StateError(QStringLiteral("Supabase went away"))));
    EXPECT_EQ(wrapped.category(), StartupFailureCategory::supabaseInitialization);
    // The message is the error's text form, which puts "Bad state: " before the original words.
    // The category comes from the text as well, through the word Supabase.
    EXPECT_EQ(wrapped.message(), QStringLiteral("Bad state: Supabase went away"));
}

TEST(AppBootstrap, ARetiredBackendStopsStartupBeforeTheClientIsConfigured)
{
    // The mixed case shows that the backend kind is compared without regard to case.
    AppBootstrap::setBackendKindForTests(QStringLiteral("FireBase"));
    try {
        testsupport::awaitTask(AppBootstrap::initialize());
        // Reached only if initialize() returns normally, which would mean that the retired backend
        // was accepted.
        ADD_FAILURE() << "start-up went on";
    } catch (const StartupBootstrapException &e) {
        EXPECT_EQ(e.category(), StartupFailureCategory::unsupportedBackend);
        // Only the beginning is compared, so the message may go on after this sentence.
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Firebase backend is no longer supported (PlimSorra Stage 9).")));
    }
    AppBootstrap::resetForTests();
}

TEST(AppBootstrap, OptionalStepFailuresAreSwallowedAndLaterStepsStillRun)
{
    // The steps below hold a reference to this local list, so they must not run once the test has
    // returned.
    QStringList ran;
    AppBootstrap::registerOptionalStep(
        {QStringLiteral("push_notifications"), [&ran]() -> QCoro::Task<> {
             // Recorded before the throw, so the list proves that the failing step was really
             // started.
             ran.append(QStringLiteral("push"));
             // The co_return after the throw is never reached, but it makes the lambda a
             // coroutine. Without it the exception would leave the call to step.run itself instead
             // of arriving through the awaited task.
             throw platform::StateError(QStringLiteral("no push"));
             co_return;
         }});
    AppBootstrap::registerOptionalStep(
        {QStringLiteral("geofence_monitoring"), [&ran]() -> QCoro::Task<> {
             ran.append(QStringLiteral("geofence"));
             co_return;
         }});
    for (const AppBootstrap::OptionalStep &step : AppBootstrap::optionalSteps())
        testsupport::awaitTask(AppBootstrap::runOptional(step.service, step.run));
    // Both names in order show that runOptional absorbed the first step's error; had it escaped,
    // the loop would have ended before the geofence step.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("push"), QStringLiteral("geofence")}));
    AppBootstrap::resetForTests();
}

// The crash reports name an optional step's service in one form, so that they group and filter
// alike whichever step failed.
TEST(AppBootstrap, TheOptionalStepsOfTheLibraryNameTheirServiceInSnakeCase)
{
    // Matches lowercase words joined by single underscores, such as offline_outboxes. Capitals,
    // digits, doubled underscores and an underscore at either end do not match.
    const QRegularExpression snakeCase(QStringLiteral("^[a-z]+(_[a-z]+)*$"));
    for (const AppBootstrap::OptionalStep &step :
         {OutboxDrains::startupStep(), DriverGeofenceController::startupStep()})
        EXPECT_TRUE(snakeCase.match(step.service).hasMatch()) << step.service.toStdString();
    EXPECT_EQ(OutboxDrains::startupStep().service, QStringLiteral("offline_outboxes"));
}
