#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_record.h"
#include "backend/company_scope.h"
#include "comms/driver_notification.h"
#include "comms/driver_notification_preferences.h"
#include "rota/shift.h"

class DriverNotificationRepository;
class RealtimeGateway;
class RealtimeSubscription;

// Asks every live driver inbox to reload.
class DriverInboxRefreshSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverInboxRefreshSignals)

public:
    DriverInboxRefreshSignals() = default;
    void requestRefresh() { Q_EMIT refreshRequested(); }

Q_SIGNALS:
    void refreshRequested();
};

// A driver's unread notifications, reloaded on every change of the workplace's notification
// rows the realtime feed reports, on every return of the feed and on every inbox refresh.
// Nothing happens until listen(). Failures arrive as loadFailed and leave the stream open; only
// cancel() ends it.
//
// Reloads may overlap; a list is delivered only when no later-started reload has delivered yet,
// so an older answer never replaces a newer one.
class DriverNotificationStream final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverNotificationStream)

public:
    DriverNotificationStream(CompanyScope scope, QString companyId, QString userId,
                             QObject *parent = nullptr);
    ~DriverNotificationStream() override;

    // Loads once, then follows the feed. A second call does nothing.
    QCoro::Task<> listen();
    // Stops every source; a reload still running delivers nothing.
    QCoro::Task<> cancel();

Q_SIGNALS:
    void notificationsLoaded(const QList<DriverNotification> &notifications);
    void loadFailed(const QString &message);

private:
    QCoro::Task<> reload();
    void startReload();

    CompanyScope m_scope;
    QString m_companyId;
    QString m_userId;
    std::unique_ptr<RealtimeGateway> m_gateway;
    std::shared_ptr<RealtimeSubscription> m_subscription;
    quint64 m_nextTicket = 0;
    quint64 m_deliveredTicket = 0;
    bool m_listening = false;
    bool m_cancelled = false;
};

// The driver's in-app inbox, notice preferences and the reminder evaluations the driver home
// asks for. The backend creates every notification and reminder; this only asks and reads.
// Failures arrive as StateErrors carrying the sentence to show.
class DriverNotificationService
{
public:
    // Reads the driver's shifts, for a hook that wants to compare them.
    using ShiftLoader = std::function<QCoro::Task<QList<Shift>>(QString driverId)>;

    explicit DriverNotificationService(CompanyScope companyScope = CompanyScope());

    // Unread only, newest first, at most 50.
    QCoro::Task<QList<DriverNotification>> getNotifications(QString userId);
    std::unique_ptr<DriverNotificationStream> streamNotifications(QString companyId,
                                                                  QString userId) const;
    QCoro::Task<DriverNotification> markRead(QString notificationId);
    QCoro::Task<int> markAllRead(QString userId);
    QCoro::Task<DriverNotificationPreferences> getPreferences(QString userId);
    QCoro::Task<DriverNotificationPreferences>
    savePreferences(DriverNotificationPreferences preferences);
    // The backend works out what is due for the signed-in driver; the arguments are not sent.
    QCoro::Task<> evaluateShiftReminders(QList<Shift> upcomingShifts, QString driverId);
    QCoro::Task<>
    evaluateCheckOutReminders(QHash<QString, AttendanceRecord> todaysAttendanceByShift,
                              QList<Shift> todaysShifts, QString driverId);

    // Called by the shift service after a shift was created, updated or cancelled. The backend
    // raises the drivers' shift notices itself, so the device has nothing to do.
    static QCoro::Task<> handleShiftMutation(Shift savedShift, ShiftLoader loadDriverShifts);
    // After a standby shift became a working one; the stored version is the standby.
    static QCoro::Task<> handleShiftMutation(Shift savedShift, Shift previousShift);

    static DriverInboxRefreshSignals &inboxRefreshSignals();

private:
    std::unique_ptr<DriverNotificationRepository> repository() const;

    CompanyScope m_scope;
};
