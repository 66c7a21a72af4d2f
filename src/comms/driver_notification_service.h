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
#include "backend/realtime_list_stream.h"
#include "comms/driver_notification.h"
#include "comms/driver_notification_preferences.h"
#include "rota/shift.h"

class DriverNotificationRepository;

// A driver's unread notifications, following the workplace's notification rows.
class DriverNotificationStream final : public RealtimeListStream
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverNotificationStream)

public:
    DriverNotificationStream(CompanyScope scope, QString companyId, QString userId,
                             QObject *parent = nullptr);
    ~DriverNotificationStream() override;

Q_SIGNALS:
    void notificationsLoaded(const QList<DriverNotification> &notifications);

private:
    QCoro::Task<Delivery> fetch() override;
    QString feedCompanyId() const override { return m_companyId; }

    CompanyScope m_scope;
    QString m_companyId;
    QString m_userId;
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

    static ListRefreshSignals &inboxRefreshSignals();

private:
    std::unique_ptr<DriverNotificationRepository> repository() const;

    CompanyScope m_scope;
};
