/*
 * Turns the source of a recorded reading into the text sent to the backend, by looking it up in
 * one constant table.
 */
#include "fleet/vehicle_mileage.h"

#include "backend/wire_value_table.h"

namespace {

// Each enumerator needs its row here to have a text.
constexpr WireValue<MileageHistorySource> kMileageHistorySourceWire[] = {
    {MileageHistorySource::walkaround, "walkaround"},
    {MileageHistorySource::usageStart, "usage_start"},
    {MileageHistorySource::usageEnd, "usage_end"},
    {MileageHistorySource::fleetEvent, "fleet_event"},
    {MileageHistorySource::override, "override"},
};

} // namespace

namespace MileageHistorySourceX {

QString wireValue(MileageHistorySource source)
{
    return wireTableText(kMileageHistorySourceWire, source);
}

} // namespace MileageHistorySourceX
