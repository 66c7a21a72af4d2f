/*
 * Reads and updates a driver's notifications and reminder preferences. Reads go straight to the
 * tables, filtered by company and user, while changes go through backend functions. The answers
 * are mapped to typed records, and missing data is treated by case: no preferences row gives
 * defaults, whereas a notification marked as read without a row in the answer is an error. The
 * reminder methods only ask the backend to evaluate and hand no value back.
 */
#include "comms/supabase_driver_notification_repository.h"

#include <cmath>
#include <limits>

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_row_mappers.h"
#include "comms/driver_notification_rows.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace {

using platform::supabase::PostgrestQuery;

const QString kNotifications = QStringLiteral("driver_notifications");
const QString kPreferences = QStringLiteral("driver_notification_preferences");

// What the backend reports as a count: whole numbers as they are, other numbers truncated,
// anything else nothing.
int countOf(const Json &result)
{
    if (result.is_number_integer())
        return static_cast<int>(result.get<qint64>());
    if (result.is_number()) {
        // Cut towards zero, so 2.9 gives 2 and -2.9 gives -2. The finite check has to precede the
        // limits below: NaN fails both comparisons and would reach the cast.
        const double value = std::trunc(result.get<double>());
        if (!std::isfinite(value))
            return 0;
        constexpr double kMax = std::numeric_limits<int>::max();
        constexpr double kMin = std::numeric_limits<int>::min();
        // Limited before the cast, since converting a double outside int's range is undefined;
        // 1e12 comes back as the largest int.
        return static_cast<int>(value > kMax ? kMax : (value < kMin ? kMin : value));
    }
    return 0;
}

// An answer without a row is an error here, because the caller is promised the updated
// notification and there is nothing to build it from.
DriverNotification markedNotificationFrom(const Json &result)
{
    const std::optional<Json> row = SupabaseRowMappers::asJsonObjectOrNull(result);
    if (!row)
        throw platform::StateError(QStringLiteral("mark_driver_notification_read returned no row"));
    return SupabaseRowMappers::driverNotificationFromRow(*row);
}

} // namespace

SupabaseDriverNotificationRepository::SupabaseDriverNotificationRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<DriverNotification>>
SupabaseDriverNotificationRepository::getNotifications(QString userId, int limit, bool unreadOnly)
{
    const QString companyId = _companyId();
    // Both company and user must match, so someone with notifications in two companies sees just
    // those of the current one.
    PostgrestQuery query = SupabaseClientProvider::client()
                               .from(kNotifications)
                               .select()
                               .eq(QStringLiteral("company_id"), companyId)
                               .eq(QStringLiteral("user_id"), userId);
    // A notification counts as unread while its read_at is null.
    if (unreadOnly)
        query = std::move(query).is(QStringLiteral("read_at"), Json());
    // Newest first, so that the limit cuts off the oldest: with 50 matching rows and a limit of
    // 20, the 20 latest are returned.
    query = std::move(query)
                .order(QStringLiteral("created_at"), platform::supabase::Order::Descending)
                .limit(limit);
    const Json rows = co_await query.execute();
    // Stricter than a plain empty result: even a null answer is refused, and only an empty array
    // means no notifications.
    if (!rows.is_array())
        throw platform::StateError(QStringLiteral("Expected a list of rows."));
    QList<DriverNotification> notifications;
    for (const Json &row : rows)
        notifications.append(SupabaseRowMappers::driverNotificationFromRow(row));
    co_return notifications;
}

QCoro::Task<DriverNotification>
SupabaseDriverNotificationRepository::markRead(QString notificationId)
{
    Json params{{"p_notification_id", notificationId}};
    const DriverNotification notification
        = co_await RepositoryCall::mappedCall(QStringLiteral("mark_driver_notification_read"),
                                              std::move(params), &markedNotificationFrom);
    co_return notification;
}

QCoro::Task<int> SupabaseDriverNotificationRepository::markAllRead(QString userId)
{
    // The id belongs to the overridden signature but is not sent, so passing another user's id
    // changes nothing in the request.
    Q_UNUSED(userId)
    const Json result
        = co_await RepositoryCall::mappedCall(QStringLiteral("mark_all_driver_notifications_read"),
                                              RepositoryCall::inWorkplace(m_scope, Json::object()));
    co_return countOf(result);
}

QCoro::Task<DriverNotificationPreferences>
SupabaseDriverNotificationRepository::getPreferences(QString userId)
{
    const QString companyId = _companyId();
    const PostgrestQuery query = SupabaseClientProvider::client()
                                     .from(kPreferences)
                                     .select()
                                     .eq(QStringLiteral("user_id"), userId)
                                     .eq(QStringLiteral("company_id"), companyId)
                                     .limit(1);
    const std::optional<Json> row = co_await query.maybeSingle();
    // Without a usable row the caller gets defaults for this user and company; reading them stores
    // nothing.
    if (!row || !row->is_object())
        co_return DriverNotificationPreferences::defaults(userId, companyId);
    co_return SupabaseRowMappers::driverNotificationPreferencesFromRow(*row);
}

QCoro::Task<DriverNotificationPreferences>
SupabaseDriverNotificationRepository::savePreferences(DriverNotificationPreferences preferences)
{
    // Only these three choices are sent. The user and company ids inside preferences are not, so
    // changing them does not redirect the write.
    Json params{{"p_notify_shift_changes", preferences.notifyShiftChanges},
                {"p_notify_shift_reminders", preferences.notifyShiftReminders},
                {"p_reminder_lead_minutes", preferences.reminderLeadMinutes}};
    const Json result = co_await RepositoryCall::mappedCall(
        QStringLiteral("update_driver_notification_preferences"),
        RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return RepositoryCall::readMapped([&] {
        const std::optional<Json> row = SupabaseRowMappers::asJsonObjectOrNull(result);
        // With no row in the answer, the submitted values are returned as saved and updatedAt is
        // taken from the local clock in UTC, so it may differ slightly from a time the backend
        // recorded.
        if (!row) {
            DriverNotificationPreferences saved = preferences;
            saved.updatedAt = platform::Clock::nowUtc();
            return saved;
        }
        return SupabaseRowMappers::driverNotificationPreferencesFromRow(*row);
    });
}

QCoro::Task<> SupabaseDriverNotificationRepository::evaluateMyShiftReminders()
{
    // Nothing is returned to the caller, who learns of new reminders only by reading the
    // notifications again.
    co_await RepositoryCall::writeCall(QStringLiteral("evaluate_my_shift_reminders"),
                                       RepositoryCall::inWorkplace(m_scope, Json::object()));
}

QCoro::Task<> SupabaseDriverNotificationRepository::evaluateMyCheckOutReminders()
{
    co_await RepositoryCall::writeCall(QStringLiteral("evaluate_my_check_out_reminders"),
                                       RepositoryCall::inWorkplace(m_scope, Json::object()));
}
