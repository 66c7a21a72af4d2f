#pragma once

#include "platform/json/json.h"
#include "rota/rota_week.h"

namespace SupabaseRowMappers {

// Throws StateError "RotaWeek id/company_id is missing.".
RotaWeek rotaWeekFromRow(const Json &row);

} // namespace SupabaseRowMappers
