#pragma once

#include <QString>
#include <optional>

#include "platform/json/json.h"
#include "rota/shift.h"
#include "rota/shift_template.h"
#include "time/time_of_day.h"

namespace SupabaseRowMappers {

// Throws StateError "Shift id/company_id/driver_id is missing.". The vehicle assignment is
// kept as stored; normalising is the writer's job.
Shift shiftFromRow(const Json &row);
// Every key is present (null where the shift has no value), so an update clears what the
// shift lacks; the vehicle assignment is written normalised. Never writes id or the row times.
Json shiftToRow(const Shift &shift, const QString &companyId);

// Throws StateError "ShiftTemplate id/company_id is missing.".
ShiftTemplate shiftTemplateFromRow(const Json &row);
Json shiftTemplateToRow(const ShiftTemplate &shiftTemplate, const QString &companyId);

// Backend time-of-day text "HH:MM[:SS...]": hour and minute, nothing when there is no colon.
std::optional<TimeOfDay> parseOptionalLocalTime(const Json &value);
// As above, 00:00 when there is nothing.
TimeOfDay parseLocalTime(const Json &value);
// "HH:MM:00".
QString localTimeToPg(int hour, int minute);

} // namespace SupabaseRowMappers
