#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/app_bootstrap.h"
#include "attendance/geofence_attendance_context_loader.h"
#include "attendance/geofence_attendance_diagnostics_store.h"
#include "attendance/geofence_attendance_handler.h"
#include "attendance/geofence_background_processor.h"
#include "attendance/geofence_monitor_snapshot_store.h"
#include "attendance/geofence_readiness.h"
#include "attendance/geofence_service.h"
#include "attendance/location_permission_coordinator.h"
#include "attendance/location_service.h"
#include "attendance/monitored_depot_plan.h"
#include "platform/async/generation.h"
#include "platform/time/timer.h"
#include "workplace/app_user.h"

// The application's lifecycle as the controller follows it; the UI layer forwards the
// toolkit's state changes.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// What the controller reads of the session: a driver counts only when signed in, in a chosen
// workplace, with the driver role.
struct GeofenceSessionView
{
    bool signedIn = false;
    std::optional<AppUser> user;
    bool needsWorkplaceSelection = false;

    bool isSignedInDriver() const
    {
        return signedIn && user && user->role == UserRole::driver && !needsWorkplaceSelection;
    }
};

// Keeps automatic depot arrival and departure running for the signed-in driver on the UI
// context: plans what to watch, registers it, keeps the monitor snapshot for the background
// callback, hands region events to the attendance handler, drains what background work left
// behind and re-checks on timers whether the driver is already on site. With no driver signed
// in (every office session, so always on the desktop) it stays idle.
class DriverGeofenceController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverGeofenceController)

public:
    static constexpr std::chrono::seconds onSitePollInterval{120};
    static constexpr std::chrono::seconds boundaryDelayAfterOpening{5};
    static constexpr std::chrono::seconds boundaryDelayInsideWindow{30};

    static inline const QString noPlansSummary
        = QStringLiteral("No eligible shift or depot to monitor.");
    static inline const QString permissionRequiredSummary
        = QStringLiteral("Location permission required for monitoring.");

    struct Dependencies
    {
        // None: the default service of this build.
        std::shared_ptr<GeofenceService> service{};
        GeofenceAttendanceHandler::Options handler{};
        // None: read from AppSession, whose changes the controller then follows itself.
        std::function<GeofenceSessionView()> session{};
        std::function<QCoro::Task<BackgroundArrivalReadiness>()> ensureBackgroundPermission{};
    };

    static DriverGeofenceController &instance();
    // The start-up's optional "geofence_monitoring" service, awaited.
    static AppBootstrap::OptionalStep startupStep();

    explicit DriverGeofenceController(QObject *parent = nullptr);
    explicit DriverGeofenceController(Dependencies dependencies, QObject *parent = nullptr);
    ~DriverGeofenceController() override;

    // Registers the session, lifecycle and connectivity listeners once, then reconciles.
    QCoro::Task<> start();
    // Failures of the loads and of the service reach the caller.
    QCoro::Task<> reconcile(QString reason);
    // The number of arrivals verified.
    // With the sites given (a screen that has just read them), they are not read again.
    QCoro::Task<int> reconcileForegroundAttendance(QString reason,
                                                   std::optional<GeofenceSites> known
                                                   = std::nullopt);
    QCoro::Task<GeofenceReadiness> promptForLocationPermissionIfNeeded();
    QCoro::Task<> requestPermissions();
    QCoro::Task<GeofenceReadiness> readiness();
    QCoro::Task<> onRunOutCompleted();
    void onLifecycleStateChanged(AppLifecycleState state);
    // One region event as delivered (its depot id still the region id).
    QCoro::Task<> handleRegionEvent(GeofenceEvent event);
    // What the session listener runs: a change of driver or workplace voids the work in
    // flight, then a reconcile follows.
    void onSessionChanged();
    bool hasSignedInDriver() const;
    // For a driver session that just became ready: the background permission, then a
    // reconcile and the already-inside check.
    QCoro::Task<> onDriverSessionReady(QString reason);

    const QList<MonitoredDepotPlan> &currentPlans() const { return m_plans; }
    // The delay the shift-boundary timer was last set to, while it runs.
    std::optional<std::chrono::milliseconds> shiftBoundaryDelay() const;
    bool isOnSitePollRunning() const { return m_onSitePoll.isActive(); }
    GeofenceService &service() { return *m_service; }

private:
    GeofenceSessionView _session() const;
    static QString _sessionKey(const GeofenceSessionView &view);
    StillCurrent _stillCurrent() const;
    QCoro::Task<> _drainPendingEvents();
    // The service's failure to stop (none when it stopped), caught so that clearing can follow.
    struct StopOutcome
    {
        std::exception_ptr failure;
    };
    QCoro::Task<StopOutcome> _stopMonitoring();
    QCoro::Task<int> _drainOutbox();
    QCoro::Task<> _drainOutboxDetached();
    QCoro::Task<> _foregroundAttendance(QString reason);
    QCoro::Task<> _alreadyInsideCheck(Company company);
    QCoro::Task<> _onShiftBoundary(Company company, QList<MonitoredDepotPlan> plans);
    QCoro::Task<> _recordDiagnostics(QString driverId, Company company,
                                     QList<MonitoredDepotPlan> plans, GeofenceReadiness readiness,
                                     QString summary);
    QCoro::Task<GeofenceReadiness> _readinessFor(QString reason);
    void _scheduleShiftBoundary(const QHash<QString, AttendanceRecord> &attendance,
                                const Company &company, const QList<MonitoredDepotPlan> &plans);
    void _restartOnSitePoll();
    void _cancelShiftBoundary();

    std::shared_ptr<GeofenceService> m_service;
    GeofenceAttendanceHandler m_handler;
    GeofenceAttendanceContextLoader m_loader;
    GeofenceMonitorSnapshotStore m_snapshots;
    GeofenceBackgroundProcessor m_processor;
    GeofenceAttendanceDiagnosticsStore m_diagnostics;
    GeofenceTransitionGuard m_guard;
    std::function<GeofenceSessionView()> m_session;
    std::function<QCoro::Task<BackgroundArrivalReadiness>()> m_ensureBackgroundPermission;

    QPointer<GeofenceEventSource> m_events;
    QMetaObject::Connection m_eventConnection;
    QMetaObject::Connection m_onlineConnection;
    platform::Timer m_shiftBoundary;
    platform::Timer m_onSitePoll;
    std::function<void()> m_shiftBoundaryWork;
    bool m_lifecycleObserverRegistered = false;
    bool m_sessionListenerRegistered = false;
    bool m_permissionRequested = false;
    bool m_monitoringStarted = false;
    bool m_replayingPendingEvents = false;
    AppLifecycleState m_lifecycle = AppLifecycleState::resumed;
    QList<MonitoredDepotPlan> m_plans;

    // Advanced whenever the signed-in driver or workplace changes: work started before then
    // commits nothing.
    platform::Generation m_generation;
    QString m_sessionKey;
};

// Starts the controller's work when a driver session becomes ready (sign-in, invite, workplace
// chosen, profile applied).
class DriverGeofenceBootstrap
{
public:
    DriverGeofenceBootstrap() = delete;

    static QCoro::Task<> onDriverSessionReady(QString reason);
    static QCoro::Task<> onDriverSessionReady(DriverGeofenceController &controller, QString reason);
};
