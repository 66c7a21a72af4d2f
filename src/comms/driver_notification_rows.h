#pragma once

#include "comms/driver_notification.h"
#include "comms/driver_notification_preferences.h"
#include "platform/json/json_fwd.h"

namespace SupabaseRowMappers {

// A driver_notifications row. id, company_id and user_id must be text; a missing or unreadable
// read_at gives none, created_at gives the current time.
DriverNotification driverNotificationFromRow(const Json &row);
// A driver_notification_preferences row; nulls take the defaults, other kinds fail the read.
DriverNotificationPreferences driverNotificationPreferencesFromRow(const Json &row);

} // namespace SupabaseRowMappers
