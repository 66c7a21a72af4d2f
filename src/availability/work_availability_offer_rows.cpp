/*
 * Builds an offer from one JSON row. The ids are required and stop the mapping when missing, while
 * the other columns have fallbacks or may stay null.
 */
#include "availability/work_availability_offer_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"

namespace SupabaseRowMappers {

namespace {

// Initialised at program start, so the mapper must not run from another static initialiser.
const QString offerLabel = QStringLiteral("Work availability offer");

} // namespace

WorkAvailabilityOffer workAvailabilityOfferFromRow(const Json &row)
{
    WorkAvailabilityOffer offer;
    offer.id = StrictColumns::requiredId(row, offerLabel, "id");
    offer.companyId = StrictColumns::requiredId(row, offerLabel, "company_id");
    offer.driverId = StrictColumns::requiredId(row, offerLabel, "driver_id");
    offer.startAt = StrictColumns::instantOrNow(row, "start_at");
    offer.endAt = StrictColumns::instantOrNow(row, "end_at");
    offer.allDay = StrictColumns::boolOr(row, "all_day", true);
    offer.notes = textOrNull(row, "notes");
    // A null text is passed on as it is; the parser then picks submitted.
    offer.status = workAvailabilityOfferStatusFromString(textOrNull(row, "status"));
    offer.kind = workAvailabilityKindFromString(textOrNull(row, "kind"));
    offer.createdAt = StrictColumns::instantOrNow(row, "created_at");
    offer.driverName = textOrNull(row, "driver_name");
    return offer;
}

} // namespace SupabaseRowMappers
