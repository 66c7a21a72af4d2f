#pragma once

#include "comms/alert.h"
#include "platform/json/json_fwd.h"

namespace SupabaseRowMappers {

// An alerts row (all columns). Throws StateError "Alert id/company_id is missing." without
// either identifier, TypeError for a text column of another kind.
Alert alertFromRow(const Json &row);

} // namespace SupabaseRowMappers
