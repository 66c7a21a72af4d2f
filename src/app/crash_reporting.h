#pragma once

#include <QMap>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/crash/error_tracking.h"
#include "platform/json/json_fwd.h"

class AppSession;

using CrashExtras = QMap<QString, QString>;

// Where crash reports go. Failures surface in the returned task only.
class CrashReporter
{
public:
    virtual ~CrashReporter() = default;

    virtual QCoro::Task<> captureException(std::exception_ptr error, QString stackTrace,
                                           QString context, CrashExtras extras)
        = 0;
    virtual QCoro::Task<> setUser(std::optional<QString> companyId, QString userId,
                                  std::optional<QString> roleName)
        = 0;
    virtual QCoro::Task<> clearUser() = 0;
};

// Drops everything: in place unless the build switches error tracking on.
class NoOpCrashReporter final : public CrashReporter
{
public:
    QCoro::Task<> captureException(std::exception_ptr error, QString stackTrace, QString context,
                                   CrashExtras extras) override;
    QCoro::Task<> setUser(std::optional<QString> companyId, QString userId,
                          std::optional<QString> roleName) override;
    QCoro::Task<> clearUser() override;
};

// Reports to the error-tracking service: the context and every extra become event tags; the
// user is an id only, with the role and company as global tags.
class SentryCrashReporter final : public CrashReporter
{
public:
    explicit SentryCrashReporter(std::shared_ptr<platform::crash::ErrorTracking> tracking);

    QCoro::Task<> captureException(std::exception_ptr error, QString stackTrace, QString context,
                                   CrashExtras extras) override;
    QCoro::Task<> setUser(std::optional<QString> companyId, QString userId,
                          std::optional<QString> roleName) override;
    QCoro::Task<> clearUser() override;

private:
    std::shared_ptr<platform::crash::ErrorTracking> m_tracking;
};

// The application's one way to report crashes: forwards to the installed reporter and keeps
// the reported user in step with the session.
class CrashReporting
{
public:
    CrashReporting() = delete;

    using AppRunner = std::function<QCoro::Task<>()>;
    using TrackingMaker = std::function<std::shared_ptr<platform::crash::ErrorTracking>(
        platform::crash::ErrorTrackingOptions)>;

    // Whether the DSN (trimmed) switches reporting on.
    static bool shouldEnable(const QString &dsn);
    // The service options the build's DSN is used with.
    static platform::crash::ErrorTrackingOptions options(const QString &dsn);

    // Installs the reporter the DSN calls for and runs the app. With a DSN the app runs inside
    // the service's set-up, under the no-op reporter, and the service's reporter is installed
    // once both have finished; a set-up that fails is logged and the app runs without one.
    static QCoro::Task<> initializeAndRun(AppRunner runApp);
    static QCoro::Task<> initializeAndRun(AppRunner runApp, QString dsn,
                                          TrackingMaker makeTracking);

    // Forwards to the installed reporter; callers need not wait, and a failure of the reporter
    // never reaches them.
    static QCoro::Task<> captureException(std::exception_ptr error, QString context,
                                          QString stackTrace = {}, CrashExtras extras = {});

    static void bindSession(AppSession &session);
    static void unbindSession();
    // Pushes the session's user to the reporter (started, not awaited).
    static void syncUser(const AppSession &session);

    // The event without personal data: a user with an e-mail, a username or a name keeps only
    // its id and data.
    static std::optional<Json> scrubPii(Json event);

    static std::shared_ptr<CrashReporter> reporter();
    static void install(std::shared_ptr<CrashReporter> reporter);
    // Tests: the no-op reporter, no binding.
    static void resetForTests();
};
