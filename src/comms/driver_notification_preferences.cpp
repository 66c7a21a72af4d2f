/*
 * Builds a driver's default notification preferences and copies with selected fields changed.
 */
#include "comms/driver_notification_preferences.h"

// Sets only the two ids; the other values come from the member initialisers, and updatedAt stays
// empty.
DriverNotificationPreferences DriverNotificationPreferences::defaults(const QString &userId,
                                                                      const QString &companyId)
{
    DriverNotificationPreferences preferences;
    preferences.userId = userId;
    preferences.companyId = companyId;
    return preferences;
}

DriverNotificationPreferences DriverNotificationPreferences::copyWith(const Changes &c) const
{
    DriverNotificationPreferences copy = *this;
    // An explicit false is a given value and replaces true; only an absent change keeps the old
    // one.
    copy.notifyShiftChanges = c.notifyShiftChanges.value_or(notifyShiftChanges);
    copy.notifyShiftReminders = c.notifyShiftReminders.value_or(notifyShiftReminders);
    copy.reminderLeadMinutes = c.reminderLeadMinutes.value_or(reminderLeadMinutes);
    // An absent time keeps the copied one, so this method cannot clear updatedAt.
    if (c.updatedAt)
        copy.updatedAt = c.updatedAt;
    return copy;
}
