/*
 * Runs start-up as a chain of coroutines over one process-wide state, which holds the registered
 * optional steps and a backend kind override. The core half rejects a retired backend, then sets
 * up configuration, session and device profile, and an exception there ends the chain before any
 * optional step begins. Steps must be registered before the optional half takes its list.
 */
#include "app/app_bootstrap.h"

#include <optional>

#include "app/app_session.h"
#include "app/build_config.h"
#include "app/crash_reporting.h"
#include "app/startup_failure.h"
#include "backend/supabase_config_service.h"
#include "devices/device_profile.h"
#include "platform/errors/errors.h"
#include "time/company_clock.h"

namespace {

struct BootstrapState
{
    QList<AppBootstrap::OptionalStep> optional;
    std::optional<QString> backendKind;
};

BootstrapState &bootstrapState()
{
    // Built on first call, so a registration made during static initialisation still finds a live
    // list.
    static BootstrapState bootstrap;
    return bootstrap;
}

QString backendKind()
{
    // An override wins even when it is an empty string; only an unset one falls back to the
    // build's kind.
    return bootstrapState().backendKind.value_or(QString::fromUtf8(BuildConfig::backendKind));
}

} // namespace

bool AppBootstrap::requestsRetiredBackend(const QString &kind)
{
    // Case and outer spaces are ignored, so " Firebase " matches.
    return kind.trimmed().toLower() == QLatin1String("firebase");
}

void AppBootstrap::registerOptionalStep(OptionalStep step)
{
    bootstrapState().optional.append(std::move(step));
}

QList<AppBootstrap::OptionalStep> AppBootstrap::optionalSteps()
{
    return bootstrapState().optional;
}

void AppBootstrap::setBackendKindForTests(QString kind)
{
    bootstrapState().backendKind = std::move(kind);
}

void AppBootstrap::resetForTests()
{
    bootstrapState() = {};
}

QCoro::Task<> AppBootstrap::initialize()
{
    co_await initializeCore();
    co_await initializeOptionalServices();
}

QCoro::Task<> AppBootstrap::initializeCore()
{
    CompanyClock::ensureInitialized();
    if (requestsRetiredBackend(backendKind()))
        throw StartupBootstrapException(StartupFailureCategory::unsupportedBackend,
                                        retiredBackendMessage);
    std::exception_ptr configFailure;
    try {
        co_await SupabaseConfigService::initialize();
    } catch (const platform::StateError &e) {
        // Must precede the catch-all, or a StateError would lose its configurationMissing
        // category.
        throw StartupBootstrapException(StartupFailureCategory::configurationMissing, e.message());
    } catch (...) {
        configFailure = std::current_exception();
    }
    if (configFailure)
        throw toStartupBootstrapException(configFailure);
    co_await AppSession::instance().initialize();
    co_await DeviceProfile::instance().initialize();
    CrashReporting::bindSession(AppSession::instance());
}

QCoro::Task<> AppBootstrap::initializeOptionalServices()
{
    // A copy: a step may register another while this runs.
    const QList<OptionalStep> steps = optionalSteps();
    for (const OptionalStep &step : steps) {
        if (step.awaited) {
            co_await runOptional(step.service, step.run);
        } else {
            // Dropping the task does not cancel it: QCoro starts it at once and it continues after
            // its first suspension.
            [[maybe_unused]] auto running = runOptional(step.service, step.run);
        }
    }
}

// Both parameters are taken by value, so an unawaited run keeps them after the caller's list is
// gone.
QCoro::Task<> AppBootstrap::runOptional(QString service, Step step)
{
    try {
        co_await step();
    } catch (...) {
        logOptionalStartupFailure(service, std::current_exception());
    }
}
