#include "comms/driver_notification_service.h"

#include <QPointer>
#include <exception>

#include "backend/realtime_gateway.h"
#include "backend/realtime_subscription.h"
#include "backend/repository_factory.h"
#include "comms/driver_notification_repository.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"

namespace {

constexpr int kInboxLimit = 50;

} // namespace

DriverNotificationStream::DriverNotificationStream(CompanyScope scope, QString companyId,
                                                   QString userId, QObject *parent)
    : QObject(parent)
    , m_scope(std::move(scope))
    , m_companyId(std::move(companyId))
    , m_userId(std::move(userId))
{ }

DriverNotificationStream::~DriverNotificationStream()
{
    m_cancelled = true;
}

void DriverNotificationStream::startReload()
{
    platform::runDetached(reload(), QStringLiteral("Driver inbox reload"));
}

QCoro::Task<> DriverNotificationStream::reload()
{
    QPointer<DriverNotificationStream> self(this);
    const quint64 ticket = ++m_nextTicket;
    QList<DriverNotification> notifications;
    std::optional<QString> failure;
    try {
        notifications = co_await DriverNotificationService(m_scope).getNotifications(m_userId);
    } catch (const platform::Error &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || m_cancelled || ticket < m_deliveredTicket)
        co_return;
    m_deliveredTicket = ticket;
    if (failure)
        Q_EMIT loadFailed(*failure);
    else
        Q_EMIT notificationsLoaded(notifications);
}

QCoro::Task<> DriverNotificationStream::listen()
{
    if (m_listening || m_cancelled)
        co_return;
    m_listening = true;
    QPointer<DriverNotificationStream> self(this);
    co_await reload();
    if (!self || m_cancelled)
        co_return;
    connect(&DriverNotificationService::inboxRefreshSignals(),
            &DriverInboxRefreshSignals::refreshRequested, this,
            &DriverNotificationStream::startReload);
    try {
        m_gateway = RepositoryFactory::realtime();
        connect(m_gateway.get(), &RealtimeGateway::refetchNeeded, this,
                &DriverNotificationStream::startReload);
        QPointer<DriverNotificationStream> weak(this);
        m_subscription = m_gateway->subscribeCompanyChanges(m_companyId,
                                                            [weak](RealtimeTable) {
                                                                if (weak)
                                                                    weak->startReload();
                                                            },
                                                            {RealtimeTable::driverNotifications});
    } catch (const platform::Error &error) {
        // Without the feed the inbox still reloads on refresh requests.
        Q_EMIT loadFailed(error.message());
    }
}

QCoro::Task<> DriverNotificationStream::cancel()
{
    if (m_cancelled)
        co_return;
    m_cancelled = true;
    QPointer<DriverNotificationStream> self(this);
    disconnect(&DriverNotificationService::inboxRefreshSignals(), nullptr, this, nullptr);
    if (m_gateway)
        disconnect(m_gateway.get(), nullptr, this, nullptr);
    std::shared_ptr<RealtimeSubscription> subscription = std::move(m_subscription);
    if (subscription)
        co_await subscription->cancel();
    if (!self)
        co_return;
    if (m_gateway)
        co_await m_gateway->dispose();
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
    const std::unique_ptr<DriverNotificationRepository> notifications = repository();
    co_return co_await notifications->getNotifications(userId, kInboxLimit, true);
}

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

DriverInboxRefreshSignals &DriverNotificationService::inboxRefreshSignals()
{
    static DriverInboxRefreshSignals refresh;
    return refresh;
}
