#include "fleet/fleet_usage_event.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<FleetUsageEventType> eventTypes[] = {
    {FleetUsageEventType::fuelPurchase, "fuel_purchase"},
    {FleetUsageEventType::adblueRefill, "adblue_refill"},
    {FleetUsageEventType::evCharge, "ev_charge"},
    {FleetUsageEventType::otherCost, "other_cost"},
};

constexpr WireValue<FleetOtherCostSubtype> subtypes[] = {
    {FleetOtherCostSubtype::carWash, "car_wash"},
    {FleetOtherCostSubtype::cleaning, "cleaning"},
    {FleetOtherCostSubtype::screenWash, "screen_wash"},
    {FleetOtherCostSubtype::tyres, "tyres"},
    {FleetOtherCostSubtype::miscellaneous, "miscellaneous"},
};

} // namespace

namespace FleetUsageEventTypeX {

const QList<FleetUsageEventType> &values()
{
    static const QList<FleetUsageEventType> all = wireTableValues(eventTypes);
    return all;
}

QString wireValue(FleetUsageEventType type)
{
    return wireTableText(eventTypes, type);
}

} // namespace FleetUsageEventTypeX

FleetUsageEventType fleetUsageEventTypeFromString(const std::optional<QString> &text)
{
    return wireTableMatch(eventTypes, text).value_or(FleetUsageEventType::fuelPurchase);
}

namespace FleetOtherCostSubtypeX {

QString wireValue(FleetOtherCostSubtype subtype)
{
    return wireTableText(subtypes, subtype);
}

} // namespace FleetOtherCostSubtypeX

std::optional<FleetOtherCostSubtype>
fleetOtherCostSubtypeFromString(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Nothing reads a logged entry's subtype back, so an unknown kind of cost is simply
    // miscellaneous rather than lost.
    return wireTableMatch(subtypes, text).value_or(FleetOtherCostSubtype::miscellaneous);
}
