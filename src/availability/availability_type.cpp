/*
 * Maps pay categories to and from wire text with one table for both directions. The fallback
 * notApplicable has its own row, so null text reads as notApplicable and is written back as
 * "not_applicable".
 */
#include "availability/availability_type.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<AvailabilityPayCategory> kAvailabilityPayCategoryWire[] = {
    {AvailabilityPayCategory::paid, "paid"},
    {AvailabilityPayCategory::unpaid, "unpaid"},
    {AvailabilityPayCategory::notApplicable, "not_applicable"},
};

} // namespace

AvailabilityPayCategory availabilityPayCategoryFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kAvailabilityPayCategoryWire, text)
        .value_or(AvailabilityPayCategory::notApplicable);
}

QString availabilityPayCategoryWireValue(AvailabilityPayCategory category)
{
    return wireTableText(kAvailabilityPayCategoryWire, category);
}
