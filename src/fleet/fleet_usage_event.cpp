/*
 * Maps the kinds of running-cost entries and the subtypes of other costs between wire text and
 * enums. The table of kinds also supplies the list that screens offer, so one row covers reading,
 * writing and choosing.
 */
#include "fleet/fleet_usage_event.h"

#include "backend/wire_value_table.h"

namespace {

// Row order matters: values() is built from this table, so it should follow the enum's order.
constexpr WireValue<FleetUsageEventType> kFleetUsageEventTypeWire[] = {
    {FleetUsageEventType::fuelPurchase, "fuel_purchase"},
    {FleetUsageEventType::adblueRefill, "adblue_refill"},
    {FleetUsageEventType::evCharge, "ev_charge"},
    {FleetUsageEventType::otherCost, "other_cost"},
};

constexpr WireValue<FleetOtherCostSubtype> kFleetOtherCostSubtypeWire[] = {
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
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QList<FleetUsageEventType> all = wireTableValues(kFleetUsageEventTypeWire);
    return all;
}

QString wireValue(FleetUsageEventType type)
{
    return wireTableText(kFleetUsageEventTypeWire, type);
}

} // namespace FleetUsageEventTypeX

FleetUsageEventType fleetUsageEventTypeFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kFleetUsageEventTypeWire, text)
        .value_or(FleetUsageEventType::fuelPurchase);
}

namespace FleetOtherCostSubtypeX {

QString wireValue(FleetOtherCostSubtype subtype)
{
    return wireTableText(kFleetOtherCostSubtypeWire, subtype);
}

} // namespace FleetOtherCostSubtypeX

std::optional<FleetOtherCostSubtype>
fleetOtherCostSubtypeFromString(const std::optional<QString> &text)
{
    // Absent text must stay apart from unknown text: an entry without a subtype keeps none, while
    // "parking" becomes miscellaneous.
    if (!text)
        return std::nullopt;
    // Nothing reads a logged entry's subtype back, so an unknown kind of cost is simply
    // miscellaneous rather than lost.
    return wireTableMatch(kFleetOtherCostSubtypeWire, text)
        .value_or(FleetOtherCostSubtype::miscellaneous);
}
