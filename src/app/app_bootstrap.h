#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

// The fixed start-up order: the core steps, without which nothing can run, then the optional
// services, each of which may fail without stopping the application.
class AppBootstrap
{
public:
    AppBootstrap() = delete;

    using Step = std::function<QCoro::Task<>()>;

    // A service that later areas plug into start-up. An awaited step finishes before the next
    // starts; one that is not awaited runs on while the application comes up.
    struct OptionalStep
    {
        QString service;
        Step run;
        bool awaited = true;
    };

    static inline const QString retiredBackendMessage = QStringLiteral(
        "Firebase backend is no longer supported (PlimSorra Stage 9). Select the backend at "
        "build time with -DPLIMSORRA_BACKEND=supabase (the default), -DPLIMSORRA_BACKEND=mock "
        "or -DPLIMSORRA_USE_MOCK=ON.");

    // Fails with a StartupBootstrapException (or a step's own failure) when a core step fails;
    // optional failures are logged and reported only.
    static QCoro::Task<> initialize();

    // Optional steps run in the order registered, after every core step succeeded.
    static void registerOptionalStep(OptionalStep step);
    static QList<OptionalStep> optionalSteps();

    // Whether the backend kind names the retired backend.
    static bool requestsRetiredBackend(const QString &backendKind);

    // Tests: the backend kind the guard reads instead of the build's, and a clean registry.
    static void setBackendKindForTests(QString backendKind);
    static void resetForTests();

    // Runs the step; a failure is logged under the service's name and never escapes.
    static QCoro::Task<> runOptional(QString service, Step step);

private:
    static QCoro::Task<> initializeCore();
    static QCoro::Task<> initializeOptionalServices();
};
