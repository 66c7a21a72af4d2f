/*
 * Turns one JSON row into a driver notification or a set of notice preferences. The identifying
 * columns go through the required reader, so a row without them fails as a whole, while the other
 * columns fall back to an empty text, no value or a default. Both functions work from the row
 * alone and keep no state.
 */
#include "comms/driver_notification_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"

namespace SupabaseRowMappers {

DriverNotification driverNotificationFromRow(const Json &row)
{
    using namespace StrictColumns;
    DriverNotification notification;
    notification.id = requiredText(row, "id");
    notification.companyId = requiredText(row, "company_id");
    notification.userId = requiredText(row, "user_id");
    notification.shiftId = optionalText(row, "shift_id");
    notification.type = driverNotificationTypeFromString(optionalText(row, "type"));
    notification.title = optionalText(row, "title").value_or(QString());
    notification.message = optionalText(row, "message").value_or(QString());
    notification.readAt = StrictColumns::tolerantInstant(row, "read_at");
    notification.createdAt = StrictColumns::instantOrNow(row, "created_at");
    return notification;
}

DriverNotificationPreferences driverNotificationPreferencesFromRow(const Json &row)
{
    using namespace StrictColumns;
    // The fallbacks below are literals of their own and overwrite what defaults() set: a null
    // reminder_lead_minutes gives 120 whatever defaults() holds, so a changed default has to be
    // changed in both places.
    DriverNotificationPreferences preferences = DriverNotificationPreferences::defaults(
        requiredText(row, "user_id"), requiredText(row, "company_id"));
    preferences.notifyShiftChanges = boolOr(row, "notify_shift_changes", true);
    preferences.notifyShiftReminders = boolOr(row, "notify_shift_reminders", false);
    preferences.reminderLeadMinutes = intOr(row, "reminder_lead_minutes", 120);
    preferences.updatedAt = StrictColumns::tolerantInstant(row, "updated_at");
    return preferences;
}

} // namespace SupabaseRowMappers
