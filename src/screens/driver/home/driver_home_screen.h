#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_service.h"
#include "attendance/geofence_readiness.h"
#include "attendance/location_permission_coordinator.h"
#include "attendance/location_service.h"
#include "comms/driver_notification.h"
#include "comms/driver_notification_service.h"
#include "fleet/driver_vehicle_job.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"
#include "pages/driver/driver_home_presentation.h"
#include "pages/driver/end_mileage_flow.h"
#include "platform/async/generation.h"
#include "platform/ui/dialogs.h"
#include "rota/shift.h"
#include "screens/driver/home/driver_home_section_cards.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "workplace/company.h"

class DriverGeofenceController;
class QDialog;
class QLabel;
class QVBoxLayout;
namespace platform {
class Router;
class Timer;
} // namespace platform

// Everything one load of the driver home read.
struct DriverHomeData
{
    CompanyClock clock = CompanyClock::forTimezone();
    Company company;
    QList<Shift> todayShifts; // cancelled ones removed
    QList<Shift> upcomingShifts; // empty when their load failed
    bool upcomingLoaded = false;
    QList<DriverVehicleJob> openRunOutJobs;
    QHash<QString, Vehicle> vehiclesById;
    QHash<QString, Depot> depotsById;
    ZonesByDepotId zonesByDepotId;
    AttendanceByShiftId attendanceByShiftId;
    GeofenceReadiness geofenceReadiness;
    // Its precise-location flag is always set: the geofence notice asks about precision only
    // from its own check.
    BackgroundArrivalReadiness arrivalReadiness;
    std::optional<ShiftVehicleUsage> activeUsage;
    QSet<QString> carriedVehicleIds;
    // Filled after the home is drawn; empty until then or when that read failed.
    QHash<QString, int> openDefectsByVehicleId;
    bool depotsLoaded = false;
    bool zonesLoaded = false;
    std::optional<QString> depotsError;
    std::optional<QString> zonesError;
    // Of today's shifts and the attendance read with them.
    QString todayFingerprint;

    std::optional<DriverHomeShiftContext> context() const;
};

// The driver's home tab ("/driver"): the day's shift with its state, time left and progress,
// and its one next action (start shift, the Plimsorra check, end of use, end shift, a run-out,
// view the shift), with the late-reason questions. It reloads when the tab is come back to,
// when the app is resumed while it shows, and when the minute poll sees today's shifts or
// attendance change; the poll also has the backend evaluate the driver's reminders.
class DriverHomeScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomeScreen)

public:
    enum class LoadState { loading, loaded, failed };

    static constexpr std::chrono::seconds reminderPollInterval{60};
    // A slow platform answer must not hold the home back.
    static constexpr std::chrono::seconds arrivalReadinessLimit{2};

    // Whether automatic arrival works with the app closed; the platform's check unless told
    // otherwise.
    using ArrivalReadinessCheck = std::function<QCoro::Task<BackgroundArrivalReadiness>()>;

    explicit DriverHomeScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverHomeScreen() override;

    LoadState loadState() const { return m_state; }
    bool isLoading() const { return m_loading; }
    // One flow runs at a time; its buttons stay disabled meanwhile.
    bool isBusy() const { return m_busy; }
    const std::optional<DriverHomeData> &data() const { return m_data; }
    // The driver's unread notifications last received.
    const QList<DriverNotification> &notifications() const { return m_notifications; }
    int loadsStarted() const { return m_loadsStarted; }
    // The outstanding card's announcement and availability summaries of the last load are
    // still being asked for.
    bool summariesPending() const { return m_summariesPending; }
    // A new load, and the geofence controller asked to reconcile.
    void refresh();
    // The same, finishing when the new load has. A downward pull at the top of the page runs
    // it, its indicator shown until then.
    QCoro::Task<> pullToRefresh();
    bool isPulling() const { return m_pulling; }

    // The driver confirms an arrival that automatic detection did not record: one fix, the
    // server's verdict, then a message or a dialog; a success asks any late reason and reloads.
    QCoro::Task<> confirmArrival(Shift shift, Depot depot);

    // The source of the clock-in fixes; the platform's default until told otherwise.
    void setLocationService(std::shared_ptr<LocationService> service);
    // The controller the home's loads, refreshes and fixes ask; the process's unless told
    // otherwise. Used from the next load on.
    void setGeofenceController(DriverGeofenceController &controller);
    // Used from the next load on, and by the geofence notice's own check.
    void setArrivalReadinessCheck(ArrivalReadinessCheck check);

    // The readiness a load falls back on when the check fails or runs over its limit.
    static BackgroundArrivalReadiness arrivalReadinessFrom(const GeofenceReadiness &readiness);

    // One entry per notification: id, type, message and creation time.
    static QString fingerprintNotifications(const QList<DriverNotification> &notifications);

    // The home's today fingerprint: shifts (times, status, vehicles, depot), then attendance
    // times.
    static QString fingerprintToday(const QList<Shift> &todayShifts,
                                    const QList<AttendanceRecord> &records);

Q_SIGNALS:
    // The newest load has finished, loaded or failed.
    void loadSettled();

private:
    // A load; when it has loaded, the late clock-in prompt and the foreground arrival check
    // follow as asked.
    void startLoad(bool askLateReasonAfter, bool reconcileAfter = true);
    QCoro::Task<> _runLoad(platform::Generation::Ticket ticket, bool askLateReasonAfter,
                           bool reconcileAfter);
    QCoro::Task<> _reconcileForegroundArrival();
    QCoro::Task<> _runPull();
    // Touches nothing of the screen, which may go while it runs.
    static QCoro::Task<DriverHomeData> _load(ArrivalReadinessCheck checkArrival,
                                             QPointer<DriverGeofenceController> geofence);
    static QCoro::Task<> _loadGeofence(DriverHomeData &data, ArrivalReadinessCheck checkArrival,
                                       QPointer<DriverGeofenceController> geofence);
    void render();
    // Runs one of the home's flows with its flag raised, lowering it and redrawing however the
    // flow ends. The flow is started only once the flag is up.
    void runFlagged(bool DriverHomeScreen::*flag, std::function<QCoro::Task<>()> start,
                    const QString &what);
    QWidget *buildActions(const DriverHomeData &data,
                          const std::optional<DriverHomeShiftContext> &context);
    void startNotificationListener();
    void onNotifications(const QList<DriverNotification> &notifications);
    // The list shown from now on, the banner keeping the notification it showed in view.
    void showNotifications(const QList<DriverNotification> &notifications);
    QWidget *buildNotificationBanner();
    QCoro::Task<> _dismissNotification(DriverNotification notification);
    QCoro::Task<> _dismissAllNotifications();
    QCoro::Task<> _confirmArrivalFromNotification(DriverNotification notification);
    QCoro::Task<> _loadOutstandingSummaries(platform::Generation::Ticket ticket);
    QCoro::Task<> _loadOpenDefects(platform::Generation::Ticket ticket);
    void buildHomeSections(const DriverHomeData &data,
                           const std::optional<DriverHomeShiftContext> &context);
    void onRouteChanged();
    void onApplicationStateChanged(Qt::ApplicationState state);
    bool isOnDriverHome() const;
    QCoro::Task<> _pollShiftReminders();
    // The poll at start, on what the first load read rather than reading it again.
    QCoro::Task<> _evaluateRemindersOf(DriverHomeData data);

    void runAction(DriverHomePrimaryAction action);
    QCoro::Task<> _handlePrimaryAction(DriverHomeData data, DriverHomePrimaryAction action);
    QCoro::Task<> _startShift(DriverHomeData data, Shift shift, std::optional<Depot> depot);
    QCoro::Task<std::optional<GeoLocation>> _captureLocation();
    QCoro::Task<> _endShift(DriverHomeData data, Shift shift);
    QCoro::Task<bool> _confirmEarlyClockOut(int minutesEarly, platform::DateTime now, Shift shift,
                                            CompanyClock clock);
    QCoro::Task<> _endVehicleUse(DriverHomeData data);
    QCoro::Task<> _openVehicleSelection(DriverHomeData data);
    QCoro::Task<std::optional<LateClockOutReasonSelection>> _promptLateClockOutReason(int minutes);
    QCoro::Task<> _maybeAskLateClockInReason(DriverHomeData data);
    QCoro::Task<bool> _askLateClockInReasonIfNeeded(std::optional<AttendanceRecord> record,
                                                    DriverHomeData data, Shift shift);
    QWidget *buildArrivalFallbackNotice(const DriverHomeData &data);
    static bool geofenceMonitoringExpected(const DriverHomeData &data);
    // The geofence notice's own readiness check, run while monitoring is allowed at all times.
    void startBackgroundCheck();
    QCoro::Task<> _runBackgroundCheck(platform::Generation::Ticket ticket);
    QWidget *buildGeofenceActionNotice(const DriverHomeData &data);
    QCoro::Task<> _fixGeofence();
    QCoro::Task<> _showArrivalRetryDialog(QString message);
    QCoro::Task<> _showLocationServicesDialog();
    QCoro::Task<> _showArrivalPermissionDialog(std::optional<LocationErrorType> error);
    QCoro::Task<> _showLoadingDialog(QString text);
    void _hideLoadingDialog();
    void showMessage(const QString &text);
    int graceFor(const DriverHomeData &data, const Shift &shift) const;
    EndMileageFlow::AskReadings askEndReadings();

    platform::Router &m_router;
    platform::ui::WidgetDialogs m_dialogs;
    platform::Generation m_loads;
    LoadState m_state = LoadState::loading;
    bool m_loading = false;
    bool m_busy = false;
    bool m_confirmingArrival = false;
    bool m_pulling = false;
    QLabel *m_pullIndicator = nullptr;
    int m_loadsStarted = 0;
    std::optional<DriverHomeData> m_data;
    QString m_todayFingerprint;
    QString m_lastRoutePath;
    QSet<QString> m_lateReasonPromptedShiftIds;
    bool m_lateReasonPromptActive = false;
    bool m_online = true;
    Qt::ApplicationState m_lastAppState = Qt::ApplicationActive;
    QPointer<QDialog> m_loadingDialog;
    std::shared_ptr<LocationService> m_locationService;
    ArrivalReadinessCheck m_checkArrival;
    QPointer<DriverGeofenceController> m_geofence;
    enum class BackgroundCheck { none, pending, failed, answered };
    BackgroundCheck m_backgroundCheck = BackgroundCheck::none;
    BackgroundArrivalReadiness m_backgroundReadiness;
    // The permission state the last check was started for: a load with another starts anew.
    std::optional<GeofencePermissionState> m_backgroundCheckedFor;
    platform::Generation m_backgroundChecks;
    bool m_fixingGeofence = false;
    // What the last shift card showed, skeleton or content, for the next one to fade from.
    std::optional<bool> m_cardShowedSkeleton;
    platform::Timer *m_reminderTimer = nullptr;
    // The poll at start waits for the first load to settle.
    bool m_firstPollPending = true;
    bool m_settledOnce = false;
    std::unique_ptr<DriverNotificationStream> m_notificationStream;
    QList<DriverNotification> m_notifications;
    int m_bannerPosition = 0;
    // Asked afresh after each completed load; none until both answered.
    std::optional<DriverHomeOutstandingActionsCard::Summaries> m_outstandingSummaries;
    platform::Generation m_summaryLoads;
    platform::Generation m_defectLoads;
    bool m_summariesPending = false;
    QString m_notificationFingerprint;
    bool m_hasNotificationSnapshot = false;
    QVBoxLayout *m_column = nullptr;
    // Set while a finished load starts what follows it; the load draws the page after.
    bool m_renderHeld = false;
};
