#pragma once

#include "availability/work_availability_offer.h"
#include "platform/json/json.h"

namespace SupabaseRowMappers {

// Checks its ids one at a time: "Work availability offer <column> is missing.".
WorkAvailabilityOffer workAvailabilityOfferFromRow(const Json &row);

} // namespace SupabaseRowMappers
