/*
 * Starts the app with or without an error-tracking client and passes exceptions and the session's
 * user to whichever reporter is installed. One static state holds the reporter, the bound session
 * and its listener; install swaps the reporter, and bindSession makes session changes call
 * syncUser. A captured exception goes through quietly to the reporter, which turns it into an
 * event for the client, and scrubPii is given to the client as its beforeSend hook. QCoro tasks
 * start when called, so one that is not awaited still runs.
 */
#include "app/crash_reporting.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <cxxabi.h>
#include <typeinfo>

#include "app/app_session.h"
#include "app/build_config.h"
#include "platform/crash/http_error_tracking_client.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/registry/shared_qobject.h"

namespace {

Q_LOGGING_CATEGORY(lcCrash, "plimsorra.crash")

struct FacadeState
{
    // Stays non-null, because install replaces a null pointer with the no-op reporter; callers use
    // it without a test.
    std::shared_ptr<CrashReporter> reporter = std::make_shared<NoOpCrashReporter>();
    QPointer<AppSession> session;
    QMetaObject::Connection listener;
};

FacadeState &crashFacadeState()
{
    static FacadeState facade;
    return facade;
}

QString typeNameOf(const std::exception &error)
{
    int status = 0;
    // Given no buffer, __cxa_demangle allocates the result with malloc, hence std::free below,
    // which also accepts null. Through the reference, typeid reports the class actually thrown,
    // not std::exception.
    char *demangled = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
    QString name = status == 0 && demangled != nullptr ? QString::fromUtf8(demangled)
                                                       : QString::fromUtf8(typeid(error).name());
    std::free(demangled);
    return name;
}

platform::crash::ErrorEvent eventOf(std::exception_ptr error)
{
    platform::crash::ErrorEvent event;
    try {
        // std::rethrow_exception must not get a null pointer; an empty one skips it and is
        // reported as type "Error".
        if (error)
            std::rethrow_exception(error);
        event.type = QStringLiteral("Error");
    } catch (const std::exception &e) {
        event.type = typeNameOf(e);
        event.message = platform::textFormOf(e);
    } catch (...) {
        event.type = QStringLiteral("UnknownException");
    }
    return event;
}

QCoro::Task<> quietly(QCoro::Task<> task)
{
    // This frame owns the task, so it can finish even if the caller drops the outer one. Its
    // exception reappears at co_await and ends in the log.
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCDebug(lcCrash) << "crash report not delivered:" << platform::textFormOf(e);
    } catch (...) {
        qCDebug(lcCrash) << "crash report not delivered";
    }
}

} // namespace

QCoro::Task<> NoOpCrashReporter::captureException(std::exception_ptr, QString, QString, CrashExtras)
{
    co_return;
}

QCoro::Task<> NoOpCrashReporter::setUser(std::optional<QString>, QString, std::optional<QString>)
{
    co_return;
}

QCoro::Task<> NoOpCrashReporter::clearUser()
{
    co_return;
}

SentryCrashReporter::SentryCrashReporter(std::shared_ptr<platform::crash::ErrorTracking> tracking)
    : m_tracking(std::move(tracking))
{ }

QCoro::Task<> SentryCrashReporter::captureException(std::exception_ptr error, QString stackTrace,
                                                    QString context, CrashExtras extras)
{
    platform::crash::ErrorEvent event = eventOf(error);
    event.stackTrace = stackTrace;
    if (!context.isEmpty())
        event.tags.insert(QStringLiteral("context"), context);
    for (auto it = extras.cbegin(); it != extras.cend(); ++it)
        event.tags.insert(it.key(), it.value());
    // Held across the send: a new registration must not pull the client out from under it.
    const std::shared_ptr<platform::crash::ErrorTracking> tracking = m_tracking;
    co_await tracking->capture(std::move(event));
}

QCoro::Task<> SentryCrashReporter::setUser(std::optional<QString> companyId, QString userId,
                                           std::optional<QString> roleName)
{
    m_tracking->setUserId(userId);
    if (roleName && !roleName->isEmpty())
        m_tracking->setTag(QStringLiteral("role"), *roleName);
    if (companyId && !companyId->isEmpty())
        m_tracking->setTag(QStringLiteral("company_id"), *companyId);
    co_return;
}

QCoro::Task<> SentryCrashReporter::clearUser()
{
    // Undoes what setUser sets, under the same two tag names. A tag added there has to be removed
    // here too, or it would outlast the user.
    m_tracking->clearUser();
    m_tracking->removeTag(QStringLiteral("role"));
    m_tracking->removeTag(QStringLiteral("company_id"));
    co_return;
}

bool CrashReporting::shouldEnable(const QString &dsn)
{
    return !dsn.trimmed().isEmpty();
}

platform::crash::ErrorTrackingOptions CrashReporting::options(const QString &dsn)
{
    platform::crash::ErrorTrackingOptions options;
    options.dsn = dsn.trimmed();
    options.environment = QStringLiteral("production");
    options.release = QString::fromUtf8(BuildConfig::appVersion);
    options.captureFailedRequests = false;
    options.sendDefaultPii = false;
    options.tracesSampleRate = 0.0;
    options.autoSessionTracking = false;
    options.attachStacktrace = false;
    options.diagnosticLevel = QStringLiteral("warning");
    options.beforeSend = &CrashReporting::scrubPii;
    return options;
}

QCoro::Task<> CrashReporting::initializeAndRun(AppRunner runApp)
{
    TrackingMaker makeTracking = [](platform::crash::ErrorTrackingOptions options)
        -> std::shared_ptr<platform::crash::ErrorTracking> {
        return platform::makeSharedQObject<platform::crash::HttpErrorTrackingClient>(
            std::move(options));
    };
    co_await initializeAndRun(std::move(runApp), QString::fromUtf8(BuildConfig::crashReportingDsn),
                              std::move(makeTracking));
}

QCoro::Task<> CrashReporting::initializeAndRun(AppRunner runApp, QString dsn,
                                               TrackingMaker makeTracking)
{
    // For a blank DSN no client is made, and an exception from the app goes straight to the
    // caller.
    if (!shouldEnable(dsn)) {
        install(std::make_shared<NoOpCrashReporter>());
        co_await runApp();
        co_return;
    }
    bool appRan = false;
    std::shared_ptr<platform::crash::ErrorTracking> tracking;
    try {
        tracking = makeTracking(options(dsn));
        platform::PlatformServices::setErrorTracking(tracking);
        // Set before the await, because a std::exception from the app lands in the same handler as
        // a failed set-up. If makeTracking throws, the flag is still false and the app starts at
        // the end; if runApp throws, it is true and the app is not started again.
        appRan = true;
        co_await runApp();
    } catch (const std::exception &e) {
        qCWarning(lcCrash) << "Sentry init failed; continuing without crash reporting:"
                           << platform::textFormOf(e);
        // co_await is not allowed in a handler, so this only clears the pointer and leaves the
        // fallback to the code below.
        tracking.reset();
    }
    if (tracking) {
        install(std::make_shared<SentryCrashReporter>(tracking));
        co_return;
    }
    platform::PlatformServices::setErrorTracking(nullptr);
    install(std::make_shared<NoOpCrashReporter>());
    // The app is started once: a failure after it ran leaves it running without reporting.
    if (!appRan)
        co_await runApp();
}

QCoro::Task<> CrashReporting::captureException(std::exception_ptr error, QString context,
                                               QString stackTrace, CrashExtras extras)
{
    // Keeps the reporter alive while its coroutine is suspended, even if install replaces it
    // meanwhile. The reporter takes the stack trace before the context, the reverse of this
    // function; both are QString, so a swap would still compile.
    const std::shared_ptr<CrashReporter> installed = reporter();
    co_await quietly(installed->captureException(error, stackTrace, context, extras));
}

void CrashReporting::bindSession(AppSession &session)
{
    unbindSession();
    FacadeState &facade = crashFacadeState();
    facade.session = &session;
    // With the session as context object, Qt drops the connection when it is destroyed, so the
    // captured reference is not used afterwards.
    facade.listener = QObject::connect(&session, &AppSession::changed, &session,
                                       [&session] { syncUser(session); });
    // The signal covers later changes only, so the current user is pushed here.
    syncUser(session);
}

void CrashReporting::unbindSession()
{
    // The reporter keeps the user it was last given; unbinding only stops further updates.
    FacadeState &facade = crashFacadeState();
    if (facade.session != nullptr && facade.listener)
        QObject::disconnect(facade.listener);
    facade.listener = {};
    facade.session = nullptr;
}

void CrashReporting::syncUser(const AppSession &session)
{
    const std::shared_ptr<CrashReporter> installed = reporter();
    const std::optional<AppUser> user = session.currentUser();
    const std::optional<CompanyMembership> membership = session.activeMembership();
    std::optional<QString> userId = session.authUserId();
    if (!userId && user)
        userId = user->id;
    if (session.authState() != SessionAuthState::signedIn || !userId || userId->isEmpty()) {
        [[maybe_unused]] auto pending = quietly(installed->clearUser());
        return;
    }
    // The role comes from the user first, the company from the membership first: a user of company
    // A with an active membership in company B is reported with the user's role and B.
    std::optional<QString> role;
    if (user)
        role = userRoleWireValue(user->role);
    else if (membership)
        role = userRoleWireValue(membership->role);
    std::optional<QString> companyId;
    if (membership)
        companyId = membership->companyId;
    else if (user)
        companyId = user->companyId;
    // Both reporters here finish this call without suspending, so it is done before installed is
    // released.
    [[maybe_unused]] auto pending = quietly(installed->setUser(companyId, *userId, role));
}

std::optional<Json> CrashReporting::scrubPii(Json event)
{
    if (!event.is_object() || !event.contains("user") || !event["user"].is_object())
        return event;
    const Json &user = event["user"];
    // A null value counts as absent. contains comes first because operator[] on a const object
    // needs an existing key.
    const auto present
        = [&user](const char *key) { return user.contains(key) && !user[key].is_null(); };
    const bool hasName
        = present("name") && !(user["name"].is_string() && user["name"].get<std::string>().empty());
    if (!present("email") && !present("username") && !hasName)
        return event;
    // Built separately because user refers to the part of event that is replaced below. A user
    // with id "7", username "x" and no data becomes just id "7"; one with id "7" and an empty name
    // has already been returned unchanged.
    Json kept = Json::object();
    if (user.contains("id"))
        kept["id"] = user["id"];
    if (user.contains("data"))
        kept["data"] = user["data"];
    event["user"] = kept;
    return event;
}

std::shared_ptr<CrashReporter> CrashReporting::reporter()
{
    return crashFacadeState().reporter;
}

void CrashReporting::install(std::shared_ptr<CrashReporter> reporter)
{
    crashFacadeState().reporter
        = reporter ? std::move(reporter) : std::make_shared<NoOpCrashReporter>();
}

void CrashReporting::resetForTests()
{
    unbindSession();
    install(nullptr);
}
