#pragma once

#include "comms/office_notification_settings.h"
#include "platform/json/json.h"

namespace SupabaseRowMappers {

// Reader of office_notification_settings rows (one per workplace, the three stages stored flat).
// Tolerant but for the workplace, which must be there ("office_notification_settings.company_id
// is missing."), and the office contacts, which must be text when present (TypeError). Missing
// stage columns are 0 minutes and off: the settings defaults apply only to a workplace without
// a row.
OfficeNotificationSettings officeNotificationSettingsFromRow(const Json &row);

// The nineteen columns of the upsert, updated_at stamped now; blank office contacts go as null.
Json officeNotificationSettingsToRow(const OfficeNotificationSettings &settings);

} // namespace SupabaseRowMappers
