/*
 * Forwards the driver's inbox, preference and reminder requests to a repository built for the
 * service's scope, and supplies a realtime stream that reloads the inbox. Calls that reach the
 * backend build a repository of their own and hold it until the answer is there. The stream loads
 * through the same getNotifications as a direct caller, so both get the same filter and row limit.
 * All streams are tied to one shared refresh signals object.
 */
#include "comms/driver_notification_service.h"

#include "backend/repository_factory.h"
#include "comms/driver_notification_repository.h"
#include "platform/errors/errors.h"

namespace {

// Counts unread rows only, because the filter is passed along with it: of 60 unread notifications
// the 10 oldest are left out.
constexpr int kInboxLimit = 50;

} // namespace

// The base is constructed before the members, so the scope and both ids are not yet set while its
// constructor runs.
DriverNotificationStream::DriverNotificationStream(CompanyScope scope, QString companyId,
                                                   QString userId, QObject *parent)
    : RealtimeListStream({RealtimeTable::driverNotifications},
                         DriverNotificationService::inboxRefreshSignals(),
                         QStringLiteral("Driver inbox reload"), parent)
    , m_scope(std::move(scope))
    , m_companyId(std::move(companyId))
    , m_userId(std::move(userId))
{ }

DriverNotificationStream::~DriverNotificationStream() = default;

QCoro::Task<RealtimeListStream::Delivery> DriverNotificationStream::fetch()
{
    // The temporary service lives until the whole co_await expression is done, so the call it runs
    // never outlives it. Only the user id is needed here; the company id serves the base through
    // feedCompanyId().
    const QList<DriverNotification> notifications
        = co_await DriverNotificationService(m_scope).getNotifications(m_userId);
    // The list is captured by value because the local ends with this coroutine. The stream itself
    // is captured as a plain pointer, so the delivery may only be run while the stream exists.
    co_return [this, notifications]() { Q_EMIT notificationsLoaded(notifications); };
}

DriverNotificationService::DriverNotificationService(CompanyScope companyScope)
    : m_scope(std::move(companyScope))
{ }

std::unique_ptr<DriverNotificationRepository> DriverNotificationService::repository() const
{
    return RepositoryFactory::driverNotification(m_scope);
}

QCoro::Task<QList<DriverNotification>> DriverNotificationService::getNotifications(QString userId)
{
    // The local owns the repository for the whole wait, as the awaited member coroutine may still
    // use the object after it has been suspended. The methods below follow the same pattern.
    const std::unique_ptr<DriverNotificationRepository> notifications = repository();
    co_return co_await notifications->getNotifications(userId, kInboxLimit, true);
}

// The caller owns the stream, which gets no QObject parent. It takes a copy of the scope and
// builds its own service on each fetch, so it can outlive the service that made it.
std::unique_ptr<DriverNotificationStream>
DriverNotificationService::streamNotifications(QString companyId, QString userId) const
{
    return std::make_unique<DriverNotificationStream>(m_scope, std::move(companyId),
                                                      std::move(userId));
}

QCoro::Task<DriverNotification> DriverNotificationService::markRead(QString notificationId)
{
    const std::unique_ptr<DriverNotificationRepository> notifications = repository();
    co_return co_await notifications->markRead(notificationId);
}

QCoro::Task<int> DriverNotificationService::markAllRead(QString userId)
{
    const std::unique_ptr<DriverNotificationRepository> notifications = repository();
    co_return co_await notifications->markAllRead(userId);
}

QCoro::Task<DriverNotificationPreferences> DriverNotificationService::getPreferences(QString userId)
{
    const std::unique_ptr<DriverNotificationRepository> notifications = repository();
    co_return co_await notifications->getPreferences(userId);
}

QCoro::Task<DriverNotificationPreferences>
DriverNotificationService::savePreferences(DriverNotificationPreferences preferences)
{
    const std::unique_ptr<DriverNotificationRepository> notifications = repository();
    co_return co_await notifications->savePreferences(preferences);
}

QCoro::Task<> DriverNotificationService::evaluateShiftReminders(QList<Shift> upcomingShifts,
                                                                QString driverId)
{
    Q_UNUSED(upcomingShifts)
    Q_UNUSED(driverId)
    const std::unique_ptr<DriverNotificationRepository> notifications = repository();
    co_await notifications->evaluateMyShiftReminders();
}

QCoro::Task<> DriverNotificationService::evaluateCheckOutReminders(
    QHash<QString, AttendanceRecord> todaysAttendanceByShift, QList<Shift> todaysShifts,
    QString driverId)
{
    Q_UNUSED(todaysAttendanceByShift)
    Q_UNUSED(todaysShifts)
    Q_UNUSED(driverId)
    const std::unique_ptr<DriverNotificationRepository> notifications = repository();
    co_await notifications->evaluateMyCheckOutReminders();
}

// Finishes without awaiting anything and without calling the loader. The co_return is what makes
// the body a coroutine, so callers can await it like the other calls.
QCoro::Task<> DriverNotificationService::handleShiftMutation(Shift savedShift,
                                                             ShiftLoader loadDriverShifts)
{
    Q_UNUSED(savedShift)
    Q_UNUSED(loadDriverShifts)
    co_return;
}

QCoro::Task<> DriverNotificationService::handleShiftMutation(Shift savedShift, Shift previousShift)
{
    Q_UNUSED(savedShift)
    Q_UNUSED(previousShift)
    co_return;
}

ListRefreshSignals &DriverNotificationService::inboxRefreshSignals()
{
    // Created on the first call and then shared for the life of the process, so a reference handed
    // to a stream does not depend on a service instance staying alive.
    static ListRefreshSignals refresh;
    return refresh;
}
